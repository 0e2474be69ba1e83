// media::Deinterlacer — turns the decoded frames of a video stream whose frames are flagged interlaced
// (two fields woven into one picture) into whole progressive pictures with FFmpeg's bwdif filter: one
// frame out per frame in, at the frame's own time, in the field order the frame gives; frames not flagged
// interlaced pass through it untouched. The filter is built on the first flagged frame only, so a
// progressive stream never builds one. It holds one frame back (it looks at the frame after the one it
// makes): `finish` at the end of the stream lets that frame out, `reset` at a seek forgets it. Owned by a
// VideoDecoder and used on its thread.
//
//   if (deinterlacer.engaged() || Deinterlacer::isInterlaced(frame)) deinterlacer.push(frame);
//   while (deinterlacer.pull(frame)) show(frame);
#pragma once

#include "platform/media/FFmpegPtr.h"

#include <deque>

struct AVFilterGraph;
struct AVFilterContext;

namespace media {

class Deinterlacer {
public:
    // `timeBase`: that of the stream, in which frames come in and go out.
    explicit Deinterlacer(AVRational timeBase = AVRational{1, 1}) : timeBase_(timeBase) {}

    // Whether the frame holds two fields woven together, as its stream flags it.
    static bool isInterlaced(const AVFrame* frame);
    // Whether frames go through the filter: from the first push until `reset`.
    bool engaged() const { return engaged_; }

    // Takes `frame` (its `pts` in the stream's time base) and leaves it empty. A frame the filter cannot
    // take (a pixel format it does not know) comes out again as it went in.
    void push(AVFrame* frame);
    // No frames follow: the one held back comes out.
    void finish();
    bool finished() const { return finished_; }
    // The next frame out into `frame` (empty before), with its `pts` and best-effort time in the stream's
    // time base; false when none is ready.
    bool pull(AVFrame* frame);
    // Forgets every frame held (a seek follows); the next push starts afresh.
    void reset();

private:
    struct GraphDeleter {
        void operator()(AVFilterGraph* graph) const;
    };
    // Builds the filter for frames shaped like `frame`; false when FFmpeg cannot.
    bool build(const AVFrame* frame);
    // Everything the current filter still gives, into `ready_`, after it was told that no frame follows.
    void drainInto();
    // The filter's next frame, times in the stream's time base.
    bool pullFiltered(AVFrame* frame);
    bool sameShape(const AVFrame* frame) const;

    AVRational timeBase_;
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int width_ = 0, height_ = 0, format_ = -1;
    int failedFormat_ = -1;  // a pixel format the filter would not take: its frames pass as they are
    bool engaged_ = false;
    bool finished_ = false;
    std::deque<ff::FramePtr> ready_;  // frames out, in order, before the filter's own
};

}  // namespace media
