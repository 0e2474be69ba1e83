// ZQEffectLayer — lays a text out as one character layer (ZQTextLayer) per composed character, line by line
// with horizontal (0 left, 1 centre, 2 right) and vertical (0 from y = 0, 1 centred, 2 ending at the
// height) alignment, and can play a staggered fly-in of the characters. `setText` builds the lines and the
// character layers; the next `setFrame` places them. Set the colour before the text: there is no default.
//
// A complete component that the engine does not show (a text item makes an empty one on a path nothing
// calls). Made with create(); main thread only.
#pragma once

#include "Veltrane/Utils/Custom/LayerView/ZQTextLayer.h"
#include "platform/graphics/AttributedText.h"
#include "platform/graphics/Layer.h"

#include <QColor>
#include <QList>

class ZQEffectLayer : public graphics::Layer {
  public:
    static std::shared_ptr<ZQEffectLayer> create();

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width) { strokeWidth_ = width; }
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color) { strokeColor_ = color; }
    // The system font of size 100 until one is set.
    graphics::Font font();
    void setFont(const graphics::Font& font) { font_ = font; }
    QString text() const { return text_; }
    void setText(const QString& text);
    const graphics::AttributedText& attributedText() const { return attributedText_; }
    void setAttributedText(const graphics::AttributedText& text) { attributedText_ = text; }
    const QList<graphics::AttributedText>& stringArray() const { return stringArray_; }
    const QList<std::shared_ptr<ZQTextLayer>>& layerMutableArray() const { return layerMutableArray_; }
    unsigned layerHorizontalAlignment() const { return horizontalAlignment_; }
    void setLayerHorizontalAlignment(unsigned alignment) { horizontalAlignment_ = alignment; }
    unsigned layerVerticalAlignment() const { return verticalAlignment_; }
    void setLayerVerticalAlignment(unsigned alignment) { verticalAlignment_ = alignment; }

    // The base behaviour, then the characters are placed in the new bounds.
    void setFrame(const QRectF& frame) override;
    // Every point hits the effect layer itself, never a character.
    std::shared_ptr<graphics::Layer> hitTest(const QPointF& point) override;
    // Each character i waits invisible 60 points (plus its height) below y = 0 for i × 0.2 s, then moves to
    // its place and fades in over 0.5 s (animation group "fixedShowAnimation").
    void startAnimation();

    double lineBeginX(const graphics::AttributedText& line) const;
    double beginY() const;
    void string2ArrayWithWrap();
    void updateLayerArrayCount();
    void updateLayerString();
    void updateLayerBounds();

    static const QString kShowAnimationKey;  // "fixedShowAnimation"

  protected:
    ZQEffectLayer() = default;

  private:
    QColor textColor_;
    double strokeWidth_ = 0;
    QColor strokeColor_;
    graphics::Font font_;
    QString text_;
    graphics::AttributedText attributedText_;
    QList<graphics::AttributedText> stringArray_;
    QList<std::shared_ptr<ZQTextLayer>> layerMutableArray_;
    unsigned horizontalAlignment_ = 1;
    unsigned verticalAlignment_ = 1;
};
