/*
 * Makes a transition window's GPU handle and the next clip's still ahead of time, on one worker
 * thread driven by a single replaceable wish. want stores the wish and marks it due; run copies
 * it, does the slow work unlocked, then locks again to publish the handle or drop it if the wish
 * has moved on; takeHandle passes it to the caller. `mutex_` guards the wish, the flags and the
 * ready handle, and `wake_` serves both the worker and waiting callers. What falls out of use is
 * collected under the lock and let go after unlocking.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVWindowPreparation.h"

#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"

#include <utility>

namespace {

bool isGpuCode(int64_t transitionType) {
    return transitionType >= ZQAVTransitionTypeGLFirst && transitionType <= ZQAVTransitionTypeGLLast;
}

}  // namespace

ZQAVWindowPreparation::ZQAVWindowPreparation(Create create, Release release)
    : create_(std::move(create)), release_(std::move(release)) {
    // Started in the body, after the members that run reads have been initialised.
    thread_ = std::thread([this] { run(); });
    shutdown_ = core::WorkerShutdown::add([this] { halt(); });
}

ZQAVWindowPreparation::~ZQAVWindowPreparation() {
    // The registered callback holds `this`, so it is withdrawn before the object goes. Joining the
    // worker next means no handle can be published after the leftovers are collected.
    core::WorkerShutdown::remove(shutdown_);
    halt();
    Leftovers leftovers;
    {
        std::lock_guard lock(mutex_);
        leftovers = replaceWish(Window{});
    }
    letGo(std::move(leftovers));
}

void ZQAVWindowPreparation::halt() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool ZQAVWindowPreparation::sameWindow(const Window& a, const Window& b) {
    return a.clip == b.clip && a.transitionType == b.transitionType && a.still == b.still &&
           a.renderSize == b.renderSize;
}

void ZQAVWindowPreparation::want(const Window& window) {
    if (!window.clip) {
        withdraw();
        return;
    }
    Leftovers leftovers;
    {
        std::lock_guard lock(mutex_);
        // Asking again for the same window, even on each frame, neither restarts finished work nor
        // remakes a handle already claimed.
        if (sameWindow(wish_, window)) return;
        leftovers = replaceWish(window);
        due_ = true;
    }
    wake_.notify_all();
    letGo(std::move(leftovers));
}

void ZQAVWindowPreparation::withdraw() {
    Leftovers leftovers;
    {
        std::lock_guard lock(mutex_);
        if (!wish_.clip) return;
        leftovers = replaceWish(Window{});
        due_ = false;
    }
    // A takeHandle waiting for the withdrawn window wakes, sees it is no longer wished for and
    // returns nullptr.
    wake_.notify_all();
    letGo(std::move(leftovers));
}

ZQOpenglHandle ZQAVWindowPreparation::takeHandle(const ZQAVBaseItem* clip, int64_t transitionType) {
    std::unique_lock lock(mutex_);
    auto wished = [&] { return clip && wish_.clip.get() == clip && wish_.transitionType == transitionType; };
    // The wish is tested again at each wake-up, so a caller stops waiting as soon as another
    // window replaces its own.
    wake_.wait(lock, [&] { return stopping_ || !wished() || (!due_ && !busy_); });
    return wished() ? std::exchange(ready_, nullptr) : nullptr;
}

void ZQAVWindowPreparation::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || (!due_ && !busy_); });
}

ZQAVWindowPreparation::Leftovers ZQAVWindowPreparation::replaceWish(const Window& next) {
    Leftovers leftovers;
    // A handle of the same clip and code serves the next wish as well (only the size changed).
    if (next.clip != wish_.clip || next.transitionType != wish_.transitionType)
        leftovers.handle = std::exchange(ready_, nullptr);
    if (wish_.still && wish_.still != next.still) leftovers.still = wish_.still;
    wish_ = next;
    return leftovers;
}

void ZQAVWindowPreparation::letGo(Leftovers leftovers) {
    if (leftovers.handle && release_) release_(leftovers.handle);
    if (leftovers.still) leftovers.still->releaseThumbImageRef();
}

void ZQAVWindowPreparation::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || due_; });
        if (stopping_) return;
        const Window window = wish_;
        const bool needsHandle = !ready_ && isGpuCode(window.transitionType);
        // Cleared before unlocking: a want arriving during the work sets it again, and the loop
        // then makes another round.
        due_ = false;
        busy_ = true;
        lock.unlock();

        // Codes 101 to 159 become engine transitions 1 to 59.
        ZQOpenglHandle handle = needsHandle && create_ ? create_(uint32_t(window.transitionType - 100)) : nullptr;
        if (window.still && !window.renderSize.isEmpty())
            window.still->thumbImageRefwithSize(QSizeF(window.renderSize));

        lock.lock();
        Leftovers leftovers;
        if (sameWindow(window, wish_) && !ready_) ready_ = std::exchange(handle, nullptr);
        // Made for a wish that has gone meanwhile: the still is not kept for no one.
        if (window.still && window.still != wish_.still) leftovers.still = window.still;
        leftovers.handle = handle;
        lock.unlock();
        letGo(std::move(leftovers));
        lock.lock();
        // Lowered after the leftovers are gone, so waitUntilIdle also waits for their release.
        busy_ = false;
        wake_.notify_all();
    }
}
