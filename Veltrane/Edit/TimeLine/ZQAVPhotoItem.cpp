#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfig.h"
#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"
#include "Veltrane/Utils/Category/StringExtensionMedia.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"
#include "Veltrane/Utils/ZQAVPictureFileKey.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/media/AnimatedPictureTiming.h"

#include <cmath>
#include <optional>

namespace {

struct Fit {
    double scale = 1.0;
    double width = 0, height = 0;  // floored
};

// Fits a picture of `source` into `target`: by height when the target is wider (in aspect) than the
// picture, otherwise by width; scale 1 when a size is missing.
Fit fitInto(const QSizeF& target, const QSizeF& source) {
    const double W = source.width(), H = source.height(), w = target.width(), h = target.height();
    double s = 1.0;
    if (h > 0 && H > 0 && w / h > W / H)
        s = h / H;
    else if (W > 0)
        s = w / W;
    return Fit{s, std::floor(W * s), std::floor(H * s)};
}

}  // namespace

std::shared_ptr<ZQAVPhotoItem> ZQAVPhotoItem::create(const QUrl& url, const media::Time& atTime) {
    return makeItem<ZQAVPhotoItem>([&](ZQAVPhotoItem& item) { item.initWithAssetURLAtTime(url, atTime); });
}

std::shared_ptr<ZQAVPhotoItem> ZQAVPhotoItem::create(const QUrl& url, const media::TimeRange& timeRange,
                                                     const media::Time& atTime) {
    return makeItem<ZQAVPhotoItem>(
        [&](ZQAVPhotoItem& item) { item.initWithAssetURLTimeRange(url, timeRange, atTime); });
}

std::shared_ptr<ZQAVPhotoItem> ZQAVPhotoItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVPhotoItem>([&](ZQAVPhotoItem& item) { item.initWithCoder(coder); });
}

ZQAVPhotoItem::~ZQAVPhotoItem() = default;

QString ZQAVPhotoItem::filePath() const {
    return assetUrl().toLocalFile();
}

bool ZQAVPhotoItem::decodeAnimatedFrames() {
    const QString path = filePath();
    if (path.isEmpty() || !StringExtension::isAnimatedImage(path)) return false;
    core::Error error;
    const QByteArray data =
        graphics::ImageDecode::readFileBytes(path, graphics::PictureDecodeLimits{}.maxFileBytes, &error);
    ZQAnimatedImageFrameList frames;
    double total = 0.0;
    if (!data.isEmpty()) ZQAVAnimatedImageUtil::decodeWithImageData(data, frames, &total);
    std::lock_guard lock(fieldsMutex_);
    gifFrames_ = frames;
    gifTotalTime_ = total;
    return true;
}

void ZQAVPhotoItem::initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                              const media::Time& atTime) {
    ZQAVMainItem::initWithAssetURLTimeRange(url, timeRange, atTime);
    store(fileIsAnimated_, decodeAnimatedFrames());
}

void ZQAVPhotoItem::initWithAssetURLAtTime(const QUrl& url, const media::Time& atTime) {
    // Runs the designated initializer above, which decodes the frames of an animated file.
    ZQAVMainItem::initWithAssetURLAtTime(url, atTime);
    const QImage cover = ZQAVCommonUtil::createCGimageFromFistFile(filePath());
    {
        std::lock_guard lock(fieldsMutex_);
        allUserPhotoTime_ = false;
        imageRef_ = cover;
    }
    if (!cover.isNull()) setDefaultSize(QSizeF(cover.size()));
    setCropFrame(QRectF());
    // Told as the frames were decoded: the file is read for it once.
    if (load(fileIsAnimated_)) setIsAnimatedImage(true);
    media::Time length = ZQAVDefaultSettings::GetDefaultLayerDuration();
    if (const double total = gifTotalTime(); total > 0)
        length = media::Time::makeWithSeconds(total, media::kDefaultTimescale);
    setTimeRange(media::TimeRange::make(media::Time::zero(), length));
}

