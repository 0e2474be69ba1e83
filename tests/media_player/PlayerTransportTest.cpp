// The player's clock, transport and observers, driven by a virtual clock on the silent sink.
#include "PlayerTestSupport.h"

#include "TestSupport.h"

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/PlayerItem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

using namespace playertest;
using media::Player;
using media::PlayerItem;
using media::Time;

namespace {

class PlayerTransport : public PlayerTest {
  protected:
    // Waits for the frame at 0, so a test starts with a picture already shown. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value; a failure here is
    // recorded and the test goes on.
    std::shared_ptr<Player> readyPlayer(const char* fixture = "clip_av.mp4", double duration = 2) {
        auto player = Player::create(PlayerItem::create(clipComposition(fixture, 0, duration)));
        EXPECT_EQ(player->status(), Player::Status::ReadyToPlay);
        EXPECT_TRUE(waitForFrameAt(*player, Time::zero()));
        return player;
    }
};

std::vector<double> seconds(const std::vector<Time>& times) {
    std::vector<double> out;
    for (const Time& t : times) out.push_back(t.seconds());
    return out;
}

// The size check comes first because the loop indexes `got` by the length of `want`. ASSERT leaves
// only this helper, so the calling test continues after a mismatch.
void expectTimes(const std::vector<Time>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(seconds(got));
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i].seconds(), want[i], 1e-3) << "call " << i;
}

}  // namespace

TEST_F(PlayerTransport, ObserverTimesAdvanceWithTheClock) {
    auto player = readyPlayer();
    EXPECT_EQ(player->audioOutputKind(), "silent");
    std::vector<Time> times;
    ASSERT_TRUE(player->addPeriodicTimeObserverForInterval(Time::make(1, 8),
                                                           [&](const Time& t) { times.push_back(t); }));
    player->play();
    drainEvents();  // playback started: one call at the start time
    expectTimes(times, {0.0});

    // One jump across four interval boundaries must still report each of them at its own time, not
    // just the last. With the call at the start that makes five.
    clock->advance(0.5);
    expectTimes(times, {0.0, 0.125, 0.25, 0.375, 0.5});
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);
    EXPECT_NEAR(player->currentItem()->currentTime().seconds(), 0.5, 1e-3);

    // Nothing moves while the clock stands still.
    drainEvents();
    EXPECT_EQ(times.size(), 5u);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);
}

TEST_F(PlayerTransport, RateScalesTheClockAndPauseStopsIt) {
    auto player = readyPlayer();
    std::vector<Time> times;
    player->addPeriodicTimeObserverForInterval(Time::make(1, 4), [&](const Time& t) { times.push_back(t); });
    // Setting a rate starts playback without a call to play(). At rate 2, a clock advance of 0.25
    // s moves the playhead by 0.5 s.
    player->setRate(2.0);
    EXPECT_EQ(player->rate(), 2.0);
    drainEvents();
    clock->advance(0.25);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);

    player->pause();
    EXPECT_EQ(player->rate(), 0.0);
    drainEvents();  // the stop is reported once
    const Time stopped = player->currentTime();
    // Counted after the events are drained, so the report of the stop is already included and any
    // later call shows up as a difference.
    const size_t calls = times.size();
    expectTimes({times.back()}, {0.5});

    advance(1.0);
    EXPECT_EQ(player->currentTime(), stopped);
    EXPECT_EQ(times.size(), calls);

    // Refused rates change nothing.
    player->setRate(-1.0);
    player->setRate(std::nan(""));
    EXPECT_EQ(player->rate(), 0.0);
}

TEST_F(PlayerTransport, ObserverIntervalMustBePositive) {
    auto player = readyPlayer();
    auto noop = [](const Time&) {};
    // A refused interval answers with an empty token. Zero, negative, invalid and infinite
    // intervals are refused, while 1/600 s is accepted.
    EXPECT_FALSE(player->addPeriodicTimeObserverForInterval(Time::zero(), noop));
    EXPECT_FALSE(player->addPeriodicTimeObserverForInterval(Time::make(-1, 8), noop));
    EXPECT_FALSE(player->addPeriodicTimeObserverForInterval(Time::invalid(), noop));
    EXPECT_FALSE(player->addPeriodicTimeObserverForInterval(Time::positiveInfinity(), noop));
    EXPECT_TRUE(player->addPeriodicTimeObserverForInterval(Time::make(1, 600), noop));
}

