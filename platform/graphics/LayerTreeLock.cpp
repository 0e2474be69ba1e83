#include "platform/graphics/LayerTreeLock.h"

#include <cassert>
#include <shared_mutex>

namespace graphics {

namespace {

std::shared_mutex& treeMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

// How deep this thread is in the exclusive and the shared side.
thread_local int editDepth = 0;
thread_local int readDepth = 0;

}  // namespace

LayerEditLock::LayerEditLock() {
    // Asking for the exclusive side while holding only the shared side would wait for ourselves.
    assert(readDepth == 0 || editDepth > 0);
    if (editDepth++ == 0) treeMutex().lock();
}

LayerEditLock::~LayerEditLock() {
    if (--editDepth == 0) treeMutex().unlock();
}

LayerReadLock::LayerReadLock() {
    if (editDepth > 0 || readDepth > 0) {
        ++readDepth;
        return;
    }
    treeMutex().lock_shared();
    locked_ = true;
    ++readDepth;
}

LayerReadLock::~LayerReadLock() {
    --readDepth;
    if (locked_) treeMutex().unlock_shared();
}

}  // namespace graphics
