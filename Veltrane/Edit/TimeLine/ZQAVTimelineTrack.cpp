/*
 * Holds a track's ordered item list and places, finds and archives items in it. The edit methods
 * keep null out of the list, which the time queries rely on when they dereference entries
 * unchecked. A caller first asks for a free index and then inserts there, since insertion itself
 * checks the bounds but not overlap. Loading fills the same list from an archive, and a static
 * initialiser registers that loader by class name.
 */
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <algorithm>

// encode and createWithCoder share these names, so changing one leaves its value unfound in
// archives already written.
const QString ZQAVTimelineTrack::kTrackItemsKey = QStringLiteral("trackItems");
const QString ZQAVTimelineTrack::kTrackIDKey = QStringLiteral("trackID");
const QString ZQAVTimelineTrack::kTrackTypeKey = QStringLiteral("trackType");

namespace {

struct Span {
    double start;
    double end;
};

// The end is summed as a rational time before it becomes seconds: summed in floating point, an item
// placed exactly at its neighbour's end could seem to start a hair before it and overlap.
Span spanOf(const ZQAVBaseItem& item) {
    const media::TimeRange range = item.insertRange();
    return {range.start.seconds(), range.end().seconds()};
}

}  // namespace

std::shared_ptr<ZQAVTimelineTrack> ZQAVTimelineTrack::create() {
    return std::shared_ptr<ZQAVTimelineTrack>(new ZQAVTimelineTrack());
}

std::shared_ptr<ZQAVTimelineTrack> ZQAVTimelineTrack::create(int64_t trackType, int32_t trackID) {
    auto track = create();
    track->trackType_ = trackType;
    track->trackID_ = trackID;
    return track;
}

ZQAVTimelineTrack::~ZQAVTimelineTrack() = default;

void ZQAVTimelineTrack::setDataArray(const ItemList& items) {
    // currentIndex is left as it was, so it may point past the new list until the next lookup;
    // currentItem and nextItem check bounds for that.
    dataArray_.clear();
    for (const auto& item : items)
        if (item) dataArray_.append(item);
}

std::shared_ptr<ZQAVBaseItem> ZQAVTimelineTrack::currentItem() const {
    // Read once, because a compositor thread may store another index between the bounds check and
    // the access.
    const int64_t index = currentIndex();
    if (index < 0 || index >= dataArray_.size()) return nullptr;
    return dataArray_.at(index);
}

std::shared_ptr<ZQAVBaseItem> ZQAVTimelineTrack::nextItem() const {
    const int64_t index = currentIndex() + 1;
    if (index < 0 || index >= dataArray_.size()) return nullptr;
    return dataArray_.at(index);
}

bool ZQAVTimelineTrack::appendAsset(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!item) return false;
    dataArray_.append(item);
    return true;
}

bool ZQAVTimelineTrack::insertAsset(const std::shared_ptr<ZQAVBaseItem>& item, int64_t index) {
    if (!item || index < 0 || index > dataArray_.size()) return false;
    dataArray_.insert(index, item);
    return true;
}

bool ZQAVTimelineTrack::removeAsset(const std::shared_ptr<ZQAVBaseItem>& item) {
    // Items are compared by pointer, so a separate copy with the same content stays in the list.
    return item && dataArray_.removeAll(item) > 0;
}

int64_t ZQAVTimelineTrack::haveSpaceForTheItem(const std::shared_ptr<ZQAVBaseItem>& item) const {
    if (!item) return -1;
    const Span fresh = spanOf(*item);
    const int64_t n = dataArray_.size();
    for (int64_t i = 0; i < n; ++i) {
        const Span existing = spanOf(*dataArray_.at(i));
        // A positive value is the shared length in seconds, zero means touching, negative a gap.
        // With items at 0-2 and 5-8, a new 2-4 gives 0, then -1, and returns index 1; 4-6 shares 1
        // second with the second item and returns -1; 8-9 touches the last end and returns 2.
        const double overlap = std::min(existing.end, fresh.end) - std::max(existing.start, fresh.start);
        if (overlap > 0) return -1;
        // Must follow the overlap test: a new 2-6 also starts before an item at 5-8 but runs into
        // it. Returning here leaves later items unchecked, which is enough only in a list sorted
        // by start.
        if (fresh.start < existing.start) return i;
        if (i == n - 1 && existing.end <= fresh.start) return n;
    }
    return 0;
}

std::shared_ptr<ZQAVBaseItem> ZQAVTimelineTrack::itemFromTrackTime(const media::Time& time) const {
    for (const auto& item : dataArray_)
        if (item->insertRange().containsTime(time)) return item;
    return nullptr;
}

void ZQAVTimelineTrack::encode(core::KeyedArchiver& coder) const {
    coder.encodeObject(core::variantListFromObjects(dataArray_), kTrackItemsKey);
    coder.encodeInteger(trackID_, kTrackIDKey);
    coder.encodeInteger(trackType_, kTrackTypeKey);
}

std::shared_ptr<ZQAVTimelineTrack> ZQAVTimelineTrack::createWithCoder(core::KeyedUnarchiver& coder) {
    auto track = create();
    const QVariant stored = coder.decodeObjectForKey(kTrackItemsKey);
    if (!stored.isNull()) {
        // Checked by exact type because toList() would turn many other values into an empty list
        // without an error. A missing list skips this block and leaves the track empty.
        if (stored.metaType() != QMetaType::fromType<QVariantList>()) {
            coder.failWithError(core::Error(core::kArchiveErrorDomain, int(core::ArchiveErrorCode::BadObject),
                                            QStringLiteral("ZQAVTimelineTrack: trackItems is not a list")));
            return nullptr;
        }
        for (const QVariant& entry : stored.toList()) {
            auto item = core::objectFromVariant<ZQAVBaseItem>(entry);
            if (!item) {
                coder.failWithError(core::Error(core::kArchiveErrorDomain,
                                                int(core::ArchiveErrorCode::BadObject),
                                                QStringLiteral("ZQAVTimelineTrack: an entry of trackItems is "
                                                               "not a timeline item")));
                return nullptr;
            }
            track->dataArray_.append(std::move(item));
        }
    }
    track->trackID_ = int32_t(coder.decodeIntegerForKey(kTrackIDKey));
    track->trackType_ = coder.decodeIntegerForKey(kTrackTypeKey);
    return track;
}

void ZQAVTimelineTrack::registerArchiveClasses(core::ArchiveClassRegistry& registry) {
    registry.registerClass(QStringLiteral("ZQAVTimelineTrack"),
                           [](core::KeyedUnarchiver& coder) { return createWithCoder(coder); });
}

namespace {

// The constant exists for its side effect: the loader is registered during static initialisation.
const bool registeredAtLoad = [] {
    ZQAVTimelineTrack::registerArchiveClasses(core::ArchiveClassRegistry::shared());
    return true;
}();

}  // namespace
