// media::VideoComposition — how a composition's video becomes output frames: the frame duration (the
// output frame rate), the render size, the instructions that say which compositor covers which times, the
// factory of the custom compositor that draws each frame, and the animation tool an export lays over
// every frame.
//
// Built and changed on the main thread. A reader or an export takes a copy() when it starts; the copy
// shares the instructions (which lock their own fields) and the animation tool.
#pragma once

#include "platform/media/AnimationTool.h"
#include "platform/media/VideoCompositionInstruction.h"
#include "platform/media/VideoCompositor.h"

#include <QList>
#include <QSize>

#include <memory>

namespace media {

class VideoComposition {
  public:
    static std::shared_ptr<VideoComposition> create();

    // 1/30 s unless set.
    Time frameDuration() const { return frameDuration_; }
    void setFrameDuration(const Time& duration) { frameDuration_ = duration; }
    QSize renderSize() const { return renderSize_; }
    void setRenderSize(const QSize& size) { renderSize_ = size; }

    const QList<std::shared_ptr<VideoCompositionInstruction>>& instructions() const { return instructions_; }
    void setInstructions(const QList<std::shared_ptr<VideoCompositionInstruction>>& instructions);
    // The first instruction that covers `time`, or null.
    std::shared_ptr<VideoCompositionInstruction> instructionForTime(const Time& time) const;

    const VideoCompositorFactory& customVideoCompositorFactory() const { return compositorFactory_; }
    void setCustomVideoCompositorFactory(VideoCompositorFactory factory) {
        compositorFactory_ = std::move(factory);
    }

    // Null when no layers are to be laid over the frames.
    const std::shared_ptr<AnimationTool>& animationTool() const { return animationTool_; }
    void setAnimationTool(std::shared_ptr<AnimationTool> tool) { animationTool_ = std::move(tool); }

    std::shared_ptr<VideoComposition> copy() const { return std::make_shared<VideoComposition>(*this); }

  private:
    Time frameDuration_ = Time::make(1, 30);
    QSize renderSize_;
    QList<std::shared_ptr<VideoCompositionInstruction>> instructions_;
    VideoCompositorFactory compositorFactory_;
    std::shared_ptr<AnimationTool> animationTool_;
};

}  // namespace media
