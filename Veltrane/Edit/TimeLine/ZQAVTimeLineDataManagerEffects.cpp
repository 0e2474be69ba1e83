// Transitions and filters of the main clips, one by one and in bulk. These change item fields only (the
// compositor reads them at render time), so they publish no snapshot.
#include "Veltrane/Edit/TimeLine/ZQAVFilterType.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"

#include <algorithm>
#include <random>

namespace {

// Writes transition and filter settings into the main clips. A transition blends a clip into its
// follower, so the transition methods also set nextItem, and the bulk ones stop before the last
// clip; filters concern one clip and reach them all. Bulk methods work on mainClips(), while those
// for a single clip use the track's own items or its current item. The random methods shuffle a
// code list once per call and deal from it in turn, starting again when it runs out.
QList<int64_t> codeRanges(std::initializer_list<std::pair<int64_t, int64_t>> ranges) {
    QList<int64_t> codes;
    for (const auto& [first, last] : ranges)
        for (int64_t code = first; code <= last; ++code) codes.append(code);
    return codes;
}

// A uniform random order. (Sorting with a comparator that answers at random, the older way of doing this,
// breaks the sort's contract and may read out of bounds.)
QList<int64_t> shuffled(QList<int64_t> codes) {
    // Seeded anew on each call, so repeated calls give different orders. The list was taken by
    // value, so the caller's copy keeps its order.
    std::random_device seed;
    std::mt19937 generator(seed());
    std::shuffle(codes.begin(), codes.end(), generator);
    return codes;
}

}  // namespace

QList<int64_t> ZQAVTimeLineDataManager::transitionCodes() {
    // 6 codes and 59 codes, both ends included, make 65.
    return codeRanges({{ZQAVTransitionTypeDissolve, ZQAVTransitionTypeSwipe},
                       {ZQAVTransitionTypeGLFirst, ZQAVTransitionTypeGLLast}});
}

QList<int64_t> ZQAVTimeLineDataManager::filterCodes() {
    // 26 codes and 28 codes make 54.
    return codeRanges({{ZQAVFilterTypePhotoEffectProcess, ZQAVFilterTypeDroste},
                       {ZQAVFilterTypeGLFirst, ZQAVFilterTypeGLLast}});
}

void ZQAVTimeLineDataManager::addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& item, int64_t type) {
    if (!item) return;
    item->setTransitionType(type);
    item->setContainTransition(type != ZQAVTransitionTypeNone);
    const auto items = mainVideoTrackData_->dataArray();
    // The cast gives indexOf() the list's own element type; the match is by pointer, not by
    // content.
    const int64_t index = items.indexOf(std::static_pointer_cast<ZQAVBaseItem>(item));
    // A last clip, or one that is not on the main track, keeps the nextItem it had. Type none
    // still sets it when a follower exists.
    if (index >= 0 && index + 1 < items.size()) item->setNextItem(items.at(index + 1));
}

bool ZQAVTimeLineDataManager::addTransition(int64_t type) {
    // The current item is the one the last per-frame lookup noted, so the result depends on a
    // lookup having run. A null item fails the cast and ends the call before any change.
    const auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(mainVideoTrackData_->currentItem());
    if (!clip) return false;
    clip->setNextItem(mainVideoTrackData_->nextItem());
    clip->setTransitionType(type);
    // Switched on whatever the type, unlike addTransitionOnItem(), which switches it off for type
    // none.
    clip->setContainTransition(true);
    return true;
}

bool ZQAVTimeLineDataManager::addTransitionAtIndex(int64_t type, int64_t index) {
    const auto items = mainVideoTrackData_->dataArray();
    // The follower must exist: with four items, indexes 0 to 2 are accepted and 3 is refused.
    if (index < 0 || index + 1 >= items.size()) return false;
    const auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(items.at(index));
    if (!clip) return false;
    clip->setNextItem(items.at(index + 1));
    clip->setTransitionType(type);
    clip->setContainTransition(true);
    return true;
}

void ZQAVTimeLineDataManager::addTransitionOnAllItems(int64_t type) {
    const auto clips = mainClips();
    // Three clips give the pairs 0-1 and 1-2; with one clip or none the loop does not run. The
    // last clip's own fields stay as they were.
    for (int64_t i = 0; i + 1 < clips.size(); ++i) {
        const auto& clip = clips.at(i);
        clip->setTransitionType(type);
        clip->setUseAllTransition(true);
        clip->setContainTransition(type != ZQAVTransitionTypeNone);
        clip->setNextItem(clips.at(i + 1));
    }
}

void ZQAVTimeLineDataManager::addTransitionOnAllItemsWithDuration(int64_t type, double seconds) {
    const auto clips = mainClips();
    for (int64_t i = 0; i + 1 < clips.size(); ++i) {
        const auto& clip = clips.at(i);
        clip->setTransitionType(type);
        clip->setUseAllTransition(true);
        clip->setContainTransition(type != ZQAVTransitionTypeNone);
        clip->setNextItem(clips.at(i + 1));
        clip->setTransitionDuration(seconds);
        // Has to follow the setters above, since it overrides their flag and duration. The
        // nextItem link stays set.
        if (type == ZQAVTransitionTypeNone) {
            clip->setContainTransition(false);
            clip->setTransitionDuration(0);
            clip->setUseAllTransition(false);
        }
    }
}

void ZQAVTimeLineDataManager::randomwAddTransitionsOnAllItems() {
    const QList<int64_t> codes = shuffled(transitionCodes());
    const auto clips = mainClips();
    for (int64_t i = 0; i + 1 < clips.size(); ++i) {
        const auto& clip = clips.at(i);
        // No code repeats within the first 65 clips; clip 65 wraps to entry 0 and shares its code
        // with clip 0.
        clip->setTransitionType(codes.at(i % codes.size()));
        clip->setContainTransition(true);
        clip->setNextItem(clips.at(i + 1));
    }
}

void ZQAVTimeLineDataManager::addFilterOnAllItemsWithType(int64_t type) {
    for (const auto& clip : mainClips()) {
        clip->setUseAllFilter(true);
        clip->updateFilterType(type);
    }
}

void ZQAVTimeLineDataManager::addFilterOnAllItemsWithTypeWithImageName(int64_t type,
                                                                       const QString& imageName) {
    for (const auto& clip : mainClips()) {
        clip->setUseAllFilter(true);
        // Tests for null, not for empty: an empty but non-null name still goes to
        // updateFileName(), and the type is then ignored.
        if (!imageName.isNull())
            clip->updateFileName(imageName);
        else
            clip->updateFilterType(type);
    }
}

void ZQAVTimeLineDataManager::randomAddFilterOnAllItems() {
    const QList<int64_t> codes = shuffled(filterCodes());
    const auto clips = mainClips();
    // Runs to the last clip, as a filter needs no follower. Clip 54 wraps to entry 0, and
    // useAllFilter is left as it was.
    for (int64_t i = 0; i < clips.size(); ++i) clips.at(i)->updateFilterType(codes.at(i % codes.size()));
}

void ZQAVTimeLineDataManager::removeAllselected() {
    // Clears the three flags only; the filters and transitions already set on the clips remain.
    for (const auto& clip : mainClips()) {
        clip->setUseAllFilter(false);
        clip->setUseAllTransition(false);
        clip->setAllUserAdjust(false);
    }
}
