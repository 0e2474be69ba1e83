// ZQAVWindowPreparation — makes ready, on a worker thread of its own, what a clip's transition window needs
// before the compositor reaches it: the fitted still of the video clip the window blends into (kept by that
// clip, as the window itself would have made it) and the GPU transition handle of the clip's code. Drawing
// the window's first frame then finds both made, instead of making them inside one frame's time.
//
// One window at a time: asking for another one replaces the wish, and a wish withdrawn (the playhead went
// elsewhere) lets go of what was made for it — an unclaimed handle goes to `release`, and a still made for
// a clip no longer wanted is released by the clip. Work that has started finishes; its result is then
// dropped if no one wants it any more.
//
// Owned by one compositor. want, withdraw and takeHandle may be called from any thread; the destructor
// waits for the work under way, then gives up what was not claimed.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVGLHandleReleaser.h"
#include "platform/core/WorkerShutdown.h"

#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ZQAVBaseItem;
class ZQAVVideoItem;

class ZQAVWindowPreparation {
  public:
    // Makes the handle of engine transition 1 to 59; nullptr when the engine cannot.
    using Create = std::function<ZQOpenglHandle(uint32_t engineTransitionId)>;
    using Release = std::function<void(ZQOpenglHandle)>;

    struct Window {
        std::shared_ptr<ZQAVBaseItem> clip;     // the clip whose window it is
        int64_t transitionType = 0;             // its code: a handle is made for 101 to 159 only
        std::shared_ptr<ZQAVVideoItem> still;   // the video clip it blends into; null for another kind
        QSize renderSize;                       // the size the still is fitted into
    };

    ZQAVWindowPreparation(Create create, Release release);
    ~ZQAVWindowPreparation();
    ZQAVWindowPreparation(const ZQAVWindowPreparation&) = delete;
    ZQAVWindowPreparation& operator=(const ZQAVWindowPreparation&) = delete;

    // Wants `window` ready. The same window again changes nothing; another one replaces the wish.
    void want(const Window& window);
    // Wants nothing: what was made and not claimed is given up.
    void withdraw();
    // The handle made for `clip` and `transitionType`, now the caller's, waiting while it is being made;
    // nullptr when that window is not the one wanted or no handle was made.
    ZQOpenglHandle takeHandle(const ZQAVBaseItem* clip, int64_t transitionType);
    // Waits until no work is due or under way (for tests).
    void waitUntilIdle();

  private:
    static bool sameWindow(const Window& a, const Window& b);
    void run();
    void halt();  // ends and joins the worker thread; harmless when it has ended
    // Gives up the unclaimed handle and the still that `previous` wished for, unless `wish_` wants them.
    // Called with the lock held; answers what to do once it is let go.
    struct Leftovers {
        ZQOpenglHandle handle = nullptr;
        std::shared_ptr<ZQAVVideoItem> still;
    };
    Leftovers replaceWish(const Window& next);
    void letGo(Leftovers leftovers);

    Create create_;
    Release release_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Window wish_;                   // the window wanted now; no clip: none
    bool due_ = false;              // `wish_` still has to be made
    bool busy_ = false;             // the worker is making one
    ZQOpenglHandle ready_ = nullptr;  // made for `wish_` and not yet claimed
    bool stopping_ = false;
    std::thread thread_;
    core::WorkerShutdown::Registration shutdown_ = 0;
};
