// ZQGLDeferredReleaser — destroys GPU effect handles only once no frame that might use them is still being
// drawn. A compositor opens a FrameScope around each frame in which it reads or uses a handle; a handle given
// up while such frames run is kept until every frame that began before the release has ended, then
// destroyed through the effects engine under the bridge's class lock. A handle given up while no frame runs
// is destroyed at once.
//
// The shared instance is what ZQOpenGLTransitionHelper::initDraw installs as the items' handle releaser
// (ZQAVGLHandleReleaser), and what the compositors hand their own handles to. Tests may make their own
// instance with a recording destroyer. Any thread may call any method.
//
//     ZQGLDeferredReleaser::FrameScope frame;             // around one frame
//     ZQOpenglHandle h = item->glTransition();
//     ... ZQOpenGLTransitionHelper::transitionWith...(h, ...);
//     // a release of h on another thread meanwhile is carried out after `frame` ends
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVGLHandleReleaser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class ZQGLDeferredReleaser : public ZQAVGLHandleReleaser {
  public:
    enum class Kind { Transition, Filter, BlurBackground };
    // Destroys one handle; called without the releaser's own lock held.
    using Destroyer = std::function<void(Kind, ZQOpenglHandle)>;

    // Destroys through the effects engine's matching destroy function, under the bridge's class lock.
    static void destroyThroughEngine(Kind kind, ZQOpenglHandle handle);

    explicit ZQGLDeferredReleaser(Destroyer destroyer = &ZQGLDeferredReleaser::destroyThroughEngine);
    ~ZQGLDeferredReleaser() override;

    // The process-wide instance (destroying through the engine); made on first use, never replaced.
    static std::shared_ptr<ZQGLDeferredReleaser> sharedInstance();

    // Marks the start and end of one frame; the token of begin goes to end.
    uint64_t beginFrame();
    void endFrame(uint64_t token);

    // Give up a handle (nullptr does nothing). Destroyed now when no frame runs, else after the frames
    // that began before this call have ended.
    void releaseTransition(ZQOpenglHandle handle) override;
    void releaseFilter(ZQOpenglHandle handle) override;
    void releaseBlurBackground(ZQOpenglHandle handle);

    // Handles given up and not yet destroyed.
    size_t pendingCount() const;
    // Frames currently open.
    size_t openFrameCount() const;

    // Scoped frame on a releaser (the shared one by default).
    class FrameScope {
      public:
        FrameScope();
        explicit FrameScope(std::shared_ptr<ZQGLDeferredReleaser> releaser);
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

      private:
        std::shared_ptr<ZQGLDeferredReleaser> releaser_;
        uint64_t token_ = 0;
    };

  private:
    struct Pending {
        Kind kind;
        ZQOpenglHandle handle;
        uint64_t stamp;
    };
    void release(Kind kind, ZQOpenglHandle handle);
    // Takes out the pending handles that no open frame can use; caller holds mutex_.
    std::vector<Pending> takeDueLocked();
    void destroyAll(const std::vector<Pending>& due);

    Destroyer destroyer_;
    mutable std::mutex mutex_;
    uint64_t sequence_ = 0;
    std::multiset<uint64_t> openFrames_;
    std::vector<Pending> pending_;
};
