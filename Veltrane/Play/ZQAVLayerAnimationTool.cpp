#include "Veltrane/Play/ZQAVLayerAnimationTool.h"

#include "platform/graphics/LayerRenderer.h"

#include <QPainter>

ZQAVLayerAnimationTool::ZQAVLayerAnimationTool(std::shared_ptr<graphics::Layer> videoLayer,
                                               std::shared_ptr<graphics::Layer> parentLayer,
                                               ZQAVContentLayer::RenderTarget target)
    : videoLayer_(std::move(videoLayer)), parentLayer_(std::move(parentLayer)), target_(target) {}

ZQAVLayerAnimationTool::Layers ZQAVLayerAnimationTool::takeLayers() const {
    Layers layers;
    // Sublayers are matched by position: the snapshot keeps the live order.
    layers.parent = parentLayer_->snapshot();
    const auto live = parentLayer_->sublayers();
    layers.videoIndex = live.indexOf(videoLayer_);
    return layers;
}

void ZQAVLayerAnimationTool::freezeLayers() {
    if (parentLayer_) frozen_ = takeLayers();
}

void ZQAVLayerAnimationTool::renderOverFrame(QImage& frame, const media::Time& time) {
    if (!parentLayer_ || frame.isNull()) return;
    // The video layer is the frame itself; the parent is drawn without it, so only the layers above the
    // video land on the frame.
    const Layers layers = frozen_ ? *frozen_ : takeLayers();
    const QSizeF layerSpace = layers.parent->state.bounds.size();
    if (layerSpace.isEmpty()) return;

    const double seconds = time.seconds();
    ZQAVContentLayer::RenderTargetScope scope(target_, seconds);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Layer space (the parent's bounds) onto the whole frame.
    painter.scale(frame.width() / layerSpace.width(), frame.height() / layerSpace.height());
    const auto& sublayers = layers.parent->sublayers;
    for (size_t i = 0; i < sublayers.size(); ++i) {
        if (std::ptrdiff_t(i) == layers.videoIndex) continue;
        graphics::LayerRenderer::render(sublayers[i], seconds, painter, layerSpace);
    }
}
