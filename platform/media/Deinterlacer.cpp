#include "platform/media/Deinterlacer.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QThread>

#include <algorithm>
#include <cstdio>

namespace media {

namespace {
// One frame out per frame in (not one per field), fields told apart by the frame's own flags, and only
// frames flagged interlaced touched.
constexpr const char* kFilterOptions = "mode=send_frame:parity=auto:deint=interlaced";

ff::FramePtr takeFrame(AVFrame* frame) {
    ff::FramePtr taken = ff::makeFrame();
    if (taken) av_frame_move_ref(taken.get(), frame);
    return taken;
}
}  // namespace

void Deinterlacer::GraphDeleter::operator()(AVFilterGraph* graph) const {
    avfilter_graph_free(&graph);
}

bool Deinterlacer::isInterlaced(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
    return (frame->flags & AV_FRAME_FLAG_INTERLACED) != 0;
#else
    return frame->interlaced_frame != 0;
#endif
}

bool Deinterlacer::sameShape(const AVFrame* frame) const {
    return frame->width == width_ && frame->height == height_ && frame->format == format_;
}

bool Deinterlacer::build(const AVFrame* frame) {
    graph_.reset(avfilter_graph_alloc());
    source_ = sink_ = nullptr;
    finished_ = false;
    if (!graph_) return false;
    // Several decoders run at once (player, export, thumbnails): a few threads each, as for decoding.
    graph_->nb_threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    const AVRational aspect =
        frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    char sourceArgs[160];
    std::snprintf(sourceArgs, sizeof sourceArgs,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", frame->width,
                  frame->height, frame->format, timeBase_.num, timeBase_.den, aspect.num, aspect.den);
    AVFilterContext* filter = nullptr;
    const bool made = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", sourceArgs,
                                                   nullptr, graph_.get()) >= 0 &&
                      avfilter_graph_create_filter(&filter, avfilter_get_by_name("bwdif"), "deinterlace",
                                                   kFilterOptions, nullptr, graph_.get()) >= 0 &&
                      avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr,
                                                   nullptr, graph_.get()) >= 0 &&
                      avfilter_link(source_, 0, filter, 0) >= 0 && avfilter_link(filter, 0, sink_, 0) >= 0 &&
                      avfilter_graph_config(graph_.get(), nullptr) >= 0;
    if (!made) {
        graph_.reset();
        source_ = sink_ = nullptr;
        return false;
    }
    width_ = frame->width;
    height_ = frame->height;
    format_ = frame->format;
    return true;
}

void Deinterlacer::drainInto() {
    if (!graph_) return;
    finish();
    for (ff::FramePtr out = ff::makeFrame(); out && pullFiltered(out.get()); out = ff::makeFrame())
        ready_.push_back(std::move(out));
    graph_.reset();
    source_ = sink_ = nullptr;
}

void Deinterlacer::push(AVFrame* frame) {
    engaged_ = true;
    // A new picture size or format (or frames after the end) needs a filter of its own; the one before
    // gives what it holds first, so the order stays.
    if (graph_ && (finished_ || !sameShape(frame))) drainInto();
    if (!graph_ && (failedFormat_ == frame->format || !build(frame))) {
        failedFormat_ = frame->format;
        ready_.push_back(takeFrame(frame));
        return;
    }
    if (av_buffersrc_add_frame(source_, frame) < 0 && frame->buf[0]) ready_.push_back(takeFrame(frame));
}

void Deinterlacer::finish() {
    // The end is refused only by a filter that failed: then nothing more comes out of it.
    if (graph_ && !finished_ && av_buffersrc_add_frame(source_, nullptr) < 0) {
        graph_.reset();
        source_ = sink_ = nullptr;
    }
    finished_ = true;
}

bool Deinterlacer::pull(AVFrame* frame) {
    if (!ready_.empty()) {
        av_frame_move_ref(frame, ready_.front().get());
        ready_.pop_front();
        return true;
    }
    return pullFiltered(frame);
}

bool Deinterlacer::pullFiltered(AVFrame* frame) {
    if (!graph_ || av_buffersink_get_frame(sink_, frame) < 0) return false;
    // The filter counts in half the stream's time base (it could make a frame of each field).
    if (frame->pts != AV_NOPTS_VALUE)
        frame->pts = av_rescale_q(frame->pts, av_buffersink_get_time_base(sink_), timeBase_);
    frame->best_effort_timestamp = frame->pts;
    return true;
}

void Deinterlacer::reset() {
    graph_.reset();
    source_ = sink_ = nullptr;
    ready_.clear();
    engaged_ = false;
    finished_ = false;
}

}  // namespace media
