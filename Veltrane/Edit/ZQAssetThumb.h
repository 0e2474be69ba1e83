// ZQAssetThumb — still pictures of one media asset at exact times (never the nearest key frame), turned
// upright by the track's preferred transform: the thumbnails of the timeline's clip strips, the first
// frame of a clip, the frame that sizes a video clip and the current frame of the clip being edited.
// Wraps one media::ImageGenerator.
//
// Owned by its item (shared); any thread may call it. Every request carries its own maximum size (the
// picture is scaled down to fit, aspect kept; an empty size means full size), so requests from several
// threads never change each other's size. `getThumbAtTime` uses the size of the operation called last.
// Batch thumbnails reach their handler on the main thread, one call per picture made; failed and
// cancelled times are not reported, and nothing is delivered for a batch once `cancelLoadingImage` ran.
#pragma once

#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class ZQAssetThumb {
  public:
    using ImageHandler = std::function<void(const QImage& image)>;

    static std::shared_ptr<ZQAssetThumb> create(std::shared_ptr<const media::Asset> asset);
    ~ZQAssetThumb();
    ZQAssetThumb(const ZQAssetThumb&) = delete;
    ZQAssetThumb& operator=(const ZQAssetThumb&) = delete;

    std::shared_ptr<const media::Asset> asset() const { return asset_; }
    media::ImageGenerator& thumbGenerator() { return *generator_; }

    // Pictures fitted inside 150 x 100 for each time, made in the background.
    void getThunbAtTimeLists(const QList<media::Time>& times, ImageHandler handler);
    void cancelLoadingImage();

    // Synchronous forms; a null picture when the frame cannot be made.
    QImage getThumbAtTime(const media::Time& time);
    QImage getGeneratorThumbAtTime(const media::Time& time);    // fitted inside the play frame size
    QImage getGeneratorCGImageAtTime(const media::Time& time);  // full size
    QImage getGeneratorCGImageAtTimeWithMaxSize(const media::Time& time, const QSizeF& maxSize);
    QImage getThumbAtTimeNeedSize(const media::Time& time, const QSizeF& size);  // square of the larger side

    // Evenly spread thumbnails: `scale` seconds apart over the asset's duration.
    void setGeneratorScaleValue(float scale, const QSizeF& thumbMaxSize);
    media::Time generatorAverageTime() const;
    uint64_t numberOfGeneratorThumb() const;

    static constexpr int kBatchWidth = 150;
    static constexpr int kBatchHeight = 100;

  private:
    explicit ZQAssetThumb(std::shared_ptr<const media::Asset> asset);
    QImage imageAtTime(const media::Time& time, const QSize& maximumSize);
    void setupGenerator();

    std::shared_ptr<const media::Asset> asset_;
    std::unique_ptr<media::ImageGenerator> generator_;
    // Raised by every cancel; a batch delivers only while the value it started with is current.
    std::shared_ptr<std::atomic<uint64_t>> cancelGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);

    mutable std::mutex mutex_;  // guards the fields below
    QSize lastMaximumSize_;
    float generatorScale_ = 0;
    QSizeF generatorMaxSize_;
    media::Time generatorAvgTime_ = media::Time::invalid();
    uint64_t generatorNumThumb_ = 0;
};
