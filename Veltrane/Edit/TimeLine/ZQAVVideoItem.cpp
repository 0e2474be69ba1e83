/*
 * Implements the video clip: opening its source, holding speed, volume, fades and time range, and
 * producing its pictures. Several setters also tell the builder, when one is attached; some send
 * the notice before the store and others after it, which decides whether the builder reads the old
 * or the new value. Pictures come from a thumbnail generator tied to the opened asset, so the two
 * are replaced together. pictureMutex_ serialises the size and thumbnail work, while fieldsMutex_
 * covers short field updates.
 */
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <cmath>

namespace {

// Refuses zero, negative, infinite and NaN values; duration() divides by the speed.
bool acceptableSpeed(double speed) {
    return std::isfinite(speed) && speed > 0;
}

// The argument counts ticks of kDefaultTimescale, not seconds.
media::Time seconds600(int64_t value) {
    return media::Time::make(value, media::kDefaultTimescale);
}

}  // namespace

std::shared_ptr<ZQAVVideoItem> ZQAVVideoItem::create(const QUrl& url, const media::Time& atTime) {
    return makeItem<ZQAVVideoItem>([&](ZQAVVideoItem& item) { item.initWithAssetURLAtTime(url, atTime); });
}

std::shared_ptr<ZQAVVideoItem> ZQAVVideoItem::create(const QUrl& url, const media::TimeRange& timeRange,
                                                     const media::Time& atTime) {
    return makeItem<ZQAVVideoItem>(
        [&](ZQAVVideoItem& item) { item.initWithAssetURLTimeRange(url, timeRange, atTime); });
}

std::shared_ptr<ZQAVVideoItem> ZQAVVideoItem::create(const std::shared_ptr<const media::Asset>& asset,
                                                     const media::Time& atTime) {
    if (!asset) return nullptr;
    // Only the URL and duration of the given asset are used; the new clip goes through the URL
    // initialiser rather than taking over this object.
    return create(asset->url(), media::TimeRange::make(media::Time::zero(), asset->duration()), atTime);
}

std::shared_ptr<ZQAVVideoItem> ZQAVVideoItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVVideoItem>([&](ZQAVVideoItem& item) { item.initWithCoder(coder); });
}

ZQAVVideoItem::~ZQAVVideoItem() = default;

bool ZQAVVideoItem::containsAudio(const std::shared_ptr<const media::Asset>& asset) {
    return asset && !asset->tracksWithMediaType(media::MediaType::Audio).isEmpty();
}

void ZQAVVideoItem::initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                              const media::Time& atTime) {
    // Must run first, as asset() below reads what the base set up. The thumbnail generator is then
    // built before the lock is taken, and the fields are written directly instead of through the
    // setters, so no volume or fade notice goes out from here.
    ZQAVMainItem::initWithAssetURLTimeRange(url, timeRange, atTime);
    const auto source = asset();
    auto thumb = source ? ZQAssetThumb::create(source) : nullptr;
    std::lock_guard lock(fieldsMutex_);
    speed_ = 1.0;
    volume_ = 1.0;
    fadeIn_ = fadeOut_ = 0.0;
    containAudio_ = containsAudio(source);
    assetThumb_ = std::move(thumb);
}

double ZQAVVideoItem::speed() const {
    return load(speed_);
}

bool ZQAVVideoItem::setSpeed(double speed) {
    if (!acceptableSpeed(speed)) {
        ZQAVEditLog::EditLogW(QStringLiteral("video clip: speed %1 refused").arg(speed));
        return false;
    }
    store(speed_, speed);
    return true;
}

bool ZQAVVideoItem::updateSpeed(double speed) {
    if (!acceptableSpeed(speed)) {
        ZQAVEditLog::EditLogW(QStringLiteral("video clip: speed %1 refused").arg(speed));
        return false;
    }
    // Sent before the store, so a builder that reads speed() while handling this still gets the
    // old value. setSpeed changes the same field without any notice.
    if (auto* notices = builder()) notices->timelineItemChangedSpeed(self(), speed);
    store(speed_, speed);
    return true;
}

