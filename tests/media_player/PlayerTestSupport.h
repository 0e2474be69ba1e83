// Helpers for the player tests: the silent sink and a virtual clock for every test, compositions built
// from the fixtures, waiting for a player's frames, and the frame number read back from a picture.
#pragma once

#include "platform/core/VirtualClock.h"
#include "platform/media/Composition.h"
#include "platform/media/Player.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

namespace playertest {

media::Time S(double seconds);
// Frame k of a 30 fps timeline.
media::Time frameTime(int k);

// A composition with video track 1 (and audio track 2 when the clip has sound) holding [start, start +
// duration) of the fixture at time 0.
std::shared_ptr<media::Composition> clipComposition(const char* fixtureName, double start = 0,
                                                    double duration = 2);

// The frame number the fixtures draw into the 32x32 block at the top left of `image` (offset by
// `origin`), or -1 when there is no flat grey block there.
int frameNumber(const QImage& image, QPoint origin = QPoint(0, 0));

// Runs the event loop until `player` shows a frame of `time` (and no seek is pending).
bool waitForFrameAt(media::Player& player, const media::Time& time);
// Seeks and waits for the completion; answers what the completion said (false when it never came).
bool seekAndWait(media::Player& player, const media::Time& time);
// Runs the event loop briefly so that queued main-thread steps (observer calls, frames) are delivered.
void drainEvents();

// Every test runs on the silent sink and a virtual clock that only moves with advance().
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Moves the clock in steps of at most `step` seconds, letting the event loop run in between.
    void advance(double seconds, double step = 1.0 / 30);

    std::unique_ptr<core::VirtualClock> clock;
};

}  // namespace playertest
