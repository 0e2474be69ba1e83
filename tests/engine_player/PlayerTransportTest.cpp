// The player's transport, its edit-item confinement and the filing of time-observer tokens, on timeline
// players driven by a virtual clock.
#include "EnginePlayerTestSupport.h"

#include "TestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"

#include <QUrl>

using namespace engineplayer;
using media::Time;

namespace {

// Starts every test with a two-second timeline item whose first frame is already shown. `player`
// is the engine's player and `timeline` the platform player installed in it, so a test can act on
// one and check the effect on the other.
class PlayerTransport : public EnginePlayerTest {
  protected:
    void SetUp() override {
        EnginePlayerTest::SetUp();
        player = ZQAVVideoPlayer::create();
        timeline = installTimeline(*player, timelineItem());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // first frame.
        ASSERT_TRUE(waitForFrameAt(*timeline, Time::zero()));
    }
    // A clip placed on the timeline at [start, start + length).
    static std::shared_ptr<ZQAVVideoItem> clipAt(double start, double length) {
        // The source range starts at zero and `start` only places it on the timeline: clipAt(0.5,
        // 1.0) shows the clip's first second at [0.5, 1.5).
        return ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_noaudio.mp4")),
                                     media::TimeRange::make(Time::zero(), S(length)), S(start));
    }

    std::shared_ptr<ZQAVVideoPlayer> player;
    std::shared_ptr<media::Player> timeline;
};

}  // namespace

TEST_F(PlayerTransport, TransportMovesTheTimeAsAsked) {
    EXPECT_EQ(player->currentPlayer(), timeline);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    advance(0.5);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);

    player->pause();
    EXPECT_FALSE(player->isPlaying());
    // The clock moves on while the player is paused, so an unchanged 0.5 s shows that the pause
    // really holds the playhead.
    advance(0.5);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);

    player->nextStep();
    drainEvents();
    EXPECT_NEAR(player->currentTime().seconds(), 0.5 + 1.0 / 30, 1e-3);
    // The two steps follow each other with no events run in between, so the second has to count
    // from the first one's target: 0.5333 - 2/30 = 0.4667 s.
    player->preStep();
    player->preStep();
    drainEvents();
    EXPECT_NEAR(player->currentTime().seconds(), 0.5 - 1.0 / 30, 1e-3);

    player->seekToTime(S(1.25));
    // The new time is reported at once, before any events are run; the picture comes later, hence
    // the wait below.
    EXPECT_NEAR(player->currentTime().seconds(), 1.25, 1e-3);
    ASSERT_TRUE(waitForFrameAt(*timeline, S(1.25)));

    player->resume();
    advance(0.25);
    EXPECT_NEAR(player->currentTime().seconds(), 1.5, 1e-3);

    player->replay();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->currentTime().seconds(), 0.0, 1e-3);
    advance(0.2);
    EXPECT_NEAR(player->currentTime().seconds(), 0.2, 1e-3);

    player->setVolume(0.25);
    EXPECT_NEAR(timeline->volume(), 0.25, 1e-6);
}

// play() at or past the end starts over from the beginning of the range, which is the edit item's
// when there is one. One frame earlier it carries on from where it stands.
TEST_F(PlayerTransport, PlayAtTheEndReplaysAndJustBeforeItPlaysOn) {
    struct Case {
        const char* name;
        bool withEditItem;
        double standAt;
        double expectAfterPlay;  // where play() leaves the playhead
    };
    // Without an edit item the end is the item's 2 s; with the clip at [0.5, 1.5) it is 1.5 s.
    const Case cases[] = {
        {"item end", false, 2.0, 0.0},
        {"one frame before the item end", false, 2.0 - 1.0 / 30, 2.0 - 1.0 / 30},
        {"edit range end", true, 1.5, 0.5},
        {"past the edit range", true, 1.8, 0.5},
        {"one frame before the edit range end", true, 1.5 - 1.0 / 30, 1.5 - 1.0 / 30},
    };
    // Kept in a local for the whole loop, because the player refers to its edit item only weakly.
    const auto clip = clipAt(0.5, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the player running and may have left an edit item, so both are
        // undone first.
        player->pause();
        player->setEditItem(nullptr);
        // The platform player is moved directly, as the engine player would ignore a seek to 1.5
        // or 1.8 s while the clip confines it.
        timeline->seekToTime(S(c.standAt));
        player->setEditItem(c.withEditItem ? clip : nullptr);
        player->play();
        EXPECT_TRUE(player->isPlaying());
        // For example, 1.8 s lies past the clip's end and goes back to its start at 0.5 s, while
        // 1.5 - 1/30 = 1.4667 s is still inside and stays.
        EXPECT_NEAR(player->currentTime().seconds(), c.expectAfterPlay, 1e-3);
    }
}

