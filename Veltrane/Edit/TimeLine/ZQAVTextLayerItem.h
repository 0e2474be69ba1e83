// ZQAVTextLayerItem — one line (or block) of styled text over the video: a layer item without a media file
// whose content layer (kind 4) carries a text layer (ZQStrokeColorTextLayer). It keeps the text and its
// style (font, size, colour, bold, italic, underline, alignment) and lays the text out itself: every style
// change rebuilds the attributed string, sizes the text layer to it (20 by 8 points larger) and the item's
// frame to the text layer (keeping the frame's origin), and seeks the player to the item's start so the
// paused preview shows the result.
//
// A font name no installed font answers to leaves the item without a font; the text is then laid out in
// the default face, but keeps its colour, underline and bold outline.
//
// Ownership: the item owns its text layer and content layer from creation (or decoding) on; the builder
// hosts the content layer. Threads: main thread only (the compositor reads only the base stack fields).
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"
#include "Veltrane/Utils/Custom/LayerView/ZQEffectLayer.h"
#include "Veltrane/Utils/Custom/LayerView/ZQStrokeColorTextLayer.h"
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "platform/graphics/AttributedText.h"
#include "platform/graphics/Font.h"

#include <QColor>
#include <QVariantMap>

#include <optional>

class ZQAVTextLayerItem : public ZQAVBaseStackItem {
  public:
    // Helvetica at `fontSize`, white, centred; range (0, default layer duration); the layers made, the text
    // not yet laid out (attributes and attributedString stay empty until a setter lays it out).
    static std::shared_ptr<ZQAVTextLayerItem> create(const QString& text, double fontSize,
                                                     const media::Time& atTime);
    static std::shared_ptr<ZQAVTextLayerItem> createWithCoder(core::KeyedUnarchiver& coder);
    ~ZQAVTextLayerItem() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    // A null font when none was found.
    graphics::Font font() const { return font_; }
    void setFont(const graphics::Font& font);
    QString fontName() const { return fontName_; }
    void setFontName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QString alignmentMode() const { return alignmentMode_; }
    // Changes the text layer at once, without a new layout.
    void setAlignmentMode(const QString& mode);
    bool isBoldFont() const { return isBoldFont_; }
    void setIsBoldFont(bool bold);
    bool isItalicFont() const { return isItalicFont_; }
    void setIsItalicFont(bool italic);
    bool haveUnderLine() const { return haveUnderLine_; }
    void setHaveUnderLine(bool underline);
    // Colours the content layer's background (invalid: none).
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& color);
    double scale() const { return scale_; }
    void setScale(double scale);

    // Carried values: stored, copied and (all but center, textShadow and bgRadius) archived.
    double rotateAngles() const { return rotateAngles_; }
    void setRotateAngles(double angles) { rotateAngles_ = angles; }
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color) { strokeColor_ = color; }
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width) { strokeWidth_ = width; }
    QPointF center() const { return center_; }
    void setCenter(const QPointF& center) { center_ = center; }
    std::optional<ZQAVTextShadow> textShadow() const { return textShadow_; }
    void setTextShadow(const std::optional<ZQAVTextShadow>& shadow) { textShadow_ = shadow; }
    float bgRadius() const { return bgRadius_; }
    void setBgRadius(float radius) { bgRadius_ = radius; }

    // The last layout's attributes and string (none before the first layout).
    std::optional<graphics::TextAttributes> attributes() const { return attributes_; }
    std::optional<graphics::AttributedText> attributedString() const { return attributedString_; }

    std::shared_ptr<ZQStrokeColorTextLayer> textLayer() const { return textLayer_; }
    void setTextLayer(std::shared_ptr<ZQStrokeColorTextLayer> layer) { textLayer_ = std::move(layer); }
    // Text-attribute dictionary (ZQAVOverlayerHelper keys), made on first request: Helvetica at the current
    // size, white, centred.
    QVariantMap defaultAttribute();
    void setDefaultAttribute(const QVariantMap& attributes) { defaultAttribute_ = attributes; }
    // The per-character effect layer, made on first request; refreshTextLayer replaces it inside the
    // content layer. Nothing in the engine shows it.
    std::shared_ptr<ZQEffectLayer> textlayerForIOS();
    void setTextlayerForIOS(std::shared_ptr<ZQEffectLayer> layer) { textlayerForIOS_ = std::move(layer); }
    void refreshTextLayer();
    void refreshLayer() {}

    void setupDefaultSettings();
    // Makes the text layer and the content layer once.
    void setupLayer();
    // The layout (see the class comment).
    void updateTextLayer();
    // The font named `fontName` at `fontSize`, slanted by 24°.
    void applyItalicFont();
    // The same font with the bold trait (the font itself when null).
    static graphics::Font boldFont(const graphics::Font& font);

    // Made from text, size and start, then frame, range, colour, scale, rotation, centre, stroke, font name,
    // font, italic, bold, underline, alignment, shadow and background radius through the setters, and the
    // motion code without an animation.
    std::shared_ptr<ZQAVBaseItem> copy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVTextLayerItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVBaseStackItem"), QStringLiteral("ZQAVBaseItem")};
    }
    void encode(core::KeyedArchiver& coder) const override;

    static constexpr double kItalicAngle = 0.41887903;  // 24°

  protected:
    ZQAVTextLayerItem() = default;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    static graphics::Font fontNamed(const QString& name, double size);
    static graphics::Font helvetica(double size);

    QString text_;
    double fontSize_ = 0;
    graphics::Font font_;
    QString fontName_;
    QColor color_;
    QString alignmentMode_;
    bool isBoldFont_ = false, isItalicFont_ = false, haveUnderLine_ = false;
    QColor bgColor_;
    double scale_ = 0, rotateAngles_ = 0;
    QColor strokeColor_;
    double strokeWidth_ = 0;
    QPointF center_;
    std::optional<ZQAVTextShadow> textShadow_;
    float bgRadius_ = 0;
    std::optional<graphics::TextAttributes> attributes_;
    std::optional<graphics::AttributedText> attributedString_;
    std::shared_ptr<ZQStrokeColorTextLayer> textLayer_;
    std::optional<QVariantMap> defaultAttribute_;
    std::shared_ptr<ZQEffectLayer> textlayerForIOS_;
};
