/*
 * Holds a timeline item's place, source range, track and opened asset, and passes edits on to the
 * shared builder. The plain setters here only store a value, while the two update methods also
 * notify the builder, each in its own order. The initialisers that take a URL open the asset first
 * and then fill the fields under the mutex. Archiving saves the URL and timing but not the asset
 * or its length, which decoding obtains again from the file.
 */
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemUrlRelocation.h"
#include "Veltrane/Utils/ZQAVTimeArchive.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

// These strings name fields in saved archives, so changing one makes existing data unreadable
// under it. Encoding writes the keys ending in 2; the plain time keys are only read.
const QString ZQAVBaseItem::kItemUrlKey = QStringLiteral("avitem.property.itemUrl");
const QString ZQAVBaseItem::kTrackIDKey = QStringLiteral("avitem.property.trackID");
const QString ZQAVBaseItem::kStartTime2Key = QStringLiteral("avitem.property.startTime2");
const QString ZQAVBaseItem::kTimeRange2Key = QStringLiteral("avitem.property.timeRange2");
const QString ZQAVBaseItem::kStartTimeKey = QStringLiteral("avitem.property.startTime");
const QString ZQAVBaseItem::kTimeRangeKey = QStringLiteral("avitem.property.timeRange");

ZQAVBaseItem::~ZQAVBaseItem() = default;

media::Time ZQAVBaseItem::startTime() const {
    return load(startTime_);
}
void ZQAVBaseItem::setStartTime(const media::Time& startTime) {
    store(startTime_, startTime);
}
media::TimeRange ZQAVBaseItem::timeRange() const {
    return load(timeRange_);
}
void ZQAVBaseItem::setTimeRange(const media::TimeRange& timeRange) {
    store(timeRange_, timeRange);
}
int32_t ZQAVBaseItem::trackID() const {
    return load(trackID_);
}
void ZQAVBaseItem::setTrackID(int32_t trackID) {
    store(trackID_, trackID);
}
QUrl ZQAVBaseItem::assetUrl() const {
    return load(assetUrl_);
}
void ZQAVBaseItem::setAssetUrl(const QUrl& url) {
    store(assetUrl_, url);
}
bool ZQAVBaseItem::selected() const {
    return load(selected_);
}
void ZQAVBaseItem::setSelected(bool selected) {
    store(selected_, selected);
}
std::shared_ptr<const media::Asset> ZQAVBaseItem::asset() const {
    return load(asset_);
}
void ZQAVBaseItem::setAsset(std::shared_ptr<const media::Asset> asset) {
    store(asset_, std::move(asset));
}

// The stretch covered on the timeline, not in the source: start 10 s with range 3 s + 5 s gives 10
// s + 5 s.
media::TimeRange ZQAVBaseItem::insertRange() const {
    return media::TimeRange::make(startTime(), timeRange().duration);
}

// Zero means not yet known, so the length is fetched from the asset on demand, as after
// `initWithAsset`, which does not set it. The lock is held throughout because this const method
// may write the field.
media::Time ZQAVBaseItem::duration() const {
    std::lock_guard lock(fieldsMutex_);
    if (duration_ == media::Time::zero()) duration_ = asset_ ? asset_->duration() : media::Time::zero();
    return duration_;
}

void ZQAVBaseItem::setDuration(const media::Time& duration) {
    store(duration_, duration);
}

// The notice goes out before the store, so the builder still reads the old start during the call.
// Its deferred re-chaining of main clips counts on the new start being stored by the time it runs.
void ZQAVBaseItem::updateStartTime(const media::Time& startTime) {
    if (auto* notices = builder()) notices->timelineItemChangedStartTime(self(), startTime);
    setStartTime(startTime);
}

// Here the range is stored first, so the builder finds the new one already on the item; its branch
// for stack videos depends on that.
void ZQAVBaseItem::updateTimeRange(const media::TimeRange& timeRange) {
    setTimeRange(timeRange);
    if (auto* notices = builder()) notices->timelineItemChangedTimeRange(self(), timeRange);
}

