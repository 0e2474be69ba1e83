// Helpers of the export suite: a small fixture timeline handed to the exporter in place of the builder's
// (it records what the export asked of the builder and its player), a driver that runs the main loop while
// a virtual clock moves on, and readers of what an exported file holds.
#pragma once

#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "Veltrane/Export/ZQAssetExportTimeline.h"
#include "platform/core/MainQueue.h"
#include "platform/core/VirtualClock.h"
#include "platform/media/Asset.h"
#include "platform/media/DecoderPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <functional>
#include <vector>

namespace exporttest {

// A timeline of one clip: its picture on composition track 1 and its sound on track 2, both from 0 for
// `seconds`, shown at 160 x 120 in the preview.
class FixtureTimeline : public ZQAssetExportTimeline {
  public:
    static constexpr int kPreviewWidth = 160;
    static constexpr int kPreviewHeight = 120;

    explicit FixtureTimeline(const QString& clipPath, double seconds = 1.0) {
        composition_ = media::Composition::create();
        auto asset = media::Asset::forUrl(clipPath);
        const auto range = media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(seconds));
        for (const media::AssetTrack& track : asset->tracks()) {
            const bool video = track.mediaType() == media::MediaType::Video;
            composition_->addMutableTrackWithMediaType(track.mediaType(), video ? 1 : 2)
                ->insertTimeRange(range, asset, track.trackID(), media::Time::zero());
        }
        audioMix_ = media::AudioMix::create();
        videoComposition_ = media::VideoComposition::create();
        videoComposition_->setRenderSize(QSize(kPreviewWidth, kPreviewHeight));
    }

    std::shared_ptr<media::Composition> composition() override { return composition_; }
    std::shared_ptr<media::AudioMix> audioMix() override { return audioMix_; }
    std::shared_ptr<media::VideoComposition> videoComposition() override { return videoComposition_; }

    void updateAudioTracks() override { calls << "updateAudioTracks"; }
    void updateEffetLayersWithRenderSize(const QSize& size) override {
        calls << QStringLiteral("layers %1x%2").arg(size.width()).arg(size.height());
    }
    void setupAnimationTool() override { calls << "setupAnimationTool"; }
    bool isSettled() override { return settled; }
    void resetRenderView() override {
        calls << "resetRenderView";
        videoComposition_->setRenderSize(QSize(kPreviewWidth, kPreviewHeight));
    }
    void seekPlayerToTime(const media::Time& time) override {
        calls << QStringLiteral("seek %1").arg(time.seconds());
        seeks.push_back(time);
    }
    void setPlayerVolume(float volume) override { calls << QStringLiteral("volume %1").arg(volume); }
    void playPlayer() override { calls << "play"; }
    void pausePlayer() override { calls << "pause"; }

    QStringList calls;
    std::vector<media::Time> seeks;  // every seek, exactly as asked
    bool settled = false;            // what isSettled answers

  private:
    std::shared_ptr<media::Composition> composition_;
    std::shared_ptr<media::AudioMix> audioMix_;
    std::shared_ptr<media::VideoComposition> videoComposition_;
};

// Installs a virtual clock for the test's lifetime.
class ClockScope {
  public:
    ClockScope() { core::MainQueue::setClock(&clock); }
    ~ClockScope() { core::MainQueue::setClock(nullptr); }
    core::VirtualClock clock;
};

// Runs the main loop, moving the virtual clock on by 0.1 s per turn, until `done` answers true (or a
// minute of real time passes). Answers `done()`.
inline bool driveUntil(core::VirtualClock& clock, const std::function<bool()>& done) {
    for (int turn = 0; turn < 6000 && !done(); ++turn) {
        QCoreApplication::processEvents();
        clock.advance(0.1);
        QCoreApplication::processEvents();
        if (!done()) QThread::msleep(10);
    }
    return done();
}

// Moves the virtual clock on by `seconds`, letting the main loop run along.
inline void driveFor(core::VirtualClock& clock, double seconds) {
    for (double passed = 0; passed < seconds - 1e-9; passed += 0.1) {
        QCoreApplication::processEvents();
        clock.advance(0.1);
        QCoreApplication::processEvents();
    }
}

inline QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of a fixture in `dir` under `name`.
inline QString copyFixture(const QString& fixtureName, const QString& dir, const QString& name) {
    const QString path = dir + "/" + name;
    QFile::remove(path);
    QFile::copy(testsupport::fixture(fixtureName), path);
    return path;
}

// Every decoded frame of the file's first video track, in order.
inline std::vector<media::VideoFrame> framesOf(const QString& path) {
    std::vector<media::VideoFrame> frames;
    auto asset = media::Asset::load(path);
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    if (video.isEmpty()) return frames;
    auto decoder = media::DecoderPool::shared().checkOutVideo(video.first());
    if (!decoder.decoder) return frames;
    for (auto r = decoder.decoder->frameAt(video.first().timeRange().start); r.error.isNull();
         r = decoder.decoder->nextFrame())
        frames.push_back(r.frame);
    return frames;
}

// The frame numbers the fixtures paint, of every frame of the file's first video track, in order.
inline std::vector<int> frameNumbers(const QString& path) {
    std::vector<int> numbers;
    for (const media::VideoFrame& frame : framesOf(path))
        numbers.push_back(mediatest::frameNumber(frame.image));
    return numbers;
}

// Two encodes of the same pictures differ by at most this mean channel difference (the encoder's threads
// round a little differently from run to run); a changed picture differs by far more.
constexpr double kEncodeTolerance = 3.0;

// The mean absolute difference of two pictures' channels, in levels (0-255); 255 for different sizes.
inline double meanDifference(const QImage& first, const QImage& second) {
    if (first.size() != second.size() || first.isNull()) return 255;
    const QImage a = first.convertToFormat(QImage::Format_RGB32),
                 b = second.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                   std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace exporttest
