/*
 * Gives a layer item its picture, either from a file or from a named application image. The two
 * factories for new items run a base initializer, store the picture and only then call
 * placeNewItem(), which sizes the frame from the stored picture. Later the image name decides the
 * source: copy() and initWithCoder() load from the file when it is null and look the name up
 * otherwise. encode() here writes the two names but not the picture, so restoring an item loads it
 * afresh.
 */
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"
#include "Veltrane/Utils/Category/StringExtensionMedia.h"
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/graphics/KeyframeAnimation.h"

#include <algorithm>

using namespace ZQAVItemArchiveKeys;

const QString ZQAVPhotoLayerItem::kGifAnimationKey = QStringLiteral("gifAnimation");

std::shared_ptr<ZQAVPhotoLayerItem> ZQAVPhotoLayerItem::create(const QUrl& url, const media::Time& atTime) {
    return makeItem<ZQAVPhotoLayerItem>([&](ZQAVPhotoLayerItem& item) {
        item.initWithAssetURLAtTime(url, atTime);
        QImage picture = ZQAVCommonUtil::createCGimageFromFistFile(item.filePath());
        if (picture.isNull()) picture = ZQAVCommonUtil::createCGImageFromFile(item.filePath());
        item.setImageRef(picture);
        item.placeNewItem();
    });
}

std::shared_ptr<ZQAVPhotoLayerItem> ZQAVPhotoLayerItem::createWithImageName(const QString& imageName,
                                                                            const media::Time& atTime) {
    return makeItem<ZQAVPhotoLayerItem>([&](ZQAVPhotoLayerItem& item) {
        item.initWithAsset(nullptr, atTime);
        item.setImageName(imageName);
        item.setImageRef(ZQAVOverlayerHelper::imageNamed(imageName));
        item.placeNewItem();
    });
}

std::shared_ptr<ZQAVPhotoLayerItem> ZQAVPhotoLayerItem::create(const QUrl& url,
                                                               const media::TimeRange& timeRange,
                                                               const media::Time& atTime) {
    return makeItem<ZQAVPhotoLayerItem>(
        [&](ZQAVPhotoLayerItem& item) { item.initWithAssetURLTimeRange(url, timeRange, atTime); });
}

std::shared_ptr<ZQAVPhotoLayerItem> ZQAVPhotoLayerItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVPhotoLayerItem>([&](ZQAVPhotoLayerItem& item) { item.initWithCoder(coder); });
}

QString ZQAVPhotoLayerItem::filePath() const {
    const QUrl url = assetUrl();
    // A URL that is not a local file gives an empty path, which setupGIF() takes as nothing to
    // animate.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QRectF ZQAVPhotoLayerItem::initialFrame(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    // Written as a negated test so that zero, negative and NaN sides all take the fixed frame and
    // never reach the division.
    if (!(w > 0 && h > 0)) return QRectF(12, 12, 180, 100);
    // One scale for both sides keeps the aspect: 1920 x 1080 becomes 280 x 157.5. Small pictures
    // are enlarged, so 140 x 70 gets scale 2 and becomes 280 x 140.
    const double s = 280.0 / std::max(w, h);
    return QRectF(12, 12, w * s, h * s);
}

void ZQAVPhotoLayerItem::placeNewItem() {
    setTimeRange(media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()));
    const QImage picture = imageRef();
    // A default QSizeF is (-1, -1), so a missing picture ends in the fixed frame of
    // initialFrame().
    setFrame(initialFrame(picture.isNull() ? QSizeF() : QSizeF(picture.size())));
}

QString ZQAVPhotoLayerItem::imageName() const {
    return load(imageName_);
}
void ZQAVPhotoLayerItem::setImageName(const QString& name) {
    store(imageName_, name);
}
QString ZQAVPhotoLayerItem::maskImageName() const {
    return load(maskImageName_);
}
void ZQAVPhotoLayerItem::setMaskImageName(const QString& name) {
    store(maskImageName_, name);
    // Without a content layer the name is only stored.
    if (auto layer = contentLayer()) layer->setMaskImageName(name);
}
QImage ZQAVPhotoLayerItem::imageRef() const {
    return load(imageRef_);
}
void ZQAVPhotoLayerItem::setImageRef(const QImage& image) {
    store(imageRef_, image);
}

void ZQAVPhotoLayerItem::setupGIF() {
    const QString path = filePath();
    auto layer = contentLayer();
    // The content layer has to exist before this is called; otherwise nothing is added and nothing
    // is remembered for later.
    if (!layer || path.isEmpty() || !StringExtension::isAnimatedImage(path)) return;
    if (auto frames = ZQAVAnimatedImageUtil::frameAnimationFromFilePath(path))
        layer->addAnimation(frames, kGifAnimationKey);
}

std::shared_ptr<ZQAVBaseItem> ZQAVPhotoLayerItem::copy() const {
    // This overload loads no picture and does not call placeNewItem(), so the picture and frame
    // have to be set below.
    auto item = create(assetUrl(), timeRange(), startTime());
    const QString name = imageName();
    // The test is for a null name, not an empty one: an empty but non-null name still goes to the
    // named-image lookup.
    if (name.isNull()) {
        item->setImageRef(ZQAVCommonUtil::createCGImageFromFile(filePath()));
    } else {
        item->setImageName(name);
        item->setImageRef(ZQAVOverlayerHelper::imageNamed(name));
    }
    item->setFrame(frame());
    item->setMaskImageName(maskImageName());
    item->setAnimationType(animationType());
    return item;
}

void ZQAVPhotoLayerItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseStackItem::encode(coder);
    writeString(coder, imageName(), "imageName");
    writeString(coder, maskImageName(), "maskImageName");
}

void ZQAVPhotoLayerItem::initWithCoder(core::KeyedUnarchiver& coder) {
    // The base goes first because filePath() below needs the asset URL.
    ZQAVBaseStackItem::initWithCoder(coder);
    const QString name = readString(coder, "imageName");
    const QString mask = readString(coder, "maskImageName");
    const QImage picture = name.isNull() ? ZQAVCommonUtil::createCGImageFromFile(filePath())
                                         : ZQAVOverlayerHelper::imageNamed(name);
    // The picture is loaded before the lock is taken, so file reading does not hold up other users
    // of the fields, and the three values then change together. Writing maskImageName_ directly
    // also leaves the content layer alone, unlike setMaskImageName().
    std::lock_guard lock(fieldsMutex_);
    imageName_ = name;
    maskImageName_ = mask;
    imageRef_ = picture;
}