bool ZQAVVideoItem::containAudio() const {
    return load(containAudio_);
}
void ZQAVVideoItem::setContainAudio(bool v) {
    store(containAudio_, v);
}
bool ZQAVVideoItem::isSeparatedAudio() const {
    return load(isSeparatedAudio_);
}
void ZQAVVideoItem::setIsSeparatedAudio(bool v) {
    store(isSeparatedAudio_, v);
}
bool ZQAVVideoItem::muted() const {
    return load(muted_);
}

// Works through the volume: muting sets 0 and unmuting sets 1.0, not the level from before, and
// setVolume passes it on to the builder.
void ZQAVVideoItem::setMuted(bool muted) {
    store(muted_, muted);
    setVolume(muted ? 0.0 : 1.0);
}

bool ZQAVVideoItem::convertAudio() const {
    return load(convertAudio_);
}
void ZQAVVideoItem::setConvertAudio(bool v) {
    store(convertAudio_, v);
    ZQAVEditLog::EditLogI(QStringLiteral("convertAudio"));
}
bool ZQAVVideoItem::isReverse() const {
    return load(isReverse_);
}
void ZQAVVideoItem::setIsReverse(bool v) {
    store(isReverse_, v);
}
QUrl ZQAVVideoItem::reverseAssetUrl() const {
    return load(reverseAssetUrl_);
}
void ZQAVVideoItem::setReverseAssetUrl(const QUrl& v) {
    store(reverseAssetUrl_, v);
}
QUrl ZQAVVideoItem::originalAssetUrl() const {
    return load(originalAssetUrl_);
}
void ZQAVVideoItem::setOriginalAssetUrl(const QUrl& v) {
    store(originalAssetUrl_, v);
}
media::TimeRange ZQAVVideoItem::originalTimeRange() const {
    return load(originalTimeRange_);
}
void ZQAVVideoItem::setOriginalTimeRange(const media::TimeRange& v) {
    store(originalTimeRange_, v);
}
double ZQAVVideoItem::volume() const {
    return load(volume_);
}

void ZQAVVideoItem::setVolume(double volume) {
    store(volume_, volume);
    if (auto* notices = builder()) notices->timelineItemChangedVolume(self(), volume);
}

double ZQAVVideoItem::fadeIn() const {
    return load(fadeIn_);
}
double ZQAVVideoItem::fadeOut() const {
    return load(fadeOut_);
}

// Both fades together must end before the end of the range (its start plus its duration), in seconds.
bool ZQAVVideoItem::fadeNoticeDue(double otherFade, double newFade) const {
    // The comparison is strict: with a range from 2 s lasting 3 s the end is 5, so fades of 2 and
    // 2.5 are due a notice while 2 and 3 are not.
    return otherFade + newFade < timeRange().end().seconds();
}

// The fade is stored even when the notice is withheld; the test only decides whether the builder
// hears of it.
void ZQAVVideoItem::setFadeIn(double seconds) {
    if (fadeNoticeDue(fadeOut(), seconds))
        if (auto* notices = builder()) notices->timelineItemChangedFadeInTime(self(), seconds);
    store(fadeIn_, seconds);
}

void ZQAVVideoItem::setFadeOut(double seconds) {
    if (fadeNoticeDue(fadeIn(), seconds))
        if (auto* notices = builder()) notices->timelineItemChangedFadeOutTime(self(), seconds);
    store(fadeOut_, seconds);
}

std::shared_ptr<ZQAssetThumb> ZQAVVideoItem::assetThumb() const {
    return load(assetThumb_);
}
void ZQAVVideoItem::setAssetThumb(std::shared_ptr<ZQAssetThumb> thumb) {
    store(assetThumb_, std::move(thumb));
}
QImage ZQAVVideoItem::thumbImageRef() const {
    return load(thumbImageRef_);
}