ZQAnimatedImageFrameList ZQAVPhotoItem::gifFrames() const {
    return load(gifFrames_);
}
void ZQAVPhotoItem::setGifFrames(const ZQAnimatedImageFrameList& frames) {
    store(gifFrames_, frames);
}
double ZQAVPhotoItem::gifTotalTime() const {
    return load(gifTotalTime_);
}
void ZQAVPhotoItem::setGifTotalTime(double seconds) {
    store(gifTotalTime_, seconds);
}
bool ZQAVPhotoItem::imageRefRelease() const {
    return load(imageRefRelease_);
}
void ZQAVPhotoItem::setImageRefRelease(bool v) {
    store(imageRefRelease_, v);
}
bool ZQAVPhotoItem::isAnimatedImage() const {
    return load(isAnimatedImage_);
}
void ZQAVPhotoItem::setIsAnimatedImage(bool v) {
    store(isAnimatedImage_, v);
}
bool ZQAVPhotoItem::allUserPhotoTime() const {
    return load(allUserPhotoTime_);
}
void ZQAVPhotoItem::setAllUserPhotoTime(bool v) {
    store(allUserPhotoTime_, v);
}
QImage ZQAVPhotoItem::imageRef() const {
    return load(imageRef_);
}

void ZQAVPhotoItem::setImageRef(const QImage& image) {
    std::lock_guard lock(fieldsMutex_);
    imageRef_ = image;
    imageFittedFor_ = QSizeF();
    keptFile_ = {};
    drawnPicture_.reset();
}

int64_t ZQAVPhotoItem::animationType() const {
    return load(animationType_);
}
void ZQAVPhotoItem::setAnimationType(int64_t type) {
    store(animationType_, type);
}

std::shared_ptr<ZQAVLayerAnimationConfig> ZQAVPhotoItem::animationConfig() const {
    const double seconds = timeRange().duration.seconds();
    std::lock_guard lock(fieldsMutex_);
    if (!animationConfig_) animationConfig_ = ZQAVLayerAnimationConfig::create();
    animationConfig_->setLayerDuration(seconds);
    return animationConfig_;
}

void ZQAVPhotoItem::updateTimeRange(const media::TimeRange& timeRange) {
    if (auto* notices = builder()) notices->timelineItemChangedTimeRange(self(), timeRange);
    setTimeRange(timeRange);
}

QSizeF ZQAVPhotoItem::getPhotoDefaultSize() {
    if (defaultSize().width() == 0) {
        QSizeF size;
        ZQAVCommonUtil::loadImagePath(filePath(), &size);
        setDefaultSize(size);
    }
    return defaultSize();
}

QImage ZQAVPhotoItem::imageRefAtTime(const media::Time& time, const QSizeF& renderSize) {
    std::lock_guard picture(pictureMutex_);
    if (isAnimatedImage()) {
        const ZQAnimatedImageFrameList frames = gifFrames();
        if (frames.isEmpty()) return imageRef();
        const auto frame = ZQAVAnimatedImageUtil::frameAtTime(frames, time);
        return frame ? frame->sourceImage() : imageRef();
    }
    return stillAtSize(renderSize);
}

QImage ZQAVPhotoItem::imageRefAtTime(double seconds, const QSizeF& renderSize) {
    return imageRefAtTime(
        media::Time::makeWithSeconds(seconds, media::AnimatedPictureTiming::kFrameTimeBase.den), renderSize);
}

