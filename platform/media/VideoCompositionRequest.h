// media::VideoCompositionRequest — one output frame asked of a VideoCompositor: the composition time, the
// render context (size and output buffers), the instruction in effect and the source frame of every
// composition video track that has one at that time (BGRA, natural size, unrotated; none for a track
// that shows an empty segment there). Exactly one of the finish calls ends it; later calls are ignored.
// A request dropped unfinished reports an error, so its reader never waits forever.
//
// Made by a reader; the compositor may keep it and finish it from any thread.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/Time.h"
#include "platform/media/VideoCompositionInstruction.h"
#include "platform/media/VideoCompositionRenderContext.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>

namespace media {

class VideoCompositionRequest {
  public:
    struct Result {
        enum class Status { Composed, Failed, Cancelled };
        Status status = Status::Failed;
        QImage frame;       // when composed
        core::Error error;  // when failed
    };
    using Completion = std::function<void(Result)>;

    VideoCompositionRequest(const Time& compositionTime,
                            std::shared_ptr<VideoCompositionRenderContext> renderContext,
                            std::shared_ptr<VideoCompositionInstruction> instruction,
                            QHash<int, QImage> sourceFrames, Completion completion);
    ~VideoCompositionRequest();
    VideoCompositionRequest(const VideoCompositionRequest&) = delete;
    VideoCompositionRequest& operator=(const VideoCompositionRequest&) = delete;

    Time compositionTime() const { return compositionTime_; }
    const std::shared_ptr<VideoCompositionRenderContext>& renderContext() const { return renderContext_; }
    const std::shared_ptr<VideoCompositionInstruction>& videoCompositionInstruction() const {
        return instruction_;
    }
    // The tracks that have a source frame at this time.
    QList<int> sourceTrackIDs() const { return sourceFrames_.keys(); }
    // The frame of composition track `trackID` at this time; a null image when it has none.
    QImage sourceFrameByTrackID(int trackID) const { return sourceFrames_.value(trackID); }

    // Taken by value: a compositor that moves its buffer in keeps no second reference, so whoever receives
    // the frame may draw on it without a copy.
    void finishWithComposedVideoFrame(QImage frame);
    void finishWithError(const core::Error& error);
    void finishCancelledRequest();
    bool isFinished() const { return finished_.load(); }

  private:
    void finish(Result result);

    Time compositionTime_;
    std::shared_ptr<VideoCompositionRenderContext> renderContext_;
    std::shared_ptr<VideoCompositionInstruction> instruction_;
    QHash<int, QImage> sourceFrames_;
    Completion completion_;
    std::atomic<bool> finished_{false};
};

}  // namespace media