// With an edit item a seek is taken only inside its half-open range: 0.5 s is accepted, 1.5 s is
// not.
TEST_F(PlayerTransport, SeeksAreConfinedToTheEditItem) {
    struct Case {
        const char* name;
        bool withEditItem;
        Time to;
        double expect;
    };
    const Case cases[] = {
        {"edit start moves", true, S(0.5), 0.5},
        {"inside moves", true, S(1.0), 1.0},
        {"edit end is ignored", true, S(1.5), 0.3},
        {"before the edit is ignored", true, S(0.2), 0.3},
        {"invalid is ignored", true, Time::invalid(), 0.3},
        {"without an edit item the end moves", false, S(1.5), 1.5},
        {"without an edit item the start moves", false, S(0.5), 0.5},
        {"invalid without an edit item is ignored", false, Time::invalid(), 0.3},
    };
    const auto clip = clipAt(0.5, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setEditItem(nullptr);
        // Parked at 0.3 s, outside the clip and unlike any accepted target, so an ignored seek is
        // recognised by the time staying there. The edit item must be off for this, or the parking
        // seek would itself be ignored.
        player->seekToTime(S(0.3));
        ASSERT_NEAR(player->currentTime().seconds(), 0.3, 1e-3);
        player->setEditItem(c.withEditItem ? clip : nullptr);
        player->seekToTime(c.to);
        EXPECT_NEAR(player->currentTime().seconds(), c.expect, 1e-3);
    }
}

TEST_F(PlayerTransport, ReplayStartsAtTheEditItemAndAGoneItemNoLongerConfines) {
    auto clip = clipAt(0.5, 1.0);
    player->setEditItem(clip);
    player->replay();
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);
    player->pause();

    // The reference is weak: once the clip is gone the player acts as without an edit item.
    clip.reset();
    // The test held the last owning reference, so a null answer shows the player doesn't keep the
    // clip alive.
    EXPECT_EQ(player->editItem(), nullptr);
    // 1.8 s lies past the old clip's end at 1.5 s and would have been ignored while it lived.
    player->seekToTime(S(1.8));
    EXPECT_NEAR(player->currentTime().seconds(), 1.8, 1e-3);
    player->replay();
    EXPECT_NEAR(player->currentTime().seconds(), 0.0, 1e-3);
}

TEST_F(PlayerTransport, TransportWithoutAPlayerDoesNothingAndStopStillClearsTheItem) {
    // No platform player was ever set here, so each call must return without one and the getters
    // fall back to zero time and a null image.
    auto empty = ZQAVVideoPlayer::create();
    empty->play();
    empty->pause();
    empty->replay();
    empty->nextStep();
    empty->preStep();
    empty->seekToTime(S(1));
    empty->setVolume(0.5);
    empty->playAtTime(3);
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(empty->currentTime(), Time::zero());
    EXPECT_TRUE(empty->getCurrentImage().isNull());

    // A player without an item: stop pauses and clears.
    empty->setPlayItem(timelineItem());
    empty->stop();
    EXPECT_EQ(empty->playItem(), nullptr);

    player->play();
    player->stop();
    // Stopping reaches every holder of the item: the platform player, the engine player and the
    // sync layer all let go of it.
    EXPECT_FALSE(timeline->rate() > 0);
    EXPECT_EQ(timeline->currentItem(), nullptr);
    EXPECT_EQ(player->playItem(), nullptr);
    EXPECT_EQ(player->syncLayer()->playerItem(), nullptr);
}

