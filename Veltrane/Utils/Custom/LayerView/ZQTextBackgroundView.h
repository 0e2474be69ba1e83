// ZQTextBackgroundView — the background sublayer of one character layer (ZQTextLayer) of the effect text
// layer: it carries the character's text, attributed string, stroke settings, colours and its place in the
// word, and is shaped by its character layer. It draws nothing of its own.
//
// Made and owned (as a sublayer) by its ZQTextLayer; main thread only.
#pragma once

#include "platform/graphics/AttributedText.h"
#include "platform/graphics/Layer.h"

#include <QColor>
#include <QVariantMap>

class ZQTextBackgroundView : public graphics::Layer {
  public:
    static std::shared_ptr<ZQTextBackgroundView> create();

    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    const graphics::AttributedText& string() const { return string_; }
    void setString(const graphics::AttributedText& string) { string_ = string; }
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width) { strokeWidth_ = width; }
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color) { strokeColor_ = color; }
    QVariantMap attributeDictionary() const { return attributeDictionary_; }
    void setAttributeDictionary(const QVariantMap& map) { attributeDictionary_ = map; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }
    unsigned locationType() const { return locationType_; }
    void setLocationType(unsigned type) { locationType_ = type; }

  protected:
    ZQTextBackgroundView() = default;

  private:
    QString text_;
    graphics::AttributedText string_;
    double strokeWidth_ = 0;
    QColor strokeColor_;
    QVariantMap attributeDictionary_;
    QColor textColor_;
    unsigned locationType_ = 0;
};
