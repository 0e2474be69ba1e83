// Helpers for the engine player tests, on top of the media player tests' own (the silent sink and a virtual
// clock for every test, fixture compositions, waiting for frames): a timeline player item made from a
// fixture clip at the play frame size, installing it on a ZQAVVideoPlayer the way the builder does, and
// colour checks.
#pragma once

#include "PlayerTestSupport.h"

#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <memory>

namespace engineplayer {

using playertest::drainEvents;
using playertest::S;
// Runs the event loop until `player` shows a frame of `time`.
using playertest::waitForFrameAt;

// [0, seconds) of the fixture on video track 1 (and audio track 2 when it has sound), rendered at the
// play frame size by the reader's plain path (no custom compositor).
std::shared_ptr<media::PlayerItem> timelineItem(const char* fixtureName = "clip_noaudio.mp4", double seconds = 2);

// What the builder does after a rebuild: a new timeline player on `item`, stored with setAvplayer and
// setPlayItem. Answers the new platform player.
std::shared_ptr<media::Player> installTimeline(ZQAVVideoPlayer& player, const std::shared_ptr<media::PlayerItem>& item);

// Seeks the platform player and waits until the frame of that time is shown.
bool seekAndWait(media::Player& player, const media::Time& time);

// Colour of `image` at (x, y) in y-down pixel coordinates.
QColor pixel(const QImage& image, int x, int y);
// Every channel of `got` within `tolerance` of `want`.
bool near(const QColor& got, const QColor& want, int tolerance = 24);

// The media player tests' set-up, with the edit frame at 640 x 360.
class EnginePlayerTest : public playertest::PlayerTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace engineplayer