std::shared_ptr<ZQAVAudioItem> ZQAVVideoItem::separateAudio() {
    // Set before the builder is asked, and it stays set when there is no builder and the result is
    // null.
    setIsSeparatedAudio(true);
    auto* notices = builder();
    return notices ? notices->separateAudioWithItem(std::static_pointer_cast<ZQAVVideoItem>(self()))
                   : nullptr;
}

void ZQAVVideoItem::updateAssetUrl(const QUrl& url, const media::Time& atTime) {
    // Everything is derived from the opened asset first, because it is moved away below. If
    // opening fails, the clip gets a zero length, no generator and no sound.
    auto opened = openAsset(url);
    const media::Time length = opened ? opened->duration() : media::Time::zero();
    auto thumb = opened ? ZQAssetThumb::create(opened) : nullptr;
    const bool sound = containsAudio(opened);
    setAssetUrl(url);
    setAsset(std::move(opened));
    store(ownDuration_, length);
    setStartTime(atTime);
    {
        std::lock_guard lock(fieldsMutex_);
        containAudio_ = sound;
        assetThumb_ = std::move(thumb);
    }
    // This comes last because the override takes the first thumbnail from assetThumb_, which must
    // already belong to the new source.
    setTimeRange(media::TimeRange::make(media::Time::zero(), length));
}

void ZQAVVideoItem::setTimeRange(const media::TimeRange& timeRange) {
    ZQAVMainItem::setTimeRange(timeRange);
    QImage first;
    if (const auto thumb = assetThumb()) {
        first = thumb->getGeneratorThumbAtTime(timeRange.start);
        // A second try 600 ticks later, for a start that yields no picture. If that fails too, or
        // there is no generator, an empty image replaces the old thumbnail.
        if (first.isNull()) first = thumb->getGeneratorThumbAtTime(timeRange.start + seconds600(600));
    }
    setFirstThumbImage(first);
}

void ZQAVVideoItem::updateTimeRange(const media::TimeRange& timeRange) {
    if (auto* notices = builder()) notices->timelineItemChangedTimeRange(self(), timeRange);
    setTimeRange(timeRange);
}

media::Time ZQAVVideoItem::duration() const {
    const auto source = asset();
    if (!source) return media::Time::zero();
    // The whole source at the current speed, regardless of the trimmed range: 10 s at speed 2
    // gives 5 s, at 0.5 it gives 20 s.
    return source->duration().multiplyByFloat64(1.0 / speed());
}

void ZQAVVideoItem::setDuration(const media::Time& duration) {
    store(ownDuration_, duration);
}
media::Time ZQAVVideoItem::ownDuration() const {
    return load(ownDuration_);
}

// Both callers hold pictureMutex_ around this decode.
QImage ZQAVVideoItem::fullFrameAtStart() {
    const auto thumb = assetThumb();
    if (!thumb) return {};
    QImage frame = thumb->getGeneratorCGImageAtTime(media::Time::zero());
    if (frame.isNull()) frame = thumb->getGeneratorCGImageAtTime(seconds600(300));
    return frame;
}

QSizeF ZQAVVideoItem::videoDefaultSize() {
    std::lock_guard picture(pictureMutex_);
    // A zero width means the size is still unknown. A failed decode leaves it so, and the next
    // call tries again.
    if (defaultSize().width() == 0) {
        const QImage frame = fullFrameAtStart();
        if (!frame.isNull()) setDefaultSize(QSizeF(frame.size()));
    }
    return defaultSize();
}

