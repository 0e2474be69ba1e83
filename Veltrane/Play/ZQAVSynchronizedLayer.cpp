#include "Veltrane/Play/ZQAVSynchronizedLayer.h"

#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include "platform/graphics/LayerRenderer.h"

#include <QPainter>

namespace {

// Draws the sublayers of the synchronised layer over the player's frames, each as a root in the frame's
// coordinates, with the player's picture-in-picture frames.
class SyncLayerOverlay : public media::AnimationTool {
  public:
    explicit SyncLayerOverlay(std::weak_ptr<graphics::Layer> layer) : layer_(std::move(layer)) {}

    void renderOverFrame(QImage& frame, const media::Time& time) override {
        auto layer = layer_.lock();
        if (!layer || frame.isNull()) return;
        const auto snapshot = layer->snapshot();
        if (snapshot->sublayers.empty()) return;
        const double seconds = time.seconds();
        ZQAVContentLayer::RenderTargetScope scope(ZQAVContentLayer::kPlayerRenderTarget, seconds);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size(frame.size());
        for (const graphics::LayerSnapshot& sublayer : snapshot->sublayers)
            graphics::LayerRenderer::render(sublayer, seconds, painter, size);
    }

  private:
    const std::weak_ptr<graphics::Layer> layer_;
};

}  // namespace

std::shared_ptr<ZQAVSynchronizedLayer> ZQAVSynchronizedLayer::create() {
    std::shared_ptr<ZQAVSynchronizedLayer> layer(new ZQAVSynchronizedLayer());
    layer->overlay_ = std::make_shared<SyncLayerOverlay>(layer);
    return layer;
}

ZQAVSynchronizedLayer::ZQAVSynchronizedLayer() {
    // The player draws the stack layers into its frames; a tree renderer must not draw them again.
    graphics::Layer::setHidden(true);
}
