/*
 * Carries one frame's inputs and delivers its outcome once. The public finish calls and the
 * destructor all end in finish(), where an atomic flag lets only the first through to the
 * completion.
 */
#include "platform/media/VideoCompositionRequest.h"

namespace media {

VideoCompositionRequest::VideoCompositionRequest(const Time& compositionTime,
                                                 std::shared_ptr<VideoCompositionRenderContext> renderContext,
                                                 std::shared_ptr<VideoCompositionInstruction> instruction,
                                                 QHash<int, QImage> sourceFrames, Completion completion)
    : compositionTime_(compositionTime),
      renderContext_(std::move(renderContext)),
      instruction_(std::move(instruction)),
      sourceFrames_(std::move(sourceFrames)),
      completion_(std::move(completion)) {}

VideoCompositionRequest::~VideoCompositionRequest() {
    // The completion then runs inside the destructor, on whichever thread let go of the last
    // reference.
    if (!finished_.load())
        finish(Result{
            Result::Status::Failed, QImage(),
            core::Error("media.compositor", 1, "The compositor dropped the request without finishing it.")});
}

void VideoCompositionRequest::finishWithComposedVideoFrame(QImage frame) {
    finish(Result{Result::Status::Composed, std::move(frame), core::Error()});
}

void VideoCompositionRequest::finishWithError(const core::Error& error) {
    finish(Result{Result::Status::Failed, QImage(), error});
}

void VideoCompositionRequest::finishCancelledRequest() {
    finish(Result{Result::Status::Cancelled, QImage(), {}});
}

void VideoCompositionRequest::finish(Result result) {
    // exchange returns the old value, so of two threads finishing together one sees false and goes
    // on while the other returns. The flag is set before the completion runs, so isFinished() can
    // be true while it is still running.
    if (finished_.exchange(true)) return;
    if (completion_) completion_(std::move(result));
    // Releases what the completion captured now, even if the compositor keeps the request.
    completion_ = nullptr;
}

}  // namespace media
