/*
 * Keeps one GPU handle per clip, keyed by the clip's address, with a weak pointer beside it that
 * tells the living clip from another at a reused address. Handles enter through handleInWindow,
 * which makes them, or adopt, which takes finished ones. Each removal runs through erase, so
 * leaving the map and reaching the release function happen together, and the count is stored again
 * after each change.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVTransitionHandleMap.h"

#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"

ZQAVTransitionHandleMap::ZQAVTransitionHandleMap(Create create, Release release)
    : create_(std::move(create)), release_(std::move(release)) {}

ZQAVTransitionHandleMap::~ZQAVTransitionHandleMap() {
    releaseAll();
}

// The handle is copied out first because erasing destroys the entry. Iterators to other entries
// stay valid, which the loops below rely on.
void ZQAVTransitionHandleMap::erase(std::map<const ZQAVBaseItem*, Entry>::iterator it) {
    const ZQOpenglHandle handle = it->second.handle;
    entries_.erase(it);
    count_.store(entries_.size());
    if (handle && release_) release_(handle);
}

ZQOpenglHandle ZQAVTransitionHandleMap::handleInWindow(const std::shared_ptr<ZQAVBaseItem>& clip,
                                                       int64_t transitionType) {
    if (!clip) return nullptr;
    auto it = entries_.find(clip.get());
    if (it != entries_.end()) {
        // A clip destroyed and another made at the same address must not inherit the handle.
        const bool sameClip = it->second.clip.lock() == clip;
        if (sameClip && it->second.transitionType == transitionType) return it->second.handle;
        erase(it);
    }
    if (transitionType < ZQAVTransitionTypeGLFirst || transitionType > ZQAVTransitionTypeGLLast)
        return nullptr;
    // The range check above keeps the subtraction positive: code 101 becomes engine id 1 and code
    // 159 becomes 59.
    const ZQOpenglHandle handle = create_ ? create_(uint32_t(transitionType - 100)) : nullptr;
    if (!handle) return nullptr;
    entries_.emplace(clip.get(), Entry{clip, transitionType, handle});
    count_.store(entries_.size());
    return handle;
}

void ZQAVTransitionHandleMap::adopt(const std::shared_ptr<ZQAVBaseItem>& clip, int64_t transitionType,
                                    ZQOpenglHandle handle) {
    if (!handle) return;
    // Ownership passes in on this path too: a handle that cannot be stored is released here, so
    // the caller must not use it afterwards.
    if (!clip || holds(clip, transitionType)) {
        if (release_) release_(handle);
        return;
    }
    // emplace leaves an existing key untouched, so without this the new handle would never be
    // stored or released.
    if (auto it = entries_.find(clip.get()); it != entries_.end()) erase(it);
    entries_.emplace(clip.get(), Entry{clip, transitionType, handle});
    count_.store(entries_.size());
}

bool ZQAVTransitionHandleMap::holds(const std::shared_ptr<ZQAVBaseItem>& clip, int64_t transitionType) const {
    const auto it = clip ? entries_.find(clip.get()) : entries_.end();
    return it != entries_.end() && it->second.transitionType == transitionType && it->second.clip.lock() == clip;
}

void ZQAVTransitionHandleMap::leaveWindow(const ZQAVBaseItem* clip) {
    auto it = entries_.find(clip);
    if (it != entries_.end()) erase(it);
}

void ZQAVTransitionHandleMap::dropVanishedClips() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken before the erase, which invalidates the current iterator.
        auto next = std::next(it);
        if (it->second.clip.expired()) erase(it);
        it = next;
    }
}

void ZQAVTransitionHandleMap::keepOnly(const ZQAVBaseItem* clip) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        // Both inserting methods refuse a null clip, so no key equals null and passing null
        // empties the map.
        if (it->first != clip) erase(it);
        it = next;
    }
}

void ZQAVTransitionHandleMap::releaseAll() {
    while (!entries_.empty()) erase(entries_.begin());
}