TEST_F(PlayerTransport, TokensBelongToThePlayerThatIssuedThem) {
    // A rebuild: the old player's observers are removed from it, a new player on a new item gets new ones.
    auto oldPlayer = readyPlayer();
    auto newPlayer = readyPlayer();
    int oldCalls = 0, newCalls = 0;
    auto oldToken =
        oldPlayer->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time&) { ++oldCalls; });
    auto newToken =
        newPlayer->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time&) { ++newCalls; });

    // Removal succeeds only on the issuing player and only once: a foreign token, a null one and
    // one already removed each answer false. The failed attempts must also leave the observer in
    // place, which the count of newCalls shows further down.
    EXPECT_FALSE(newPlayer->removeTimeObserver(oldToken));
    EXPECT_FALSE(oldPlayer->removeTimeObserver(newToken));
    EXPECT_FALSE(oldPlayer->removeTimeObserver(nullptr));
    EXPECT_TRUE(oldPlayer->removeTimeObserver(oldToken));
    EXPECT_FALSE(oldPlayer->removeTimeObserver(oldToken));

    oldPlayer->play();
    newPlayer->play();
    drainEvents();
    clock->advance(0.5);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 5);  // start + 4 boundaries
    // The old player is destroyed while it is still playing; the new one must go on unaffected.
    // Moving from 0.5 to 0.75 s crosses 0.625 and 0.75, so 5 calls become 7.
    oldPlayer.reset();
    clock->advance(0.25);
    EXPECT_EQ(newCalls, 7);
}

TEST_F(PlayerTransport, ReplacingTheItemKeepsTheObserversAndShowsTheNewItem) {
    auto player = readyPlayer();
    std::vector<Time> times;
    player->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time& t) { times.push_back(t); });
    // Moves the playhead away from 0 first, so that finding it at 0 after the replacement proves a
    // reset.
    ASSERT_TRUE(seekAndWait(*player, frameTime(12)));

    auto second =
        PlayerItem::create(clipComposition("clip_noaudio.mp4", 1.0, 1.0));  // starts at source frame 30
    ASSERT_TRUE(player->replaceCurrentItemWithPlayerItem(second));
    EXPECT_EQ(player->currentItem(), second);
    EXPECT_EQ(player->currentTime(), Time::zero());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return frameNumber(player->currentFrame().image) == 30; }, 20000));

    // Drops the calls made by the seek and the replacement, leaving only those of the new item's
    // playback.
    times.clear();
    player->play();
    drainEvents();
    clock->advance(0.25);
    expectTimes(times, {0.0, 0.125, 0.25});

    // An item another player holds is not taken.
    auto other = readyPlayer();
    EXPECT_FALSE(player->replaceCurrentItemWithPlayerItem(other->currentItem()));
    EXPECT_EQ(player->currentItem(), second);
}

TEST_F(PlayerTransport, EndNoticeFiresOnceAndPlaybackStopsAtTheEnd) {
    auto player = readyPlayer("clip_av.mp4", 0.5);
    int ends = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    const auto observer =
        center.addObserver(PlayerItem::didPlayToEndTimeNotification(), [&](const core::Notification& n) {
            // The notice carries the item as its object, which tells the items of different
            // players apart in the shared center.
            EXPECT_EQ(n.object.value<std::shared_ptr<PlayerItem>>(), player->currentItem());
            ++ends;
        });
    std::vector<Time> times;
    player->addPeriodicTimeObserverForInterval(Time::make(1, 4), [&](const Time& t) { times.push_back(t); });
    player->play();
    drainEvents();
    // Runs 1.5 s past the end of the 0.5 s item, long enough for a repeated end notice to be
    // counted.
    advance(2.0);
    // The handler refers to locals of this test, so it has to be removed before they go out of
    // scope. Avoid anything between adding and removing it that could return early, such as a
    // failed ASSERT.
    center.removeObserver(observer);

    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0.0);
    EXPECT_EQ(player->currentTime(), S(0.5));
    EXPECT_EQ(times.back(), S(0.5));
    ASSERT_TRUE(waitForFrameAt(*player, S(0.5)));
    EXPECT_EQ(frameNumber(player->currentFrame().image), 14);  // the last frame before 0.5 s
}

