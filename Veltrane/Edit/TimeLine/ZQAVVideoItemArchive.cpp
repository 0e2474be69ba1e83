// The keyed-archive form of ZQAVVideoItem.
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "Veltrane/Utils/ZQAVTimeArchive.h"

#include <cmath>

using namespace ZQAVItemArchiveKeys;

// Superclass keys go first, as initWithCoder reads them first. A key renamed here has to be
// renamed there too, or the value is not found when the clip is read back.
void ZQAVVideoItem::encode(core::KeyedArchiver& coder) const {
    ZQAVMainItem::encode(coder);
    writeBool(coder, muted(), "muted");
    writeDouble(coder, speed(), "speed");
    writeDouble(coder, volume(), "volume");
    writeBool(coder, isSeparatedAudio(), "isSeparatedAudio");
    writeBool(coder, containAudio(), "containAudio");
    writeDouble(coder, fadeIn(), "fadeIn");
    writeDouble(coder, fadeOut(), "fadeOut");
    writeBool(coder, isReverse(), "isReverse");
    // An empty URL writes no key at all.
    if (const QUrl url = originalAssetUrl(); !url.isEmpty()) coder.encodeObject(url, key("originalAssetUrl"));
    if (const QUrl url = reverseAssetUrl(); !url.isEmpty()) coder.encodeObject(url, key("reverseAssetUrl"));
    // Any valid range is kept (a range that was set must survive a save).
    if (const media::TimeRange range = originalTimeRange(); range.isValid())
        coder.encodeObject(QVariant::fromValue(ZQAVTimeArchive::toArchive(range)), key("originalTimeRange"));
}

// Everything is decoded into locals before the lock is taken, so other threads wait only for the
// assignments and not for the archive or the thumbnail generator.
void ZQAVVideoItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVMainItem::initWithCoder(coder);
    double speed = readFloat(coder, "speed");
    // Zero, negative, NaN and infinite speeds all fail this test and become 1.0, while 0.5 or 2
    // passes unchanged.
    if (!(std::isfinite(speed) && speed > 0)) {
        // A clip at speed 0 would have an infinite length; the file predates the key or is damaged.
        ZQAVEditLog::EditLogW(QStringLiteral("video clip archive: speed %1 read as 1.0").arg(speed));
        speed = 1.0;
    }
    const double volume = readFloat(coder, "volume");
    const bool separated = readBool(coder, "isSeparatedAudio");
    const bool sound = readBool(coder, "containAudio");
    const double fadeIn = readFloat(coder, "fadeIn");
    const double fadeOut = readFloat(coder, "fadeOut");
    const bool muted = readBool(coder, "muted");
    // The superclass has to be decoded before asset() is asked. Without an asset the clip gets no
    // thumbnail generator.
    const auto source = asset();
    auto thumb = source ? ZQAssetThumb::create(source) : nullptr;
    const bool reverse = readBool(coder, "isReverse");
    const QUrl original = readUrl(coder, "originalAssetUrl");
    const QUrl reversed = readUrl(coder, "reverseAssetUrl");
    const auto originalRange = readValue<core::ArchivedTimeRange>(coder, "originalTimeRange");

    // Fields are assigned directly because setMuted would also set the volume: an archived 0.4
    // with muted false would end as 1.
    std::lock_guard lock(fieldsMutex_);
    speed_ = speed;
    volume_ = volume;
    isSeparatedAudio_ = separated;
    containAudio_ = sound;
    fadeIn_ = fadeIn;
    fadeOut_ = fadeOut;
    muted_ = muted;
    assetThumb_ = std::move(thumb);
    isReverse_ = reverse;
    originalAssetUrl_ = original;
    reverseAssetUrl_ = reversed;
    // Without the key the range stays invalid, and encode then leaves the key out again.
    if (originalRange) originalTimeRange_ = ZQAVTimeArchive::fromArchive(*originalRange);
}
