// ZQAVTransitionHandleMap — the GPU transition handles one compositor holds: per main clip the handle made
// for the clip's transition code while the compositor draws inside the clip's window. A handle is given up
// (to the `release` function: the deferred releaser) when the clip leaves its window, when its code
// changes, when the clip no longer exists, and when the map is destroyed. Handles of two compositors never
// mix, so no compositor gives up a handle another one draws with.
//
// Owned by its compositor and used under the compositor's lock (one thread at a time); the count may be
// read from any thread.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVGLHandleReleaser.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class ZQAVBaseItem;

class ZQAVTransitionHandleMap {
  public:
    // Makes the handle of engine transition 1 to 59; nullptr when the engine cannot.
    using Create = std::function<ZQOpenglHandle(uint32_t engineTransitionId)>;
    using Release = std::function<void(ZQOpenglHandle)>;

    ZQAVTransitionHandleMap(Create create, Release release);
    ~ZQAVTransitionHandleMap();
    ZQAVTransitionHandleMap(const ZQAVTransitionHandleMap&) = delete;
    ZQAVTransitionHandleMap& operator=(const ZQAVTransitionHandleMap&) = delete;

    // The handle of `clip` for `transitionType` (101 to 159) inside its window: the held one when it was
    // made for that code, else a new one (a handle of another code is given up first). nullptr for a CPU
    // code (the held handle, if any, is given up) or when the engine makes none (tried again next call).
    ZQOpenglHandle handleInWindow(const std::shared_ptr<ZQAVBaseItem>& clip, int64_t transitionType);
    // Takes `handle`, made elsewhere for `clip` and `transitionType`, as the clip's handle (any other handle
    // of the clip is given up). When the clip already holds one for that code, `handle` is given up instead.
    void adopt(const std::shared_ptr<ZQAVBaseItem>& clip, int64_t transitionType, ZQOpenglHandle handle);
    // Whether `clip` holds a handle made for `transitionType`.
    bool holds(const std::shared_ptr<ZQAVBaseItem>& clip, int64_t transitionType) const;
    // The clip is drawn outside its window: its handle, if any, is given up.
    void leaveWindow(const ZQAVBaseItem* clip);
    // Gives up the handles of clips that no longer exist.
    void dropVanishedClips();
    // Gives up every handle but that of `clip` (null: all): what a frame drew no window of is not kept.
    void keepOnly(const ZQAVBaseItem* clip);
    // Gives up every handle.
    void releaseAll();
    std::size_t count() const { return count_.load(); }

  private:
    struct Entry {
        std::weak_ptr<ZQAVBaseItem> clip;
        int64_t transitionType = 0;
        ZQOpenglHandle handle = nullptr;
    };
    void erase(std::map<const ZQAVBaseItem*, Entry>::iterator it);

    Create create_;
    Release release_;
    std::map<const ZQAVBaseItem*, Entry> entries_;
    std::atomic<std::size_t> count_{0};
};
