/*
 * Builds, copies and archives a timed filter that has no asset. Both create paths go through
 * makeItem, which makes an empty item and then fills it, from arguments or from an archive. Title
 * and filter code are read and written under the item's lock.
 */
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"

using namespace ZQAVItemArchiveKeys;

std::shared_ptr<ZQAVFilterItem> ZQAVFilterItem::create(const QString& title, int64_t filterType,
                                                       const media::Time& atTime) {
    return makeItem<ZQAVFilterItem>([&](ZQAVFilterItem& item) {
        item.initWithAsset(nullptr, media::Time::zero());
        item.setTitle(title);
        item.ZQAVBaseItem::setStartTime(atTime);
        // The range begins at 0 wherever the filter lies; the timeline position is held by
        // startTime, so a filter placed at 3 s has start 3 and range start 0.
        item.setTimeRange(
            media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()));
        item.setFilterType(filterType);
    });
}

std::shared_ptr<ZQAVFilterItem> ZQAVFilterItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVFilterItem>([&](ZQAVFilterItem& item) { item.initWithCoder(coder); });
}

int64_t ZQAVFilterItem::filterType() const {
    return load(filterType_);
}
void ZQAVFilterItem::setFilterType(int64_t type) {
    store(filterType_, type);
}
QString ZQAVFilterItem::title() const {
    return load(title_);
}
void ZQAVFilterItem::setTitle(const QString& title) {
    store(title_, title);
}

std::shared_ptr<ZQAVBaseItem> ZQAVFilterItem::frozenCopy() const {
    // Takes the fields member by member, track ID included, unlike copy().
    return copyFields<ZQAVFilterItem>();
}

std::shared_ptr<ZQAVBaseItem> ZQAVFilterItem::copy() const {
    auto item = create(title(), filterType(), startTime());
    // create() gave the default length, so the receiver's own range must replace it.
    item->setTimeRange(timeRange());
    return item;
}

void ZQAVFilterItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseItem::encode(coder);
    writeInteger(coder, filterType(), "filterType");
    writeString(coder, title(), "title");
}

void ZQAVFilterItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseItem::initWithCoder(coder);
    // Read through the single-precision value and cut to an integer, as the stored number may be a real.
    const int64_t type = int64_t(float(coder.decodeDoubleForKey(key("filterType"))));
    const QString title = readString(coder, "title");
    // Locked only after the reads; the setters would lock the same mutex again, so the fields are
    // set directly.
    std::lock_guard lock(fieldsMutex_);
    filterType_ = type;
    title_ = title;
}
