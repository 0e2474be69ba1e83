/*
 * Builds a view's root layer and fresh random identifier first, so both exist when the subclass
 * adds its sublayers.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQLayerView.h"

#include <QUuid>

void ZQLayerView::initWithFrame(const QRectF& frame) {
    layer_ = graphics::Layer::create();
    layer_->setFrame(frame);
    setup();
}

void ZQLayerView::setup() {
    if (!layer_) layer_ = graphics::Layer::create();
    layerId_ = QUuid::createUuid().toString(QUuid::Id128).toLower();
    initLayer();
}