TEST_F(PlayerTransport, StepsMoveOneFrameAndPause) {
    auto player = readyPlayer();
    ASSERT_TRUE(seekAndWait(*player, frameTime(10)));
    struct Step {
        int count;
        int expectedFrame;
    };
    // Each step starts where the one before it landed: from frame 10 to 11, 12, back to 11, then
    // three back to 8.
    for (const Step step : {Step{1, 11}, Step{1, 12}, Step{-1, 11}, Step{-3, 8}}) {
        player->currentItem()->stepByCount(step.count);
        ASSERT_TRUE(waitForFrameAt(*player, frameTime(step.expectedFrame))) << step.count;
        EXPECT_EQ(frameNumber(player->currentFrame().image), step.expectedFrame);
        EXPECT_EQ(player->currentTime(), frameTime(step.expectedFrame));
    }
    // A step while playing pauses; a step back from 0 stays at 0.
    ASSERT_TRUE(seekAndWait(*player, Time::zero()));
    player->play();
    // No events are processed between play() and the step, so the rate must already be 0 when
    // stepByCount() returns.
    player->currentItem()->stepByCount(-1);
    EXPECT_EQ(player->rate(), 0.0);
    ASSERT_TRUE(waitForFrameAt(*player, Time::zero()));
    EXPECT_EQ(frameNumber(player->currentFrame().image), 0);
}

TEST_F(PlayerTransport, SeeksAreExactClampedAndRefusedWhenInvalid) {
    auto player = readyPlayer();
    struct Case {
        Time target;
        Time landed;
        int frame;
    };
    // The cases run in order on one player, so each seek starts from the previous landing point.
    // The clip covers 2 s at 30 fps, which makes 59 the last frame. The half-frame case lands at
    // 610/600 s, inside frame 30, which lasts from 600/600 to 620/600; the playhead keeps the
    // exact time and is not snapped to the frame's start.
    const Case cases[] = {
        {frameTime(0), frameTime(0), 0},
        {frameTime(45), frameTime(45), 45},
        {frameTime(17), frameTime(17), 17},          // backwards
        {S(1.0 + 0.5 / 30), S(1.0 + 0.5 / 30), 30},  // inside a frame: that frame
        {frameTime(59), frameTime(59), 59},
        {S(5.0), S(2.0), 59},  // past the end: the end, showing the last frame
        {S(-1.0), Time::zero(), 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(seekAndWait(*player, c.target)) << c.target;
        EXPECT_EQ(player->currentTime(), c.landed) << c.target;
        EXPECT_EQ(frameNumber(player->currentFrame().image), c.frame) << c.target;
    }
    // A refused seek still calls its completion, with false, and leaves the playhead at 0, where
    // the last case put it.
    EXPECT_FALSE(seekAndWait(*player, Time::invalid()));
    EXPECT_FALSE(seekAndWait(*player, Time::indefinite()));
    EXPECT_EQ(player->currentTime(), Time::zero());

    // A seek overtaken by another finishes with false; the last one lands.
    std::vector<bool> results;
    // Both seeks are issued without running the event loop in between, so the second overtakes the
    // first. The results are stored in the order the completions arrive, hence false before true.
    player->seekToTime(frameTime(20), [&](bool f) { results.push_back(f); });
    player->seekToTime(frameTime(40), [&](bool f) { results.push_back(f); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == 2; }, 20000));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(frameNumber(player->currentFrame().image), 40);
}

