/*
 * Holds one character's text and stroke values and mirrors them to a background sublayer that is
 * created on demand. The setters here store a value and then forward it, while the location type
 * also decides the background's frame.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQTextLayer.h"

std::shared_ptr<ZQTextLayer> ZQTextLayer::create() {
    return std::shared_ptr<ZQTextLayer>(new ZQTextLayer());
}

std::shared_ptr<ZQTextBackgroundView> ZQTextLayer::textLayer() {
    // The pointer is weak because the sublayer list keeps the background alive; once it has
    // expired, a new one is made.
    if (auto kept = textLayer_.lock()) return kept;
    auto background = ZQTextBackgroundView::create();
    background->setMasksToBounds(false);
    addSublayer(background);
    textLayer_ = background;
    return background;
}

void ZQTextLayer::setLocationType(unsigned type) {
    locationType_ = type;
    // The size is read now and not tracked, so this must be called again after the frame changes.
    const QSizeF size = frame().size();
    const double W = size.width(), H = size.height();
    auto background = textLayer();
    switch (type) {
        case 0:
            background->setFrame(QRectF(-W / 2, -H / 2, 2 * W, 2 * H));
            break;
        case 1:
            // A 20 by 40 character gets (-10, -20, 30, 80): half a width extra on the left, none
            // on the right, where the next character continues.
            background->setFrame(QRectF(-W / 2, -H / 2, 1.5 * W, 2 * H));
            break;
        case 2:
            background->setFrame(QRectF(0, -H / 2, W, 2 * H));
            break;
        case 3:
            background->setFrame(QRectF(0, -H / 2, 1.5 * W, 2 * H));
            break;
        default:
            break;
    }
    background->setLocationType(type);
}

void ZQTextLayer::setText(const QString& text) {
    text_ = text;
    textLayer()->setText(text);
}

void ZQTextLayer::setString(const graphics::AttributedText& string) {
    // ZQEffectLayer measures this string to size the character's frame.
    string_ = string;
    textLayer()->setString(string);
}

void ZQTextLayer::setStrokeWidth(double width) {
    strokeWidth_ = width;
    textLayer()->setStrokeWidth(width);
}

void ZQTextLayer::setStrokeColor(const QColor& color) {
    strokeColor_ = color;
    textLayer()->setStrokeColor(color);
}

void ZQTextLayer::layerWithStrokeColor(const QColor& strokeColor, double strokeWidth, const QColor& textColor,
                                       const QString& text, const QVariantMap& attributes) {
    strokeColor_ = strokeColor;
    strokeWidth_ = strokeWidth;
    text_ = text;
    attributeDictionary_ = attributes;
    textColor_ = textColor;
}
