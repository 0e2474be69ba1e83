// ZQTextLayerView — a layer view that shows one text layer over a coloured background layer, both made by
// ZQAVOverlayerHelper from the view's text and background attributes. The layers are built once, while the
// view is made, so a new view shows the factory's defaults ("Input text", white Helvetica 30, centred, no
// background colour) at its origin; properties set later do not rebuild them.
//
// Made with ZQLayerView::create<ZQTextLayerView>(); main thread only.
#pragma once

#include "Veltrane/Utils/Custom/LayerView/ZQLayerView.h"
#include "Veltrane/Utils/Custom/LayerView/ZQStrokeColorTextLayer.h"
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "platform/graphics/Font.h"

#include <QColor>
#include <QPointF>
#include <QVariantMap>

#include <optional>

class ZQTextLayerView : public ZQLayerView {
  public:
    std::optional<graphics::Font> font() const { return font_; }
    void setFont(const std::optional<graphics::Font>& font) { font_ = font; }
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    QString alignmentMode() const { return alignmentMode_; }
    void setAlignmentMode(const QString& mode) { alignmentMode_ = mode; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }
    std::optional<ZQAVTextShadow> textShadow() const { return textShadow_; }
    void setTextShadow(const std::optional<ZQAVTextShadow>& shadow) { textShadow_ = shadow; }
    QPointF origin() const { return origin_; }
    void setOrigin(const QPointF& origin) { origin_ = origin; }
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& color) { bgColor_ = color; }
    float bgRadius() const { return bgRadius_; }
    void setBgRadius(float radius) { bgRadius_ = radius; }
    std::shared_ptr<ZQStrokeColorTextLayer> textLayer() const { return textLayer_; }
    void setTextLayer(std::shared_ptr<ZQStrokeColorTextLayer> layer) { textLayer_ = std::move(layer); }
    std::shared_ptr<graphics::Layer> bgLayer() const { return bgLayer_; }
    void setBgLayer(std::shared_ptr<graphics::Layer> layer) { bgLayer_ = std::move(layer); }

    // The text-attribute dictionary of the view's properties; unset properties leave their key out.
    QVariantMap textAttributes() const;
    // {kBgPerportyColor: bgColor} when a background colour is set.
    QVariantMap backgroundAttributes() const;

  protected:
    friend class ZQLayerView;
    ZQTextLayerView() = default;
    void initLayer() override;

  private:
    std::optional<graphics::Font> font_;
    QString text_;
    QString alignmentMode_;
    QColor textColor_;
    std::optional<ZQAVTextShadow> textShadow_;
    QPointF origin_;
    QColor bgColor_;
    float bgRadius_ = 0;
    std::shared_ptr<ZQStrokeColorTextLayer> textLayer_;
    std::shared_ptr<graphics::Layer> bgLayer_;
};
