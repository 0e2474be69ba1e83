#include "EnginePlayerTestSupport.h"

#include "TestSupport.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoComposition.h"

#include <QCoreApplication>

#include <cstdlib>

namespace engineplayer {

media::Time S(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

std::shared_ptr<media::PlayerItem> timelineItem(const char* fixtureName, double seconds) {
    auto asset = media::Asset::forUrl(testsupport::fixture(fixtureName));
    auto composition = media::Composition::create();
    const auto range = media::TimeRange::make(media::Time::zero(), S(seconds));
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    if (!video.isEmpty()) {
        EXPECT_FALSE(composition->addMutableTrackWithMediaType(media::MediaType::Video, 1)
                         ->insertTimeRange(range, asset, video.first().trackID(), media::Time::zero()));
    }
    const auto audio = asset->tracksWithMediaType(media::MediaType::Audio);
    if (!audio.isEmpty()) {
        EXPECT_FALSE(composition->addMutableTrackWithMediaType(media::MediaType::Audio, 2)
                         ->insertTimeRange(range, asset, audio.first().trackID(), media::Time::zero()));
    }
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

bool waitForFrameAt(media::Player& player, const media::Time& time) {
    return testsupport::waitUntil(
        [&] { return !player.currentFrame().isNull() && player.currentFrame().time == time; }, 20000);
}

bool seekAndWait(media::Player& player, const media::Time& time) {
    player.seekToTime(time);
    return waitForFrameAt(player, time);
}

void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QColor pixel(const QImage& image, int x, int y) {
    return QColor::fromRgba(image.pixel(x, y));
}

bool near(const QColor& got, const QColor& want, int tolerance) {
    return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
           std::abs(got.blue() - want.blue()) <= tolerance;
}

void EnginePlayerTest::SetUp() {
    qputenv("VT_AUDIO_SINK", "silent");
    clock = std::make_unique<core::VirtualClock>();
    core::MainQueue::setClock(clock.get());
    ZQAVDefaultSettings::SetEditFrameRatio(0);  // 640 x 360
}

void EnginePlayerTest::TearDown() {
    drainEvents();
    core::MainQueue::setClock(nullptr);
    clock.reset();
}

void EnginePlayerTest::advance(double seconds, double step) {
    double left = seconds;
    while (left > 1e-9) {
        const double d = std::min(step, left);
        clock->advance(d);
        drainEvents();
        left -= d;
    }
}

}  // namespace engineplayer
