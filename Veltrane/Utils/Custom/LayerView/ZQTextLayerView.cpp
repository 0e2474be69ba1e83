/*
 * Packs the view's set properties into attribute maps and has the factory build the text layer
 * first, because the background layer copies its frame.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQTextLayerView.h"

QVariantMap ZQTextLayerView::textAttributes() const {
    QVariantMap attributes;
    // An empty string that is not null still gets in; the factory then swaps it for its
    // placeholder.
    if (!text_.isNull()) attributes.insert(kTextPerportyName, text_);
    if (font_) attributes.insert(kTextPerportyFont, QVariant::fromValue(*font_));
    if (textColor_.isValid()) attributes.insert(kTextPerportyColor, textColor_);
    if (!alignmentMode_.isNull()) attributes.insert(kTextPerportyAlignmentMode, alignmentMode_);
    if (textShadow_) attributes.insert(kTextPerportyShadow, QVariant::fromValue(*textShadow_));
    return attributes;
}

QVariantMap ZQTextLayerView::backgroundAttributes() const {
    QVariantMap attributes;
    if (bgColor_.isValid()) attributes.insert(kBgPerportyColor, bgColor_);
    return attributes;
}

void ZQTextLayerView::initLayer() {
    if (!textLayer_) textLayer_ = ZQAVOverlayerHelper::createTextLayerWithTextAttributes(textAttributes());
    if (!bgLayer_)
        bgLayer_ =
            ZQAVOverlayerHelper::createBackgroundLayerWithBgAttributes(backgroundAttributes(), textLayer_);
    // Added before the text layer, so that it is drawn behind the letters.
    layer()->addSublayer(bgLayer_);
    layer()->addSublayer(textLayer_);
    const QSizeF size = textLayer_->frame().size();
    layer()->setFrame(QRectF(origin_, size));
}