// May be null, as both update methods allow for; the edit is then stored without a notice.
ZQAVBuilderNotices* ZQAVBaseItem::builder() {
    return ZQAVBuilderNotices::shared();
}

// An empty or non-local URL gives null, which the callers turn into a zero length.
std::shared_ptr<const media::Asset> ZQAVBaseItem::openAsset(const QUrl& url) {
    if (url.isEmpty() || !url.isLocalFile()) return nullptr;
    return media::Asset::forUrl(url);
}

void ZQAVBaseItem::initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                             const media::Time& atTime) {
    // Opened before the lock is taken, so other threads reading the fields do not wait on the
    // file.
    auto opened = openAsset(url);
    std::lock_guard lock(fieldsMutex_);
    assetUrl_ = url;
    duration_ = opened ? opened->duration() : media::Time::zero();
    startTime_ = atTime;
    asset_ = std::move(opened);
    timeRange_ = timeRange;
}

// Takes the whole asset as the range, from zero to its length; an asset that cannot be opened
// gives an empty range at zero.
void ZQAVBaseItem::initWithAssetURLAtTime(const QUrl& url, const media::Time& atTime) {
    const auto opened = openAsset(url);
    const media::Time length = opened ? opened->duration() : media::Time::zero();
    initWithAssetURLTimeRange(url, media::TimeRange::make(media::Time::zero(), length), atTime);
}

void ZQAVBaseItem::initWithAsset(std::shared_ptr<const media::Asset> asset, const media::Time& atTime) {
    std::lock_guard lock(fieldsMutex_);
    // The URL must be read before the next line moves the pointer away.
    assetUrl_ = asset ? asset->url() : QUrl();
    asset_ = std::move(asset);
    startTime_ = atTime;
}

void ZQAVBaseItem::encode(core::KeyedArchiver& coder) const {
    const QUrl url = assetUrl();
    if (!url.isEmpty()) coder.encodeObject(url, kItemUrlKey);
    coder.encodeObject(qint64(trackID()), kTrackIDKey);
    coder.encodeCMTime(ZQAVTimeArchive::toArchive(startTime()), kStartTime2Key);
    coder.encodeCMTimeRange(ZQAVTimeArchive::toArchive(timeRange()), kTimeRange2Key);
}

void ZQAVBaseItem::initWithCoder(core::KeyedUnarchiver& coder) {
    setTrackID(int32_t(coder.decodeIntegerForKey(kTrackIDKey)));

    const QVariant storedUrl = coder.decodeObjectForKey(kItemUrlKey);
    // A value of another type counts as no URL, which leaves the item without an asset and with
    // zero length but still restores its timing.
    const QUrl url = storedUrl.metaType() == QMetaType::fromType<QUrl>()
                         ? ZQAVItemUrlRelocation::relocatedUrl(storedUrl.toUrl())
                         : QUrl();
    auto opened = openAsset(url);
    {
        std::lock_guard lock(fieldsMutex_);
        assetUrl_ = url;
        duration_ = opened ? opened->duration() : media::Time::zero();
        asset_ = std::move(opened);
    }

    // A start stored as an object under the older key wins; the newer key is read only when that
    // object is absent or of another type. The range below follows the same rule, separately from
    // the start.
    const QVariant legacyStart = coder.decodeObjectForKey(kStartTimeKey);
    if (legacyStart.metaType() == QMetaType::fromType<core::ArchivedTime>()) {
        setStartTime(ZQAVTimeArchive::fromArchive(legacyStart.value<core::ArchivedTime>()));
    } else {
        store(startTime_, ZQAVTimeArchive::fromArchive(coder.decodeCMTimeForKey(kStartTime2Key)));
    }

    const QVariant legacyRange = coder.decodeObjectForKey(kTimeRangeKey);
    const media::TimeRange range =
        legacyRange.metaType() == QMetaType::fromType<core::ArchivedTimeRange>()
            ? ZQAVTimeArchive::fromArchive(legacyRange.value<core::ArchivedTimeRange>())
            : ZQAVTimeArchive::fromArchive(coder.decodeCMTimeRangeForKey(kTimeRange2Key));
    store(timeRange_, range);
}
