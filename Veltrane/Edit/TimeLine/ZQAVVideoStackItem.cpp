/*
 * Builds a picture-in-picture clip from a URL or an archive, keeps its sound settings and passes
 * changes on to the builder and the content layer. A new clip takes its asset from the base
 * initializer, resets its settings, then makes a first picture whose proportions decide the
 * window. Later changes go through the setters, which store under the field lock and, for speed,
 * volume and fades, notify a builder if there is one. Decoding assigns the fields directly
 * instead, so restoring a clip sends no notices for them. copy() runs the whole initializer again,
 * while frozenCopy() duplicates the fields.
 */
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <algorithm>
#include <cmath>

using namespace ZQAVItemArchiveKeys;

namespace {

// A null asset counts as having no sound.
bool hasAudio(const std::shared_ptr<const media::Asset>& asset) {
    return asset && !asset->tracksWithMediaType(media::MediaType::Audio).isEmpty();
}

}  // namespace

std::shared_ptr<ZQAVVideoStackItem> ZQAVVideoStackItem::create(const QUrl& url,
                                                               const media::TimeRange& timeRange,
                                                               const media::Time& atTime) {
    return makeItem<ZQAVVideoStackItem>(
        [&](ZQAVVideoStackItem& item) { item.initWithAssetURLTimeRange(url, timeRange, atTime); });
}

std::shared_ptr<ZQAVVideoStackItem> ZQAVVideoStackItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVVideoStackItem>([&](ZQAVVideoStackItem& item) { item.initWithCoder(coder); });
}

ZQAVVideoStackItem::~ZQAVVideoStackItem() = default;

// One factor scales both sides, so the proportions survive: 1920 x 1080 gives s = 0.1458 and a
// window of 280 x 157.5, and 1080 x 1920 gives 157.5 x 280. Smaller pictures are enlarged the same
// way. The negated test also sends NaN sides to the fixed window, which keeps the division away
// from zero.
QRectF ZQAVVideoStackItem::initialFrame(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    if (!(w > 0 && h > 0)) return QRectF(12, 12, 180, 100);
    const double s = 280.0 / std::max(w, h);
    return QRectF(12, 12, w * s, h * s);
}

// The base initializer has to run first, because the sound flag, the thumbnail generator and the
// first picture all depend on asset().
void ZQAVVideoStackItem::initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                                   const media::Time& atTime) {
    ZQAVBaseStackItem::initWithAssetURLTimeRange(url, timeRange, atTime);
    const auto source = asset();
    auto thumb = source ? ZQAssetThumb::create(source) : nullptr;
    {
        // The lock covers only these assignments; making the first picture, which is slower,
        // happens after it is released.
        std::lock_guard lock(fieldsMutex_);
        speed_ = 1.0;
        volume_ = 1.0;
        fadeIn_ = 0;
        fadeOut_ = 0;
        containAudio_ = hasAudio(source);
        assetThumb_ = std::move(thumb);
    }
    const QImage first = firstThumbImage();
    // A default QSizeF has sides of -1, so a clip without a picture gets the fixed 180 x 100
    // window.
    setFrame(initialFrame(first.isNull() ? QSizeF() : QSizeF(first.size())));
}

// The layer receives the argument and not the stored value: for 0 s the item holds 0.05 s while
// the layer begins at 0.
void ZQAVVideoStackItem::setStartTime(const media::Time& startTime) {
    ZQAVBaseStackItem::setStartTime(startTime);
    if (auto layer = contentLayer()) layer->setBeginTime(startTime.seconds());
}

double ZQAVVideoStackItem::speed() const {
    return load(speed_);
}
// Storing before the notice would make speed() answer the new value while the builder still needs
// the old one.
void ZQAVVideoStackItem::setSpeed(double speed) {
    if (auto* notices = builder()) notices->timelineItemChangedSpeed(self(), speed);
    store(speed_, speed);
}

double ZQAVVideoStackItem::volume() const {
    return load(volume_);
}
// The value is stored first, so a builder that calls volume() during the notice gets the new one.
// The muted flag is left as it is, so a muted clip given volume 0.5 still answers true from
// muted().
void ZQAVVideoStackItem::setVolume(double volume) {
    store(volume_, volume);
    if (auto* notices = builder()) notices->timelineItemChangedVolume(self(), volume);
}

double ZQAVVideoStackItem::fadeIn() const {
    return load(fadeIn_);
}
// The notice goes out for every value; the fades are not compared with the clip's range as
// ZQAVAudioItem does.
void ZQAVVideoStackItem::setFadeIn(double seconds) {
    if (auto* notices = builder()) notices->timelineItemChangedFadeInTime(self(), seconds);
    store(fadeIn_, seconds);
}

double ZQAVVideoStackItem::fadeOut() const {
    return load(fadeOut_);
}
void ZQAVVideoStackItem::setFadeOut(double seconds) {
    if (auto* notices = builder()) notices->timelineItemChangedFadeOutTime(self(), seconds);
    store(fadeOut_, seconds);
}