TEST_F(PlayerTransport, SeekWhilePlayingGoesOnFromTheNewTime) {
    auto player = readyPlayer();
    player->play();
    drainEvents();
    advance(0.2);
    // Waiting for the seek runs the event loop but does not move the virtual clock, so the
    // playhead is still at 1.0 s when the next advance begins.
    ASSERT_TRUE(seekAndWait(*player, S(1.0)));
    EXPECT_EQ(player->rate(), 1.0);
    advance(0.1);
    EXPECT_NEAR(player->currentTime().seconds(), 1.1, 2e-3);
    // Frames shown during playback follow the clock.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return frameNumber(player->currentFrame().image) >= 32; }, 20000));
    // At 1.1 s the playhead is at frame 33. Frame 32 is accepted as well, since the picture may
    // trail by one, but a later frame would be ahead of the clock.
    EXPECT_LE(frameNumber(player->currentFrame().image), 33);
}

TEST_F(PlayerTransport, FailedItemsReportTheirErrorWithoutCrashing) {
    // Not media at all.
    auto foreign = Player::create(PlayerItem::create(media::Asset::forUrl(testsupport::fixture("text.mp4"))));
    // Creating a player on unreadable media still returns a player; the failure is told by its
    // status and error. Playing then leaves the rate at 0, and a seek finishes with false.
    EXPECT_EQ(foreign->status(), Player::Status::Failed);
    EXPECT_EQ(foreign->error().domain, "media.asset");
    foreign->play();
    EXPECT_EQ(foreign->rate(), 0.0);
    EXPECT_FALSE(seekAndWait(*foreign, S(0.5)));
    EXPECT_TRUE(foreign->currentFrame().isNull());

    // A source file removed after it was added.
    QTemporaryDir dir;
    const QString copy = dir.filePath("gone.mp4");
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_noaudio.mp4"), copy));
    auto composition = media::Composition::create();
    auto asset = media::Asset::load(copy);
    ASSERT_FALSE(composition->addMutableTrackWithMediaType(media::MediaType::Video, 1)
                     ->insertTimeRange(media::TimeRange::make(Time::zero(), S(1)), asset, 1, Time::zero()));
    auto item = PlayerItem::create(composition);
    EXPECT_EQ(item->status(), PlayerItem::Status::Unknown);
    // The file has to go after the item is created and before a player takes it. The item is still
    // Unknown at that point, and the missing file is reported once the player is created.
    ASSERT_TRUE(QFile::remove(copy));
    auto gone = Player::create(item);
    EXPECT_EQ(gone->status(), Player::Status::Failed);
    EXPECT_EQ(item->error().code, 1);  // file not found
    EXPECT_TRUE(item->error().message.contains("gone.mp4"));

    // No composition at all; an empty player.
    auto none = Player::create(PlayerItem::create(std::shared_ptr<const media::Composition>()));
    EXPECT_EQ(none->status(), Player::Status::Failed);
    // A player without an item stays Unknown instead of Failed, and its calls must still be
    // harmless: a seek completes with false.
    auto empty = Player::create();
    EXPECT_EQ(empty->status(), Player::Status::Unknown);
    empty->play();
    empty->currentTime();
    EXPECT_FALSE(seekAndWait(*empty, S(0.1)));
}

TEST_F(PlayerTransport, AnEmptyItemIsReadyAndSeeksAtOnce) {
    auto player = Player::create(PlayerItem::create(media::Composition::create()));
    EXPECT_EQ(player->status(), Player::Status::ReadyToPlay);
    EXPECT_EQ(player->currentItem()->duration(), Time::zero());
    // The target is clamped to the duration of 0, so the seek succeeds with the playhead at 0
    // although there is no picture to wait for.
    EXPECT_TRUE(seekAndWait(*player, S(1.0)));
    EXPECT_EQ(player->currentTime(), Time::zero());
    int ends = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    const auto observer = center.addObserver(PlayerItem::didPlayToEndTimeNotification(),
                                             [&](const core::Notification&) { ++ends; });
    // The start is also the end here, so playing sends the end notice once and stops again.
    player->play();
    advance(0.2);
    center.removeObserver(observer);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0.0);
}

