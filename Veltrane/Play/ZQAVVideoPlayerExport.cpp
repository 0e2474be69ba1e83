// ZQAVVideoPlayer: lending the stack layers to a video export and taking them back.
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "platform/media/Player.h"

#include <cmath>

namespace {

// Kind of a stack layer; layers that are not content layers count as plain stack layers.
int64_t layerType(const std::shared_ptr<graphics::Layer>& layer) {
    const auto content = std::dynamic_pointer_cast<ZQAVContentLayer>(layer);
    return content ? content->type() : int64_t(ZQAVContentLayerTypeStack);
}

void updateLayer(const std::shared_ptr<graphics::Layer>& layer) {
    if (const auto content = std::dynamic_pointer_cast<ZQAVContentLayer>(layer)) content->update();
}

bool usableScale(double s) {
    return std::isfinite(s) && s > 0;
}

}  // namespace

QRectF ZQAVVideoPlayer::realRenderRectFromRenderSize(const QSizeF& renderSize) const {
    const QSizeF play = ZQAVDefaultSettings::playFrameSize();
    const double W = renderSize.width(), H = renderSize.height();
    const double pw = play.width(), ph = play.height();
    if (!(W > 0) || !(H > 0) || !(pw > 0) || !(ph > 0)) return {};
    const double k = (W / H > pw / ph) ? H / ph : W / pw;
    return QRectF((W - k * pw) / 2, (H - k * ph) / 2, k * pw, k * ph);
}

void ZQAVVideoPlayer::updateEffetLayersWithRenderSize(const QSizeF& renderSize) {
    for (const auto& layer : stackLayers_) layer->removeFromSuperlayer();
    effectLayersLent_ = true;
    exportRenderSize_ = renderSize;
    syncLayer()->setFrame(QRectF(0, 0, renderSize.width(), renderSize.height()));

    const QSizeF play = ZQAVDefaultSettings::playFrameSize();
    const QRectF R = realRenderRectFromRenderSize(renderSize);
    if (R.isEmpty()) return;  // nothing to scale to: the layers keep their frames
    exportHScale_ = R.height() / play.height();
    exportWScale_ = R.width() / play.width();
    for (const auto& layer : stackLayers_) scaleLayerForExport(layer);
}

void ZQAVVideoPlayer::scaleLayerForExport(const std::shared_ptr<graphics::Layer>& layer) const {
    const double W = exportRenderSize_.width(), H = exportRenderSize_.height();
    const QRectF R = realRenderRectFromRenderSize(exportRenderSize_);
    if (R.isEmpty() || !usableScale(exportWScale_) || !usableScale(exportHScale_)) return;
    const double s = std::max(exportWScale_, exportHScale_);
    const int64_t type = layerType(layer);
    if (type == ZQAVContentLayerTypeOverlay) {
        layer->setFrame(QRectF(0, 0, W, H));
        return;
    }
    const QRectF f = layer->frame();
    const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    if (type == ZQAVContentLayerTypeText) {
        const auto sublayers = layer->sublayers();
        if (!sublayers.isEmpty()) {
            double tx, ty;
            if (s > 1) {
                tx = w * (s - 1) / (2 * s);
                ty = h * (s - 1) / (2 * s);
            } else {
                tx = w * (s - 1);
                ty = h * (s - 1);
            }
            // Translate first, then scale: a point p goes to s * (p + t).
            sublayers.first()->setAffineTransform(QTransform(s, 0, 0, s, s * tx, s * ty));
        }
    }
    // The centre is scaled and moved by the letterbox offsets in both directions.
    layer->setFrame(QRectF((x + w / 2) * exportWScale_ - (w * s) / 2 + R.x(),
                           (y + h / 2) * exportHScale_ - (h * s) / 2 + R.y(), w * s, h * s));
    updateLayer(layer);
}

std::shared_ptr<ZQAVLayerAnimationTool> ZQAVVideoPlayer::videoAnimationToolWithRenderSize(
    const QSizeF& renderSize) {
    return videoAnimationToolWithRenderSize(renderSize, ZQAVContentLayer::makeRenderTarget());
}

std::shared_ptr<ZQAVLayerAnimationTool> ZQAVVideoPlayer::videoAnimationToolWithRenderSize(
    const QSizeF& renderSize, ZQAVContentLayer::RenderTarget target) {
    auto parent = graphics::Layer::create();
    auto video = graphics::Layer::create();
    const QRectF frame(0, 0, renderSize.width(), renderSize.height());
    parent->setFrame(frame);
    video->setFrame(frame);
    parent->addSublayer(video);
    for (const auto& layer : stackLayers_) parent->addSublayer(layer);
    return std::make_shared<ZQAVLayerAnimationTool>(video, parent, target);
}

void ZQAVVideoPlayer::resetEffectLayers() {
    const auto sync = syncLayer();
    const QRectF R = realRenderRectFromRenderSize(sync->bounds().size());
    const QSizeF play = ZQAVDefaultSettings::playFrameSize();
    sync->setFrame(QRectF(QPointF(0, 0), play));
    for (const auto& layer : stackLayers_) layer->removeFromSuperlayer();

    const double s = std::min(exportWScale_, exportHScale_);
    // Before any export (or after one at an empty size) the scales are 0: the layers keep their frames.
    const bool rescale = usableScale(exportWScale_) && usableScale(exportHScale_) && usableScale(s);
    for (const auto& layer : stackLayers_) {
        const int64_t type = layerType(layer);
        if (type == ZQAVContentLayerTypeOverlay) {
            layer->setFrame(QRectF(QPointF(0, 0), play));
        } else {
            if (type == ZQAVContentLayerTypeText) {
                const auto sublayers = layer->sublayers();
                if (!sublayers.isEmpty()) sublayers.first()->setAffineTransform(QTransform());
            }
            if (rescale) {
                const QRectF f = layer->frame();
                const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
                layer->setFrame(QRectF(((x + w / 2) - R.x()) / exportWScale_ - w / (2 * s),
                                       ((y + h / 2) - R.y()) / exportHScale_ - h / (2 * s), w / s, h / s));
            }
        }
        sync->addSublayer(layer);
        updateLayer(layer);
    }
    // The layers are back in preview coordinates: the export's scales must not apply to them again.
    exportWScale_ = exportHScale_ = 0;
    const bool backFromAnExport = effectLayersLent_;
    effectLayersLent_ = false;
    // Only the return from an export: the builder's own later call after a rebuild finds the frame on show
    // composed over the layers, and a seek then would overtake one the timeline has just asked for.
    if (backFromAnExport) composeShownFrameAgain();
}

void ZQAVVideoPlayer::composeShownFrameAgain() {
    // The frame on show was composed without the layers (an export held them, its warm-up sought while
    // they were away), and a player composes a frame only when asked to: a seek to where it stands asks
    // for the frame again. A playing player composes every coming frame anew anyway.
    const auto player = avplayer();
    if (!player || !player->currentItem() || player->rate() > 0) return;
    player->seekToTime(player->currentTime());
}
