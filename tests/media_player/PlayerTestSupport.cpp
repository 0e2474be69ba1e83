/*
 * Gives the player tests a repeatable world: time stands still until a test moves it, sound goes
 * to the silent sink, and pictures can be read back as numbers. A test builds a composition from a
 * fixture, hands it to a player, then seeks or advances the clock. The wait helpers run the event
 * loop against a real-time limit without moving the virtual clock.
 */
#include "PlayerTestSupport.h"

#include "TestSupport.h"

#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"

#include <QCoreApplication>

#include <cmath>

namespace playertest {

media::Time S(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

media::Time frameTime(int k) {
    return media::Time::make(k, 30);
}

std::shared_ptr<media::Composition> clipComposition(const char* fixtureName, double start, double duration) {
    auto asset = media::Asset::forUrl(testsupport::fixture(fixtureName));
    auto composition = media::Composition::create();
    const auto range = media::TimeRange::make(S(start), S(duration));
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
    return composition;
}

// Averages the inner 16x16 pixels, leaving an 8 pixel margin on each side of the block. Frame 20
// has luma 76 and shows as grey 70; 70 * 219 / 765 is 20.04, which rounds to 20.
int frameNumber(const QImage& image, QPoint origin) {
    if (image.width() < origin.x() + 32 || image.height() < origin.y() + 32) return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0, spread = 0;
    int lo = 255, hi = 0, n = 0;
    for (int y = origin.y() + 8; y < origin.y() + 24; ++y) {
        for (int x = origin.x() + 8; x < origin.x() + 24; ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum += qGreen(p);
            lo = std::min(lo, qGreen(p));
            hi = std::max(hi, qGreen(p));
            spread += std::abs(qRed(p) - qBlue(p));
            ++n;
        }
    }
    if (hi - lo > 12 || spread / n > 12) return -1;
    // Video-range luma 16 + 3 * frame shown in full range: grey = 255 * 3 * frame / 219.
    return int(std::lround(sum / n * 219.0 / (255.0 * 3.0)));
}

bool waitForFrameAt(media::Player& player, const media::Time& time) {
    return testsupport::waitUntil(
        [&] { return !player.currentFrame().isNull() && player.currentFrame().time == time; }, 20000);
}

bool seekAndWait(media::Player& player, const media::Time& time) {
    // Shared with the completion, so one that arrives after the wait has given up still writes to
    // live memory.
    auto result = std::make_shared<std::optional<bool>>();
    player.seekToTime(time, [result](bool finished) { *result = finished; });
    testsupport::waitUntil([&] { return result->has_value(); }, 20000);
    return result->value_or(false);
}

void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void PlayerTest::SetUp() {
    qputenv("VT_AUDIO_SINK", "silent");
    clock = std::make_unique<core::VirtualClock>();
    core::MainQueue::setClock(clock.get());
}

void PlayerTest::TearDown() {
    // Detach the clock before destroying it, or the main queue would keep a dangling pointer.
    core::MainQueue::setClock(nullptr);
    clock.reset();
}

void PlayerTest::advance(double seconds, double step) {
    // The small threshold ends the loop when repeated subtraction leaves a rounding remainder
    // instead of exactly 0.
    while (seconds > 1e-12) {
        const double d = std::min(step, seconds);
        clock->advance(d);
        seconds -= d;
        drainEvents();
    }
}

}  // namespace playertest