TEST_F(PlayerTransport, TwoPlayersRunSideBySide) {
    auto a = readyPlayer("clip_av.mp4");
    auto b = Player::create(PlayerItem::create(clipComposition("clip_noaudio.mp4", 1.0, 1.0)));
    ASSERT_TRUE(waitForFrameAt(*b, Time::zero()));
    a->play();
    advance(0.5);
    b->play();
    // Both players follow the same clock, but b starts 0.5 s after a. Player a reaches 0.75 s,
    // which is frame 22 (22.5 rounded down). Player b reaches 0.25 s, frame 7 of a clip that
    // begins at source frame 30, so it shows 37.
    advance(0.25);
    EXPECT_NEAR(a->currentTime().seconds(), 0.75, 2e-3);
    EXPECT_NEAR(b->currentTime().seconds(), 0.25, 2e-3);
    a->pause();
    b->pause();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return frameNumber(a->currentFrame().image) == 22 && frameNumber(b->currentFrame().image) == 37;
        },
        20000));
}

namespace {

// A device sink that plays by the test's clock until `lostAfter` seconds of sound, then fails as an
// unplugged device does: it answers isLost() and its played count stands still.
class FailingSink : public media::AudioOutput {
  public:
    explicit FailingSink(double lostAfter) : lostAfter_(lostAfter) {}
    media::AudioFormat format() const override { return media::AudioFormat{48000, 2}; }
    QString kindName() const override { return QStringLiteral("device"); }
    // The source is ignored, as no sound is pulled; only the start time matters. Starting again
    // restarts the count and the time until the loss.
    void start(std::shared_ptr<media::AudioOutputSource>) override {
        started_ = true;
        startedAt_ = core::MainQueue::now();
    }
    void stop() override { started_ = false; }
    bool isStarted() const override { return started_; }
    // Capped at the moment of loss: with `lostAfter_` at 0.5, the answer 0.7 s after the start is
    // still 500000. A sink that is not started answers 0.
    int64_t playedMicroseconds() override {
        if (!started_) return 0;
        return std::llround(std::min(core::MainQueue::now() - startedAt_, lostAfter_) * 1e6);
    }
    // A stopped sink does not count as lost, however long ago it was started.
    bool isLost() const override { return started_ && core::MainQueue::now() - startedAt_ >= lostAfter_; }

  private:
    double lostAfter_;
    bool started_ = false;
    // Seconds on the main queue's clock, meaningful only while `started_` is true.
    double startedAt_ = 0;
};

}  // namespace

TEST_F(PlayerTransport, LostAudioDeviceFallsBackToTheSilentSinkAndPlaysOn) {
    auto player = Player::create(PlayerItem::create(clipComposition("clip_av.mp4", 0, 2)),
                                 std::make_unique<FailingSink>(0.5));
    ASSERT_EQ(player->status(), Player::Status::ReadyToPlay);
    ASSERT_TRUE(waitForFrameAt(*player, Time::zero()));
    EXPECT_EQ(player->audioOutputKind(), "device");
    int ends = 0;
    auto& center = core::NotificationCenter::defaultCenter();
    const auto observer = center.addObserver(PlayerItem::didPlayToEndTimeNotification(),
                                             [&](const core::Notification&) { ++ends; });

    player->play();
    drainEvents();
    advance(1.0);
    // The device stopped at 0.5 s; the clock went on from there by the silent sink.
    EXPECT_EQ(player->audioOutputKind(), "silent");
    EXPECT_EQ(player->rate(), 1.0);
    // The tolerance is just under two frames, wider than in the other tests, because the playhead
    // changes over from one sink's count to the other's on the way.
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 0.06);
    // The picture follows the clock past the loss: paused there, the frame of the playhead is shown.
    player->pause();
    // The expected frame is derived from the time actually reached, because that may differ
    // slightly from 1.0 s. Adding 1e-6 keeps a product such as 28.9999999 from being cut down to
    // the frame before.
    const Time paused = player->currentTime();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return frameNumber(player->currentFrame().image) == int(paused.seconds() * 30 + 1e-6); }, 20000));
    player->play();
    drainEvents();
    // From about 1.0 s this runs well past the end at 2.0 s, so the end notice must come once on
    // the silent sink too.
    advance(1.5);
    center.removeObserver(observer);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->currentTime(), S(2.0));

    // Playing again keeps the silent sink.
    ASSERT_TRUE(seekAndWait(*player, Time::zero()));
    player->play();
    drainEvents();
    advance(0.25);
    EXPECT_NEAR(player->currentTime().seconds(), 0.25, 0.06);
}
