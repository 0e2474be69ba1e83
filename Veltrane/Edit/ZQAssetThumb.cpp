/*
 * Fetches pictures of one asset through a single image generator, singly or in batches, and works
 * out how many evenly spaced thumbnails its duration holds. Most single-picture methods go through
 * imageAtTime, which remembers the size asked for; getThumbAtTime reuses that size. A batch
 * compares the cancel count it started with, so cancelLoadingImage can silence it. The mutex
 * covers the remembered size and the spacing values, not the generator calls.
 */
#include "Veltrane/Edit/ZQAssetThumb.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include <cmath>

namespace {

QSize pixelSize(const QSizeF& size) {
    // Written as a negated comparison so that NaN is turned away too. Fractions round up (100.2
    // becomes 101), and the cap of 1e6 keeps the conversion to int in range.
    if (!(size.width() > 0) || !(size.height() > 0)) return {};
    return QSize(int(std::ceil(std::min(size.width(), 1e6))), int(std::ceil(std::min(size.height(), 1e6))));
}

}  // namespace

std::shared_ptr<ZQAssetThumb> ZQAssetThumb::create(std::shared_ptr<const media::Asset> asset) {
    return std::shared_ptr<ZQAssetThumb>(new ZQAssetThumb(std::move(asset)));
}

ZQAssetThumb::ZQAssetThumb(std::shared_ptr<const media::Asset> asset)
    : asset_(std::move(asset)), generator_(std::make_unique<media::ImageGenerator>(asset_)) {}

// The generator's destruction drops pictures not yet delivered.
ZQAssetThumb::~ZQAssetThumb() = default;

QImage ZQAssetThumb::imageAtTime(const media::Time& time, const QSize& maximumSize) {
    {
        std::lock_guard lock(mutex_);
        lastMaximumSize_ = maximumSize;
    }
    return generator_->imageAtTime(time, maximumSize).image;
}

void ZQAssetThumb::getThunbAtTimeLists(const QList<media::Time>& times, ImageHandler handler) {
    const QSize size(kBatchWidth, kBatchHeight);
    {
        std::lock_guard lock(mutex_);
        lastMaximumSize_ = size;
    }
    if (!handler) return;
    // The callback captures the counter and this value instead of `this`. Failed, empty or
    // cancelled pictures are skipped silently, so the handler may run fewer times than there are
    // entries in `times`.
    const uint64_t generation = cancelGeneration_->load();
    generator_->generateImagesAsynchronously(
        times, size,
        [handler = std::move(handler), cancelled = cancelGeneration_,
         generation](const media::ImageGenerator::Result& r) {
            if (cancelled->load() != generation || !r.error.isNull() || r.image.isNull()) return;
            handler(r.image);
        });
}

void ZQAssetThumb::cancelLoadingImage() {
    // Raised before the generator is told to cancel, so a picture delivered in between is already
    // dropped.
    cancelGeneration_->fetch_add(1);
    generator_->cancelAllImageGeneration();
}

QImage ZQAssetThumb::getThumbAtTime(const media::Time& time) {
    QSize size;
    {
        std::lock_guard lock(mutex_);
        size = lastMaximumSize_;
    }
    return generator_->imageAtTime(time, size).image;
}

QImage ZQAssetThumb::getGeneratorThumbAtTime(const media::Time& time) {
    return imageAtTime(time, pixelSize(ZQAVDefaultSettings::playFrameSize()));
}

QImage ZQAssetThumb::getGeneratorCGImageAtTime(const media::Time& time) {
    return imageAtTime(time, QSize());
}

QImage ZQAssetThumb::getGeneratorCGImageAtTimeWithMaxSize(const media::Time& time, const QSizeF& maxSize) {
    return imageAtTime(time, pixelSize(maxSize));
}

QImage ZQAssetThumb::getThumbAtTimeNeedSize(const media::Time& time, const QSizeF& size) {
    // The longer side bounds both directions: 40 x 90 asks for at most 90 x 90, whichever way the
    // picture lies.
    const double side = std::max(size.width(), size.height());
    return imageAtTime(time, pixelSize(QSizeF(side, side)));
}

void ZQAssetThumb::setGeneratorScaleValue(float scale, const QSizeF& thumbMaxSize) {
    {
        std::lock_guard lock(mutex_);
        generatorScale_ = scale;
        generatorMaxSize_ = thumbMaxSize;
    }
    // Called after the block above has let go of the mutex, because setupGenerator locks it
    // itself.
    setupGenerator();
}

void ZQAssetThumb::setupGenerator() {
    const media::Time duration = asset_ ? asset_->duration() : media::Time::zero();
    const double seconds = duration.seconds();
    std::lock_guard lock(mutex_);
    // Whole steps are counted and the duration is then shared out among them: 10 s at a scale of 3
    // gives 3 thumbnails about 3.33 s apart. A scale or duration that is not positive, or an
    // endless duration, counts as 0.
    const double count =
        generatorScale_ > 0 && std::isfinite(seconds) && seconds > 0 ? seconds / generatorScale_ : 0;
    generatorNumThumb_ = count >= 1 && count < 1e12 ? uint64_t(count) : 0;
    // A duration shorter than one step gives no thumbnails and no spacing.
    generatorAvgTime_ = generatorNumThumb_ > 0 ? media::Time::makeWithSeconds(
                                                     seconds / double(generatorNumThumb_), duration.timescale)
                                               : media::Time::invalid();
}

media::Time ZQAssetThumb::generatorAverageTime() const {
    std::lock_guard lock(mutex_);
    return generatorAvgTime_;
}

uint64_t ZQAssetThumb::numberOfGeneratorThumb() const {
    std::lock_guard lock(mutex_);
    return generatorNumThumb_;
}
