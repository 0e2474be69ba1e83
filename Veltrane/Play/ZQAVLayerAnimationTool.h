// ZQAVLayerAnimationTool — what an export lays over its frames (the Core Animation tool stand-in, in its
// post-processing form): a parent layer of the render size whose first sublayer is the video layer, with
// the stack layers above it in order. Each exported frame is the video layer's picture; the tool draws
// the parent layer's other sublayers over it at the frame's composition time.
//
// Picture-in-picture layers draw the frames pushed for this tool's render target (renderTarget()); the
// compositor of the same export pushes with that target. Ownership: shared by the builder's video
// composition and the export; made on the main thread, rendered on the export's worker thread from
// snapshots: a fresh one for every frame, or, once freezeLayers() ran, the one taken then for every frame
// (an export draws its layers as they were when it started, whatever the editors do meanwhile).
#pragma once

#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include "platform/graphics/Layer.h"
#include "platform/media/AnimationTool.h"

#include <QSizeF>

#include <cstddef>
#include <memory>
#include <optional>

class ZQAVLayerAnimationTool : public media::AnimationTool {
  public:
    // The tool over `parentLayer`, whose sublayer `videoLayer` stands for the video. Layer space is the
    // parent's bounds; `target` names the picture-in-picture frames to draw.
    ZQAVLayerAnimationTool(std::shared_ptr<graphics::Layer> videoLayer, std::shared_ptr<graphics::Layer> parentLayer,
                           ZQAVContentLayer::RenderTarget target = ZQAVContentLayer::makeRenderTarget());

    const std::shared_ptr<graphics::Layer>& videoLayer() const { return videoLayer_; }
    const std::shared_ptr<graphics::Layer>& parentLayer() const { return parentLayer_; }
    ZQAVContentLayer::RenderTarget renderTarget() const { return target_; }

    // Draws every sublayer of the parent except the video layer over `frame`, the parent's bounds mapped
    // onto the whole frame. Any thread.
    void renderOverFrame(QImage& frame, const media::Time& time) override;
    // From now on every frame draws the layers as they are now. Main thread, before rendering starts.
    void freezeLayers();

  private:
    struct Layers {
        std::shared_ptr<const graphics::LayerSnapshot> parent;
        std::ptrdiff_t videoIndex = -1;  // the video layer's place among the parent's sublayers
    };
    Layers takeLayers() const;

    const std::shared_ptr<graphics::Layer> videoLayer_;
    const std::shared_ptr<graphics::Layer> parentLayer_;
    const ZQAVContentLayer::RenderTarget target_;
    std::optional<Layers> frozen_;
};
