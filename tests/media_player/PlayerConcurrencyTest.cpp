// The player's workers (render-ahead and audio mixing) against the main thread's seeks, item changes and
// teardown, for ThreadSanitizer. Time moves by a virtual clock; the checks are about results, not speed.
#include "PlayerTestSupport.h"

#include "TestSupport.h"

#include "platform/media/PlayerItem.h"

#include <gtest/gtest.h>

#include <map>

using namespace playertest;
using media::Player;
using media::PlayerItem;
using media::Time;

// Fitting a frame into the display draws it scaled with QPainter, and Qt's raster engine spreads such
// fills over its own pool of threads; that pool synchronises inside Qt, which is built without
// ThreadSanitizer, so the allocations Qt makes for itself are left out of its view.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n";
}

using PlayerConcurrency = PlayerTest;

TEST_F(PlayerConcurrency, SeeksDuringPlaybackEachCompleteOnceAndTheLastLands) {
    auto player = Player::create(PlayerItem::create(clipComposition("clip_av.mp4")));
    ASSERT_TRUE(waitForFrameAt(*player, Time::zero()));
    std::map<int, int> completions;
    int lastTrue = -1;
    player->play();
    for (int i = 0; i < 24; ++i) {
        const int frame = (i * 37) % 50;
        player->seekToTime(frameTime(frame), [&, i](bool finished) {
            ++completions[i];
            if (finished) lastTrue = i;
        });
        clock->advance(0.01);
        drainEvents();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions.size() == 24; }, 20000));
    for (const auto& [i, count] : completions) EXPECT_EQ(count, 1) << i;
    EXPECT_EQ(lastTrue, 23);

    player->pause();
    ASSERT_TRUE(seekAndWait(*player, frameTime(45)));
    EXPECT_EQ(frameNumber(player->currentFrame().image), 45);
}

TEST_F(PlayerConcurrency, ItemsReplacedAndPlayersDestroyedWhileWorkersRun) {
    for (int round = 0; round < 4; ++round) {
        auto player = Player::create(PlayerItem::create(clipComposition("clip_av.mp4")));
        player->setDisplaySize(QSize(200, 200));
        player->play();
        advance(0.1, 0.02);
        player->replaceCurrentItemWithPlayerItem(
            PlayerItem::create(clipComposition("clip_av.mov", 0.5, 1.0)));
        advance(0.1, 0.02);
        if (round % 2) player->seekToTime(frameTime(10));
        player->setVolume(0.3);
        // Destroyed with frames and sound still being made.
    }
    SUCCEED();
}

TEST_F(PlayerConcurrency, TwoPlayersPlayingAtOnceShowTheirOwnFramesInOrder) {
    auto a = Player::create(PlayerItem::create(clipComposition("clip_av.mp4")));
    auto b = Player::create(PlayerItem::create(clipComposition("clip_av.mp4", 1.0, 1.0)));
    std::vector<Time> shownA, shownB;
    a->setFrameHandler([&](const media::PlayerFrame& f) { shownA.push_back(f.time); });
    b->setFrameHandler([&](const media::PlayerFrame& f) { shownB.push_back(f.time); });
    a->play();
    b->play();
    advance(0.6, 0.02);
    a->pause();
    b->pause();
    EXPECT_NEAR(a->currentTime().seconds(), 0.6, 2e-3);
    EXPECT_NEAR(b->currentTime().seconds(), 0.6, 2e-3);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return frameNumber(a->currentFrame().image) == 18 && frameNumber(b->currentFrame().image) == 48;
        },
        20000));
    for (const auto* shown : {&shownA, &shownB}) {
        ASSERT_FALSE(shown->empty());
        for (size_t i = 1; i < shown->size(); ++i) EXPECT_LE((*shown)[i - 1], (*shown)[i]);
    }
}
