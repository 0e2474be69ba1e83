#include "Veltrane/Play/ZQAVLayerAnimationTool.h"

#include "platform/graphics/LayerRenderer.h"

#include <QPainter>

ZQAVLayerAnimationTool::ZQAVLayerAnimationTool(std::shared_ptr<graphics::Layer> videoLayer,
                                               std::shared_ptr<graphics::Layer> parentLayer,
                                               ZQAVContentLayer::RenderTarget target)
    : videoLayer_(std::move(videoLayer)), parentLayer_(std::move(parentLayer)), target_(target) {}

void ZQAVLayerAnimationTool::renderOverFrame(QImage& frame, const media::Time& time) {
    if (!parentLayer_ || frame.isNull()) return;
    // The video layer is the frame itself; the parent is drawn without it, so only the layers above the
    // video land on the frame. Sublayers are matched by position: the snapshot keeps the live order.
    const auto snapshot = parentLayer_->snapshot();
    const auto live = parentLayer_->sublayers();
    const QSizeF layerSpace = snapshot->state.bounds.size();
    if (layerSpace.isEmpty()) return;

    const double seconds = time.seconds();
    ZQAVContentLayer::RenderTargetScope scope(target_, seconds);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Layer space (the parent's bounds) onto the whole frame.
    painter.scale(frame.width() / layerSpace.width(), frame.height() / layerSpace.height());
    const size_t count = std::min<size_t>(snapshot->sublayers.size(), size_t(live.size()));
    for (size_t i = 0; i < snapshot->sublayers.size(); ++i) {
        if (i < count && live[qsizetype(i)] == videoLayer_) continue;
        graphics::LayerRenderer::render(snapshot->sublayers[i], seconds, painter, layerSpace);
    }
}