bool ZQAVVideoStackItem::muted() const {
    return load(muted_);
}
// The earlier volume is not remembered: a clip at 0.3 that is muted and unmuted ends at 1.0. The
// builder hears of the change only as a volume notice.
void ZQAVVideoStackItem::setMuted(bool muted) {
    store(muted_, muted);
    setVolume(muted ? 0.0 : 1.0);
}

bool ZQAVVideoStackItem::separateAudio() const {
    return load(separateAudio_);
}
void ZQAVVideoStackItem::setSeparateAudio(bool value) {
    store(separateAudio_, value);
}
bool ZQAVVideoStackItem::containAudio() const {
    return load(containAudio_);
}
void ZQAVVideoStackItem::setContainAudio(bool value) {
    store(containAudio_, value);
}

QString ZQAVVideoStackItem::maskImageName() const {
    return load(maskImageName_);
}
// Without a content layer only the name is kept.
void ZQAVVideoStackItem::setMaskImageName(const QString& name) {
    store(maskImageName_, name);
    if (auto layer = contentLayer()) layer->setMaskImageName(name);
}

std::shared_ptr<ZQAssetThumb> ZQAVVideoStackItem::assetThumb() const {
    return load(assetThumb_);
}
void ZQAVVideoStackItem::setAssetThumb(std::shared_ptr<ZQAssetThumb> thumb) {
    store(assetThumb_, std::move(thumb));
}
void ZQAVVideoStackItem::setFirstThumbImage(const QImage& image) {
    store(firstThumbImage_, image);
}

// Answers the kept picture if there is one, otherwise makes it with a generator of its own,
// leaving assetThumb_ alone. A failed attempt stores a null image, which the first line does not
// accept, so the next call tries again.
QImage ZQAVVideoStackItem::firstThumbImage() {
    if (QImage kept = load(firstThumbImage_); !kept.isNull()) return kept;
    const auto source = asset();
    if (!source) return {};
    auto thumb = ZQAssetThumb::create(source);
    QImage image = thumb->getGeneratorThumbAtTime(media::Time::zero());
    // 600 units at 600 per second is 1 s, a second chance for sources that give no frame at 0 s.
    if (image.isNull()) image = thumb->getGeneratorThumbAtTime(media::Time::make(600, 600));
    store(firstThumbImage_, image);
    return image;
}

std::shared_ptr<ZQAVBaseItem> ZQAVVideoStackItem::frozenCopy() const {
    // Shares the content layer: the frames the export's compositor pushes go to the layer it lays over.
    return copyFields<ZQAVVideoStackItem>();
}

// create() runs the initializer, which sizes the window from the first picture and resets volume
// and fades, so the setters have to follow it.
std::shared_ptr<ZQAVBaseItem> ZQAVVideoStackItem::copy() const {
    auto item = create(assetUrl(), timeRange(), startTime());
    item->setFrame(frame());
    // Muting sets the volume, so the volume comes after it.
    item->setMuted(muted());
    // With volume 0.4 and muted false, setMuted has just put 1.0 and this line restores 0.4.
    item->setVolume(volume());
    item->setFadeIn(fadeIn());
    item->setFadeOut(fadeOut());
    item->setMaskImageName(maskImageName());
    return item;
}

// Neither the first picture nor the thumbnail generator is written; both can be made again from
// the asset.
void ZQAVVideoStackItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseStackItem::encode(coder);
    writeDouble(coder, speed(), "speed");
    writeDouble(coder, volume(), "volume");
    writeDouble(coder, fadeIn(), "fadeIn");
    writeDouble(coder, fadeOut(), "fadeOut");
    writeBool(coder, muted(), "muted");
    writeBool(coder, separateAudio(), "separateAudio");
    writeBool(coder, containAudio(), "containAudio");
    writeString(coder, maskImageName(), "maskImageName");
}

// Decodes into locals, then assigns under one lock. No first picture is made here;
// firstThumbImage() makes it when first asked.
void ZQAVVideoStackItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseStackItem::initWithCoder(coder);
    double speed = readFloat(coder, "speed");
    if (!(std::isfinite(speed) && speed > 0)) {
        // A clip at speed 0 would last for ever; the archive predates the key or is damaged.
        ZQAVEditLog::EditLogW(QStringLiteral("picture-in-picture archive: speed %1 read as 1.0").arg(speed));
        speed = 1.0;
    }
    const double volume = readFloat(coder, "volume");
    const double fadeIn = readFloat(coder, "fadeIn");
    const double fadeOut = readFloat(coder, "fadeOut");
    const bool muted = readBool(coder, "muted");
    const bool separate = readBool(coder, "separateAudio");
    const bool sound = readBool(coder, "containAudio");
    const QString mask = readString(coder, "maskImageName");
    const auto source = asset();
    auto thumb = source ? ZQAssetThumb::create(source) : nullptr;
    // setMuted and setVolume are bypassed, so the archived volume is kept even when it differs
    // from the 0 or 1 that muting would set.
    std::lock_guard lock(fieldsMutex_);
    speed_ = speed;
    volume_ = volume;
    fadeIn_ = fadeIn;
    fadeOut_ = fadeOut;
    muted_ = muted;
    separateAudio_ = separate;
    containAudio_ = sound;
    maskImageName_ = mask;
    assetThumb_ = std::move(thumb);
}