QImage ZQAVVideoItem::thumbImageRefwithSize(const QSizeF& size) {
    std::lock_guard picture(pictureMutex_);
    QImage fullFrame;  // decoded at most once per call
    if (defaultSize().width() == 0) {
        fullFrame = fullFrameAtStart();
        // Kept at full size so that a request matching the natural size can be answered below
        // without scaling.
        store(thumbImageRef_, fullFrame);
        if (!fullFrame.isNull()) setDefaultSize(QSizeF(fullFrame.size()));
    }
    const QSizeF source = defaultSize();
    const double W = source.width(), H = source.height(), w = size.width(), h = size.height();
    double s = 1.0;
    // Compares aspect ratios to fit the source inside the target. For a 1920x1080 source, a
    // 1920x540 target is wider, so s = 540/1080 = 0.5; a 960x960 target is narrower, so s =
    // 960/1920 = 0.5. Both give 960x540. With a zero target height the width decides.
    if (h > 0 && H > 0 && w / h > W / H)
        s = h / H;
    else if (W > 0)
        s = w / W;
    const double fittedWidth = std::floor(W * s), fittedHeight = std::floor(H * s);

    // The scaled picture is trimmed to multiples of 4, so its size alone may not match the fitted one:
    // the target it was made for is remembered too, and a same-size call only copies it.
    const QImage kept = thumbImageRef();
    if (!kept.isNull() &&
        (kept.height() == fittedHeight || kept.width() == fittedWidth || load(thumbFittedFor_) == size))
        return kept;

    const QImage frame = fullFrame.isNull() ? fullFrameAtStart() : fullFrame;
    const QImage fitted = frame.isNull() ? QImage() : ZQAVCommonUtil::scaleCGImageFromCGImageScale(frame, s);
    {
        // Picture and target change under one lock, so that they stay a matching pair.
        std::lock_guard lock(fieldsMutex_);
        thumbImageRef_ = fitted;
        thumbFittedFor_ = size;
    }
    return fitted;
}

void ZQAVVideoItem::releaseThumbImageRef() {
    // Same lock order as in thumbImageRefwithSize; reversing it in one place could deadlock the
    // two.
    std::lock_guard picture(pictureMutex_);
    std::lock_guard lock(fieldsMutex_);
    thumbImageRef_ = QImage();
    thumbFittedFor_ = QSizeF();
}

std::shared_ptr<ZQAVBaseItem> ZQAVVideoItem::frozenCopy() const {
    auto frozen = copyFields<ZQAVVideoItem>();
    frozen->detachFrozenCopy();
    return frozen;
}

std::shared_ptr<ZQAVBaseItem> ZQAVVideoItem::copy() const {
    // create starts the clip with speed 1, volume 1 and no fades, so the source's values have to
    // be applied after it.
    auto clip = create(assetUrl(), timeRange(), startTime());
    clip->setSpeed(speed());
    clip->setBrightness(brightness());
    clip->setContrast(contrast());
    clip->setSaturation(saturation());
    clip->setHue(hue());
    clip->setTrackID(trackID());
    // Must precede setVolume, since setMuted overwrites the volume: for an unmuted clip at 0.4 it
    // sets 1.0, and setVolume then restores 0.4. In the other order the copy would end at 1.0.
    clip->setMuted(muted());
    clip->setVolume(volume());
    clip->setFadeIn(fadeIn());
    clip->setFadeOut(fadeOut());
    clip->setIsSeparatedAudio(isSeparatedAudio());
    clip->setDefaultSize(defaultSize());
    clip->setDefaultRadians(defaultRadians());
    clip->setRadians(radians());
    clip->setCropFrame(cropFrame());
    clip->setKeepAspectRatio(keepAspectRatio());
    clip->setTransitionType(transitionType());
    clip->setOriginalAssetUrl(originalAssetUrl());
    clip->setIsReverse(isReverse());
    clip->setReverseAssetUrl(reverseAssetUrl());
    carryAdjustmentsTo(*clip);
    clip->setTransitionDuration(transitionDuration());
    clip->setFilterType(filterType());
    // A split half must look like the clip it came from.
    carryPictureFieldsTo(*clip);
    return clip;
}