QImage ZQAVPhotoItem::stillAtSize(const QSizeF& renderSize) {
    // The file is looked at (one stat, no read) on every draw: a picture saved over on disk is drawn anew
    // from the next frame on, in the preview as in an export, which draws from the file as it stands.
    const QString path = filePath();
    const ZQAVPictureFileKey file = ZQAVPictureFileKey::of(path);
    const Fit fit = fitInto(renderSize, getPhotoDefaultSize());
    QImage kept;
    QSizeF fittedFor;
    bool keptIsOfFile = false;
    {
        std::lock_guard lock(fieldsMutex_);
        kept = imageRef_;
        fittedFor = imageFittedFor_;
        keptIsOfFile = keptFile_ == file;
    }
    // The scaled picture's sides are trimmed to multiples of 4, so the render size it was made for is
    // remembered too: a same-size draw only hands it out again.
    if (!kept.isNull() && keptIsOfFile &&
        (kept.height() == fit.height || kept.width() == fit.width || fittedFor == renderSize))
        return kept;

    // Fitted by the file's own size (the default size may be the cover's, an archive's or the size of the
    // file before it was saved over), and decoded at the size it is drawn, shared with every other clip,
    // export and thumbnail drawing it at that size.
    QSizeF fileSize;
    ZQAVCommonUtil::loadImagePath(path, &fileSize);
    ZQAVDrawnPictureStore::Picture drawn;
    if (!fileSize.isEmpty()) {
        QSize size = ZQAVCommonUtil::scaledSizeOfSize(fileSize, fitInto(renderSize, fileSize).scale);
        if (size.isEmpty()) size = fileSize.toSize();  // a render too small to scale to: the picture as it is
        drawn = ZQAVCommonUtil::drawnPictures().picture(path, size).picture;
    }
    QImage fitted;
    if (drawn) {
        remeasurePicture(fileSize);
        fitted = *drawn;
    } else {
        // The file is gone or unreadable: the cover (or the picture kept so far) stands in.
        if (kept.isNull()) return {};
        fitted = ZQAVCommonUtil::scaleCGImageFromCGImageScale(kept,
                                                              fitInto(renderSize, QSizeF(kept.size())).scale);
        if (fitted.isNull()) fitted = kept;
    }
    std::lock_guard lock(fieldsMutex_);
    imageRef_ = fitted;
    imageFittedFor_ = renderSize;
    keptFile_ = file;
    drawnPicture_ = std::move(drawn);
    return fitted;
}

QImage ZQAVPhotoItem::imageRefAtTime(double seconds) {
    std::lock_guard picture(pictureMutex_);
    if (StringExtension::isAnimatedImage(filePath())) {
        const auto frame = ZQAVAnimatedImageUtil::frameAtTime(gifFrames(), seconds);
        if (frame) return frame->sourceImage();
    }
    return imageRef();
}

std::shared_ptr<ZQAVBaseItem> ZQAVPhotoItem::frozenCopy() const {
    auto frozen = copyFields<ZQAVPhotoItem>();
    frozen->detachFrozenCopy();
    return frozen;
}

std::shared_ptr<ZQAVBaseItem> ZQAVPhotoItem::copy() const {
    auto clip = create(assetUrl(), timeRange(), startTime());
    if (load(clip->fileIsAnimated_)) clip->setIsAnimatedImage(true);
    clip->setImageRef(ZQAVCommonUtil::createCGimageFromFistFile(filePath()));
    for (int pass = 0; pass < 2; ++pass) {
        clip->setDefaultSize(defaultSize());
        clip->setCropFrame(cropFrame());
        clip->setBrightness(brightness());
        clip->setContrast(contrast());
        clip->setSaturation(saturation());
        clip->setHue(hue());
        clip->setDefaultRadians(defaultRadians());
        clip->setRadians(radians());
        clip->setKeepAspectRatio(keepAspectRatio());
        clip->setTransitionType(transitionType());
    }
    carryAdjustmentsTo(*clip);
    clip->setAllUserPhotoTime(allUserPhotoTime());
    clip->setTransitionDuration(transitionDuration());
    clip->setFilterType(filterType());
    clip->setTransitionType(transitionType());
    // A split half must look and move like the clip it came from.
    clip->setAnimationType(animationType());
    carryPictureFieldsTo(*clip);
    return clip;
}
