/*
 * Keeps an audio clip's speed, volume, fades and descriptive fields, and tells the builder about
 * edits that affect playback. Speed is checked on every way in, which lets duration() divide by
 * it. Notices for speed, fades and time range go out before the new value is stored, so the
 * builder can still read the old one; volume is stored first. Decoding writes most fields directly
 * under the lock, and copy() makes a new clip from the URL and then applies the settings through
 * the setters.
 */
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "Veltrane/Utils/ZQAVTimeArchive.h"

#include <cmath>

using namespace ZQAVItemArchiveKeys;

namespace {

// Zero would make duration() divide by zero, and an infinite speed would give a length of 0. NaN
// is refused too.
bool acceptableSpeed(double speed) {
    return std::isfinite(speed) && speed > 0;
}

}  // namespace

std::shared_ptr<ZQAVAudioItem> ZQAVAudioItem::create(const QUrl& url, const media::Time& atTime) {
    return makeItem<ZQAVAudioItem>([&](ZQAVAudioItem& item) { item.initWithAssetURLAtTime(url, atTime); });
}

std::shared_ptr<ZQAVAudioItem> ZQAVAudioItem::create(const QUrl& url, const media::TimeRange& timeRange,
                                                     const media::Time& atTime) {
    return makeItem<ZQAVAudioItem>(
        [&](ZQAVAudioItem& item) { item.initWithAssetURLTimeRange(url, timeRange, atTime); });
}

std::shared_ptr<ZQAVAudioItem> ZQAVAudioItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVAudioItem>([&](ZQAVAudioItem& item) { item.initWithCoder(coder); });
}

// The base sets up asset, range and start; then the sound settings return to full volume at normal
// speed without fades.
void ZQAVAudioItem::initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                              const media::Time& atTime) {
    ZQAVBaseItem::initWithAssetURLTimeRange(url, timeRange, atTime);
    std::lock_guard lock(fieldsMutex_);
    speed_ = 1.0;
    volume_ = 1.0;
    fadeIn_ = fadeOut_ = 0.0;
}

double ZQAVAudioItem::speed() const {
    return load(speed_);
}

// Changes the speed without a notice, for callers such as copy() that are not editing a clip on
// the timeline. A refused speed leaves the old one in place.
bool ZQAVAudioItem::setSpeed(double speed) {
    if (!acceptableSpeed(speed)) {
        ZQAVEditLog::EditLogW(QStringLiteral("audio clip: speed %1 refused").arg(speed));
        return false;
    }
    store(speed_, speed);
    return true;
}

// The check comes before the notice, so the builder does not hear of a speed that is then refused.
bool ZQAVAudioItem::updateSpeed(double speed) {
    if (!acceptableSpeed(speed)) {
        ZQAVEditLog::EditLogW(QStringLiteral("audio clip: speed %1 refused").arg(speed));
        return false;
    }
    if (auto* notices = builder()) notices->timelineItemChangedSpeed(self(), speed);
    store(speed_, speed);
    return true;
}

double ZQAVAudioItem::volume() const {
    return load(volume_);
}

// Unlike the speed and fade setters this stores first, so volume() already answers the new value
// during the notice.
void ZQAVAudioItem::setVolume(double volume) {
    store(volume_, volume);
    if (auto* notices = builder()) notices->timelineItemChangedVolume(self(), volume);
}

double ZQAVAudioItem::fadeIn() const {
    return load(fadeIn_);
}
double ZQAVAudioItem::fadeOut() const {
    return load(fadeOut_);
}

// The limit is the end of the range, not its length, and the comparison is strict: for a range
// from 5 s to 15 s, fades of 4 s and 10 s are announced (14 < 15), while 5 s and 10 s are not.
bool ZQAVAudioItem::fadeNoticeDue(double otherFade, double newFade) const {
    return otherFade + newFade < timeRange().end().seconds();
}

// The fade is stored even when the notice is withheld, so the builder may not have been told of
// the value fadeIn() answers.
void ZQAVAudioItem::setFadeIn(double seconds) {
    if (fadeNoticeDue(fadeOut(), seconds))
        if (auto* notices = builder()) notices->timelineItemChangedFadeInTime(self(), seconds);
    store(fadeIn_, seconds);
}

