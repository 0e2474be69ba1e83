// Helpers for the engine player tests: the silent sink and a virtual clock for every test, a timeline
// player item made from a fixture clip at the play frame size, installing it on a ZQAVVideoPlayer the way
// the builder does, and waiting for frames.
#pragma once

#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include "platform/core/VirtualClock.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>

namespace engineplayer {

media::Time S(double seconds);

// [0, seconds) of the fixture on video track 1 (and audio track 2 when it has sound), rendered at the
// play frame size by the reader's plain path (no custom compositor).
std::shared_ptr<media::PlayerItem> timelineItem(const char* fixtureName = "clip_noaudio.mp4", double seconds = 2);

// What the builder does after a rebuild: a new timeline player on `item`, stored with setAvplayer and
// setPlayItem. Answers the new platform player.
std::shared_ptr<media::Player> installTimeline(ZQAVVideoPlayer& player, const std::shared_ptr<media::PlayerItem>& item);

// Runs the event loop until `player` shows a frame of `time`.
bool waitForFrameAt(media::Player& player, const media::Time& time);
// Seeks the platform player and waits until the frame of that time is shown.
bool seekAndWait(media::Player& player, const media::Time& time);
void drainEvents();

// Colour of `image` at (x, y) in y-down pixel coordinates.
QColor pixel(const QImage& image, int x, int y);
// Every channel of `got` within `tolerance` of `want`.
bool near(const QColor& got, const QColor& want, int tolerance = 24);

class EnginePlayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Moves the virtual clock in small steps, letting the event loop run between them.
    void advance(double seconds, double step = 1.0 / 30);

    std::unique_ptr<core::VirtualClock> clock;
};

}  // namespace engineplayer
