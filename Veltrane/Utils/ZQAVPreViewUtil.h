// ZQAVPreViewUtil — the one process-wide record of the library preview the engine's player is showing: the
// kind (animated picture, transition, filter), the transition or filter code, the GPU handle that renders
// it, and the decoded frames of an animated picture. The player writes it when a preview starts and ends;
// the preview compositor (ZQAVPreviewComposition) reads it, and keeps the GPU handle in it, every frame.
//
// The record owns the handle it holds: replacing it (setGlTransition, or the player's setGlTransition
// (nullptr) at the start and end of a preview) hands the old one to ZQGLDeferredReleaser, which destroys
// it once no preview frame uses it. A compositor reads and uses the handle inside a
// ZQGLDeferredReleaser::FrameScope.
//
// Threads: the player writes on the main thread, the compositor reads on its rendering thread; every
// accessor works under the record's own short lock. The player changes kind, codes and frames only while
// no preview item is attached, so one preview's frames see one settled record.
#pragma once

#include "Veltrane/Utils/AnimatedImage/ZQAnimatedImageFrame.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <mutex>

using ZQOpenglHandle = void*;

enum ZQAVPreViewType : int64_t {
    ZQAVPreViewTypeNone = 0,
    ZQAVPreViewTypeGIF = 1,
    ZQAVPreViewTypeTransition = 2,
    ZQAVPreViewTypeFilter = 3,
};

class ZQAVPreViewUtil {
  public:
    // The shared record, made on first use and never destroyed.
    static ZQAVPreViewUtil& instance();

    // Kind 1: reads the file and decodes its frames (replacing the earlier ones) and their total delay. A
    // file that cannot be read or decoded leaves frames and total as they were.
    void setupGIFPreViewWithPath(const QString& path);
    // Kind 2 / 3; nothing else changes.
    void setupTransition();
    void setupFilter();

    // The animated picture's frame shown `seconds` into the preview: the frames loop with period
    // gifTotalTime, each held for its own delay. A null picture without frames.
    QImage imageRefAtTime(double seconds) const;

    // Empties the frames; kind, codes, total and handle stay.
    void destory();

    ZQAVPreViewType preViewType() const;
    void setPreViewType(ZQAVPreViewType type);
    // Transition code (1 to 6 CPU, 101 to 159 GPU) / filter code (101 to 128 GPU) of the preview.
    int64_t transitionType() const;
    void setTransitionType(int64_t type);
    int64_t filterType() const;
    void setFilterType(int64_t type);

    // GPU transition or filter handle of the current preview (nullptr: none).
    ZQOpenglHandle glTransition() const;
    // Stores `handle`, made for effect code `code` (the transition or filter code, 0 unknown); a different
    // handle held before is released (deferred) as a transition handle for kind 2, else as a filter handle.
    void setGlTransition(ZQOpenglHandle handle, int64_t code = 0);
    // The code the held handle was made for (0 when none or unknown).
    int64_t glTransitionCode() const;

    ZQAnimatedImageFrameList gifFrames() const;
    void setGifFrames(const ZQAnimatedImageFrameList& frames);
    double gifTotalTime() const;
    void setGifTotalTime(double seconds);

    // Puts the record back to its first state (releasing any handle); for tests between cases.
    void resetForTesting();

    ZQAVPreViewUtil(const ZQAVPreViewUtil&) = delete;
    ZQAVPreViewUtil& operator=(const ZQAVPreViewUtil&) = delete;

  private:
    ZQAVPreViewUtil() = default;
    ~ZQAVPreViewUtil() = default;

    mutable std::mutex mutex_;
    ZQAVPreViewType preViewType_ = ZQAVPreViewTypeNone;
    int64_t transitionType_ = 0;
    int64_t filterType_ = 0;
    ZQOpenglHandle glTransition_ = nullptr;
    int64_t glTransitionCode_ = 0;
    bool glTransitionIsFilter_ = false;
    ZQAnimatedImageFrameList gifFrames_;
    double gifTotalTime_ = 0.0;
};
