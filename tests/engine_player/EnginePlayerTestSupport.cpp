/*
 * Builds a timeline player from a fixture clip for the engine player tests, and gives them seeking
 * and colour checks. A test passes the item from timelineItem to installTimeline, then drives the
 * platform player it gets back. The edit frame ratio has to be set first, because timelineItem
 * reads the play frame size at the moment it is called.
 */
#include "EnginePlayerTestSupport.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include "platform/media/VideoComposition.h"

#include <cstdlib>

namespace engineplayer {

std::shared_ptr<media::PlayerItem> timelineItem(const char* fixtureName, double seconds) {
    auto composition = playertest::clipComposition(fixtureName, 0, seconds);
    auto videoComposition = media::VideoComposition::create();
    videoComposition->setRenderSize(ZQAVDefaultSettings::playFrameSize().toSize());
    return media::PlayerItem::create(composition, videoComposition);
}

std::shared_ptr<media::Player> installTimeline(ZQAVVideoPlayer& player, const std::shared_ptr<media::PlayerItem>& item) {
    auto platformPlayer = media::Player::create(item);
    player.setAvplayer(platformPlayer);
    player.setPlayItem(item);
    return platformPlayer;
}

bool seekAndWait(media::Player& player, const media::Time& time) {
    player.seekToTime(time);
    return waitForFrameAt(player, time);
}

QColor pixel(const QImage& image, int x, int y) {
    return QColor::fromRgba(image.pixel(x, y));
}

bool near(const QColor& got, const QColor& want, int tolerance) {
    return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
           std::abs(got.blue() - want.blue()) <= tolerance;
}

void EnginePlayerTest::SetUp() {
    PlayerTest::SetUp();
    ZQAVDefaultSettings::SetEditFrameRatio(0);  // 640 x 360
}

void EnginePlayerTest::TearDown() {
    // Pending events run here, while what the base set-up put in place still stands.
    drainEvents();
    PlayerTest::TearDown();
}

}  // namespace engineplayer
