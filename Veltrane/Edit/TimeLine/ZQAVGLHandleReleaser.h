// ZQAVGLHandleReleaser — where a main clip hands the GPU handles it gives up (a transition handle when its
// transition type changes, both handles when the clip is destroyed). A compositor may be drawing with such
// a handle on its own thread at that moment, so the releaser that the GPU bridge installs destroys each
// handle only once no frame uses it. The items reach it only through `shared()`.
//
// With no releaser installed a handle cannot be destroyed safely; it is logged and left to the effects
// engine (which frees everything when it stops). Any thread may release; installing is for start-up.
#pragma once

#include <functional>
#include <memory>

using ZQOpenglHandle = void*;

class ZQAVGLHandleReleaser {
  public:
    virtual ~ZQAVGLHandleReleaser() = default;

    // Destroy the handle of a GPU transition / filter once no frame uses it. Never called with nullptr.
    virtual void releaseTransition(ZQOpenglHandle handle) = 0;
    virtual void releaseFilter(ZQOpenglHandle handle) = 0;

    // The installed releaser (nullptr when none).
    static std::shared_ptr<ZQAVGLHandleReleaser> shared();
    static void setShared(std::shared_ptr<ZQAVGLHandleReleaser> releaser);

    // Hands the handle to the installed releaser; nullptr does nothing.
    static void giveUpTransition(ZQOpenglHandle handle);
    static void giveUpFilter(ZQOpenglHandle handle);
};