// Tested against the current fade-in, so the order in which the two fades are set can decide which
// of them is announced.
void ZQAVAudioItem::setFadeOut(double seconds) {
    if (fadeNoticeDue(fadeIn(), seconds))
        if (auto* notices = builder()) notices->timelineItemChangedFadeOutTime(self(), seconds);
    store(fadeOut_, seconds);
}

QString ZQAVAudioItem::fileName() const {
    return load(fileName_);
}
void ZQAVAudioItem::setFileName(const QString& name) {
    store(fileName_, name);
}
bool ZQAVAudioItem::rec() const {
    return load(rec_);
}
void ZQAVAudioItem::setRec(bool value) {
    store(rec_, value);
}
media::TimeRange ZQAVAudioItem::backgraundTimeRange() const {
    return load(backgraundTimeRange_);
}
void ZQAVAudioItem::setBackgraundTimeRange(const media::TimeRange& range) {
    store(backgraundTimeRange_, range);
}

// The builder has to be told before setTimeRange, while timeRange() still answers the old range.
void ZQAVAudioItem::updateTimeRange(const media::TimeRange& timeRange) {
    if (auto* notices = builder()) notices->timelineItemChangedTimeRange(self(), timeRange);
    setTimeRange(timeRange);
}

// Covers the whole source, not timeRange(): a 10 s file lasts 5 s at speed 2 and 20 s at speed
// 0.5. Without an asset the length is zero.
media::Time ZQAVAudioItem::duration() const {
    const auto source = asset();
    if (!source) return media::Time::zero();
    return source->duration().multiplyByFloat64(1.0 / speed());
}

// The initializer resets speed, volume and fades, so they are set after create(). setSpeed is used
// rather than updateSpeed because a copy is no speed edit to announce.
std::shared_ptr<ZQAVBaseItem> ZQAVAudioItem::copy() const {
    auto clip = create(assetUrl(), timeRange(), startTime());
    clip->setVolume(volume());
    clip->setFadeIn(fadeIn());
    clip->setFadeOut(fadeOut());
    clip->setSpeed(speed());
    clip->setFileName(fileName());
    clip->setBackgraundTimeRange(backgraundTimeRange());
    clip->setRec(rec());
    return clip;
}

void ZQAVAudioItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseItem::encode(coder);
    writeDouble(coder, speed(), "speed");
    writeDouble(coder, volume(), "volume");
    writeDouble(coder, fadeIn(), "fadeIn");
    writeDouble(coder, fadeOut(), "fadeOut");
    writeString(coder, fileName(), "fileName");
    writeBool(coder, rec(), "rec");
    // Written whether or not the range is valid, unlike the original range of ZQAVVideoItem.
    coder.encodeObject(QVariant::fromValue(ZQAVTimeArchive::toArchive(backgraundTimeRange())),
                       key("backgraundTimeRange"));
}

// An unusable speed is replaced before anything is stored, which keeps the rule that duration()
// relies on.
void ZQAVAudioItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseItem::initWithCoder(coder);
    double speed = readFloat(coder, "speed");
    if (!acceptableSpeed(speed)) {
        // A clip at speed 0 would have an infinite length; the file predates the key or is damaged.
        ZQAVEditLog::EditLogW(QStringLiteral("audio clip archive: speed %1 read as 1.0").arg(speed));
        speed = 1.0;
    }
    const double volume = readFloat(coder, "volume");
    const double fadeIn = readFloat(coder, "fadeIn");
    const double fadeOut = readFloat(coder, "fadeOut");
    const QString fileName = readString(coder, "fileName");
    const bool rec = readBool(coder, "rec");
    const auto background = readValue<core::ArchivedTimeRange>(coder, "backgraundTimeRange");
    {
        // Direct assignment sends no notices while a clip is being restored. The braces release
        // the lock before the background range is set through its own setter.
        std::lock_guard lock(fieldsMutex_);
        speed_ = speed;
        volume_ = volume;
        fadeIn_ = fadeIn;
        fadeOut_ = fadeOut;
        fileName_ = fileName;
        rec_ = rec;
    }
    // Without the key the range keeps the value it had.
    if (background) setBackgraundTimeRange(ZQAVTimeArchive::fromArchive(*background));
}
