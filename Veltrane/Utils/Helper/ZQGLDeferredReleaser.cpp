/*
 * Frame starts and queued releases draw their numbers from one rising sequence, so comparing a
 * release's number with the oldest open frame's tells whether that frame might still use the
 * handle. Due handles are taken out under the mutex and destroyed after it is let go, because the
 * default destroyer waits for the GPU helper's class lock.
 */
#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"

#include "ImageProcess/ZQImageProcess.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

void ZQGLDeferredReleaser::destroyThroughEngine(Kind kind, ZQOpenglHandle handle) {
    if (!handle) return;
    std::lock_guard lock(ZQOpenGLTransitionHelper::classLock());
    switch (kind) {
        case Kind::Transition:
            ZQOpenglDestroyTransition(handle);
            break;
        case Kind::Filter:
            ZQOpenglDestroyFilter(handle);
            break;
        case Kind::BlurBackground:
            ZQOpenglDestroyBlurBackground(handle);
            break;
    }
}

ZQGLDeferredReleaser::ZQGLDeferredReleaser(Destroyer destroyer) : destroyer_(std::move(destroyer)) {}

ZQGLDeferredReleaser::~ZQGLDeferredReleaser() {
    // No frame can be open any more (each FrameScope holds a reference), so whatever waits goes now.
    std::vector<Pending> rest;
    {
        std::lock_guard lock(mutex_);
        rest.swap(pending_);
    }
    destroyAll(rest);
}

std::shared_ptr<ZQGLDeferredReleaser> ZQGLDeferredReleaser::sharedInstance() {
    // The language guards the initialisation of a local static, so threads racing here on first
    // use get the same instance.
    static const std::shared_ptr<ZQGLDeferredReleaser> instance = std::make_shared<ZQGLDeferredReleaser>();
    return instance;
}

uint64_t ZQGLDeferredReleaser::beginFrame() {
    std::lock_guard lock(mutex_);
    const uint64_t token = ++sequence_;
    openFrames_.insert(token);
    return token;
}

void ZQGLDeferredReleaser::endFrame(uint64_t token) {
    std::vector<Pending> due;
    {
        std::lock_guard lock(mutex_);
        auto it = openFrames_.find(token);
        // A token that is not open, such as one ended twice, is ignored.
        if (it != openFrames_.end()) openFrames_.erase(it);
        due = takeDueLocked();
    }
    destroyAll(due);
}

void ZQGLDeferredReleaser::releaseTransition(ZQOpenglHandle handle) {
    release(Kind::Transition, handle);
}
void ZQGLDeferredReleaser::releaseFilter(ZQOpenglHandle handle) {
    release(Kind::Filter, handle);
}
void ZQGLDeferredReleaser::releaseBlurBackground(ZQOpenglHandle handle) {
    release(Kind::BlurBackground, handle);
}

void ZQGLDeferredReleaser::release(Kind kind, ZQOpenglHandle handle) {
    if (!handle) return;
    {
        std::lock_guard lock(mutex_);
        // The test and the push are one locked step. Were the mutex let go in between, the last
        // frame could end first and leave the handle waiting for some later frame's end.
        if (!openFrames_.empty()) {
            pending_.push_back({kind, handle, ++sequence_});
            return;
        }
    }
    destroyer_(kind, handle);
}

size_t ZQGLDeferredReleaser::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

size_t ZQGLDeferredReleaser::openFrameCount() const {
    std::lock_guard lock(mutex_);
    return openFrames_.size();
}

std::vector<ZQGLDeferredReleaser::Pending> ZQGLDeferredReleaser::takeDueLocked() {
    // A frame that began after a release cannot have read the handle (its holder dropped it first), so a
    // handle is due once the oldest open frame began after it was given up.
    const uint64_t oldestOpen = openFrames_.empty() ? UINT64_MAX : *openFrames_.begin();
    std::vector<Pending> due;
    std::vector<Pending> keep;
    // Say frame A takes 1, a release 2 and frame B 3. When A ends, the oldest open frame is 3 and
    // 2 < 3, so the handle goes although B still runs. If B ends first, the oldest stays 1 and the
    // handle waits.
    for (const Pending& p : pending_) (p.stamp < oldestOpen ? due : keep).push_back(p);
    pending_.swap(keep);
    return due;
}

void ZQGLDeferredReleaser::destroyAll(const std::vector<Pending>& due) {
    for (const Pending& p : due) destroyer_(p.kind, p.handle);
}

ZQGLDeferredReleaser::FrameScope::FrameScope() : FrameScope(ZQGLDeferredReleaser::sharedInstance()) {}

ZQGLDeferredReleaser::FrameScope::FrameScope(std::shared_ptr<ZQGLDeferredReleaser> releaser)
    : releaser_(std::move(releaser)) {
    // A null releaser makes the scope do nothing at either end.
    if (releaser_) token_ = releaser_->beginFrame();
}

ZQGLDeferredReleaser::FrameScope::~FrameScope() {
    if (releaser_) releaser_->endFrame(token_);
}
