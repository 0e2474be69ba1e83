// ZQTextLayer — one character of the per-character effect text layer (ZQEffectLayer): it carries the
// character's attributed string and stroke settings, passes them on to its background sublayer
// (ZQTextBackgroundView, made on first use), and shapes that background by the character's place in its
// word (`locationType`: 0 alone, 1 first, 2 inside, 3 last), so that the backgrounds of a word join into one
// band reaching half a character beyond the word and half a character height above and below it.
// Neither layer draws the character itself.
//
// Made and owned (as sublayers) by ZQEffectLayer; main thread only.
#pragma once

#include "Veltrane/Utils/Custom/LayerView/ZQTextBackgroundView.h"

class ZQTextLayer : public graphics::Layer {
  public:
    static std::shared_ptr<ZQTextLayer> create();

    // The background sublayer, made and added on first use.
    std::shared_ptr<ZQTextBackgroundView> textLayer();

    unsigned locationType() const { return locationType_; }
    // Stores the type and shapes the background from the current frame (other types leave it alone).
    void setLocationType(unsigned type);
    QString text() const { return text_; }
    void setText(const QString& text);
    const graphics::AttributedText& string() const { return string_; }
    void setString(const graphics::AttributedText& string);
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width);
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color);
    QVariantMap attributeDictionary() const { return attributeDictionary_; }
    void setAttributeDictionary(const QVariantMap& map) { attributeDictionary_ = map; }
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }

    // Stores the five values without passing them on to the background.
    void layerWithStrokeColor(const QColor& strokeColor, double strokeWidth, const QColor& textColor,
                              const QString& text, const QVariantMap& attributes);

  protected:
    ZQTextLayer() = default;

  private:
    unsigned locationType_ = 0;
    QString text_;
    graphics::AttributedText string_;
    double strokeWidth_ = 0;
    QColor strokeColor_;
    QVariantMap attributeDictionary_;
    QColor textColor_;
    std::weak_ptr<ZQTextBackgroundView> textLayer_;
};