TEST_F(PlayerTransport, ObserverTokensAreRemovedBeforeThePlayerIsReplaced) {
    // The preview panel and the timeline register observers after "updatePlayer" and file the tokens.
    int oldCalls = 0;
    const auto first = timeline->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time&) { ++oldCalls; });
    const auto second = timeline->addPeriodicTimeObserverForInterval(Time::make(1, 4), [&](const Time&) { ++oldCalls; });
    player->addTimeObserver(first);
    player->addTimeObserver(second);
    // A null token is not filed, so the count below stays at two.
    player->addTimeObserver(nullptr);
    EXPECT_EQ(player->timelineTimeObservers().size(), 2);
    EXPECT_TRUE(player->preViewTimeObservers().isEmpty());

    // The builder's rebuild: every filed token off its player, then the new player and item.
    player->removeAllTimeObserver();
    EXPECT_TRUE(player->timelineTimeObservers().isEmpty());
    // removeTimeObserver answers false for a token that is no longer registered, so false here
    // means the engine player had already taken it off.
    EXPECT_FALSE(timeline->removeTimeObserver(first)) << "the token was not unregistered";
    EXPECT_FALSE(timeline->removeTimeObserver(second)) << "the token was not unregistered";

    auto oldTimeline = timeline;
    timeline = installTimeline(*player, timelineItem());
    EXPECT_EQ(player->avplayer(), timeline);
    // Counted afresh, so that only calls made after the replacement matter. The old player then
    // runs for 0.5 s, which spans four intervals of 1/8 s and two of 1/4 s, enough for a leftover
    // observer to show itself.
    oldCalls = 0;
    oldTimeline->play();
    advance(0.5);
    EXPECT_EQ(oldCalls, 0) << "an observer of the replaced player still runs";

    // A second call has nothing left to do.
    player->removeAllTimeObserver();
    EXPECT_TRUE(player->timelineTimeObservers().isEmpty());
}

TEST_F(PlayerTransport, RemoveObserverTakesOnlyAFiledToken) {
    int calls = 0;
    const auto filed = timeline->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time&) { ++calls; });
    const auto unfiled = timeline->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time&) { ++calls; });
    player->addTimeObserver(filed);

    // This token is registered on the same platform player but was never filed, so the call must
    // leave both the list and the registration alone.
    player->removeObserver(unfiled);
    player->removeObserver(nullptr);
    EXPECT_EQ(player->timelineTimeObservers().size(), 1);
    // True means the token was still registered until this very call.
    EXPECT_TRUE(timeline->removeTimeObserver(unfiled)) << "a token that was never filed was unregistered";

    player->removeObserver(filed);
    EXPECT_TRUE(player->timelineTimeObservers().isEmpty());
    EXPECT_FALSE(timeline->removeTimeObserver(filed));
}

TEST_F(PlayerTransport, TokensGoBackToThePlayerOfTheirList) {
    // A media-file preview needs no engine bundle.
    int previewCalls = 0;
    player->playWithPreViewSource(testsupport::fixture("clip_av.mp4"), false);
    ASSERT_TRUE(player->isPreViewMode());
    const auto preview = player->preViewPlayer();
    ASSERT_TRUE(preview);
    EXPECT_EQ(player->currentPlayer(), preview);
    const auto previewToken =
        preview->addPeriodicTimeObserverForInterval(Time::make(1, 8), [&](const Time&) { ++previewCalls; });
    player->addTimeObserver(previewToken);
    // The timeline registers on the timeline player whatever the mode; the token still goes to the list
    // of the mode, and removing it from the preview player is refused and ignored.
    const auto timelineToken = timeline->addPeriodicTimeObserverForInterval(Time::make(1, 8), [](const Time&) {});
    player->addTimeObserver(timelineToken);
    // Both tokens land in the preview list, because the mode at filing time picks the list, not
    // the player that issued the token.
    EXPECT_EQ(player->preViewTimeObservers().size(), 2);

    player->removeAllTimeObserver();
    EXPECT_TRUE(player->preViewTimeObservers().isEmpty());
    EXPECT_TRUE(player->timelineTimeObservers().isEmpty());
    // The preview player's own token was unregistered, so removing it again answers false; the
    // timeline's token is still registered on its player and answers true.
    EXPECT_FALSE(preview->removeTimeObserver(previewToken));
    EXPECT_TRUE(timeline->removeTimeObserver(timelineToken));

    // Volume in preview mode changes only the preview player.
    timeline->setVolume(1.0);
    player->setVolume(0.3);
    EXPECT_NEAR(preview->volume(), 0.3, 1e-6);
    EXPECT_NEAR(timeline->volume(), 1.0, 1e-6);
    player->endPreView();
}
