/*
 * Keeps styled text and the layers that show it in agreement. Creation caches a dictionary of
 * default attributes, copies it into the style fields and builds a text layer inside a content
 * layer. After that the style setters change a field, adjust the font if needed and end in
 * updateTextLayer, which measures the text anew and resizes the layer and the item. The alignment
 * and background setters act on a layer directly instead.
 */
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "platform/graphics/FontCatalog.h"

#include <cmath>

std::shared_ptr<ZQAVTextLayerItem> ZQAVTextLayerItem::create(const QString& text, double fontSize,
                                                             const media::Time& atTime) {
    return makeItem<ZQAVTextLayerItem>([&](ZQAVTextLayerItem& item) {
        item.initWithAsset(nullptr, atTime);
        item.text_ = text;
        item.fontSize_ = fontSize;
        // The size has to be set before this call, because the dictionary is built with a
        // Helvetica of the current size and then cached. The text is added and the result stored
        // back so that setupLayer makes the text layer with it.
        QVariantMap defaults = item.defaultAttribute();
        defaults.insert(kTextPerportyName, text);
        item.defaultAttribute_ = defaults;
        item.setTimeRange(
            media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()));
        // The style fields are filled from the cached defaults before the layers are made from the
        // same dictionary, so both start out alike.
        item.setupDefaultSettings();
        item.setupLayer();
    });
}

ZQAVTextLayerItem::~ZQAVTextLayerItem() = default;

graphics::Font ZQAVTextLayerItem::fontNamed(const QString& name, double size) {
    // An unknown name gives a null font, which callers have to check for with isNull().
    return graphics::FontCatalog::fontWithName(name, size).value_or(graphics::Font());
}

graphics::Font ZQAVTextLayerItem::helvetica(double size) {
    const graphics::Font font = fontNamed(QStringLiteral("Helvetica"), size);
    // Only the default font falls back to the system font; a name chosen through the setters stays
    // without a font when it is not found.
    return font.isNull() ? graphics::FontCatalog::systemFont(size) : font;
}

QVariantMap ZQAVTextLayerItem::defaultAttribute() {
    // Built once: a later change of fontSize_ does not alter the cached dictionary.
    if (!defaultAttribute_) {
        defaultAttribute_ = QVariantMap{
            {kTextPerportyFont, QVariant::fromValue(helvetica(fontSize_))},
            {kTextPerportyColor, QColor(Qt::white)},
            {kTextPerportyAlignmentMode, QString::fromLatin1(graphics::kAlignmentCenter)},
        };
    }
    return *defaultAttribute_;
}

void ZQAVTextLayerItem::setupDefaultSettings() {
    const QVariantMap defaults = defaultAttribute();
    font_ = defaults.value(kTextPerportyFont).value<graphics::Font>();
    color_ = defaults.value(kTextPerportyColor).value<QColor>();
    alignmentMode_ = defaults.value(kTextPerportyAlignmentMode).toString();
    fontName_ = font_.name();
}

void ZQAVTextLayerItem::setupLayer() {
    // A second call would otherwise replace the layers while the old content layer might still be
    // in use.
    if (textLayer_) return;
    textLayer_ = ZQAVOverlayerHelper::createTextLayerWithTextAttributes(defaultAttribute());
    // The item takes its first frame from the text layer, and the content layer below is placed
    // from that frame, so this has to come before it.
    setFrame(textLayer_->frame());
    auto content = ZQAVContentLayer::create();
    setContentLayer(content);
    content->setType(ZQAVContentLayerTypeText);
    content->setBackgroundColor(Qt::transparent);
    content->setFrame(QRectF(frame().topLeft(), textLayer_->bounds().size()));
    content->addSublayer(textLayer_);
}

void ZQAVTextLayerItem::updateTextLayer() {
    if (auto* notices = builder()) notices->seekPlayerToTime(startTime());

    // Every attribute is set on its own, so a missing font no longer takes the colour with it.
    graphics::TextAttributes look;
    look.font = font_;
    if (color_.isValid()) look.color = color_;
    look.underline = haveUnderLine_;
    // Bold is drawn as a stroke of width -3 in the text's own colour; the font itself is not
    // swapped for a bold face.
    if (isBoldFont_) {
        look.strokeWidth = -3;
        if (color_.isValid()) look.strokeColor = color_;
    }
    const graphics::AttributedText string(text_, look);
    // The results are kept even when there is no text layer to size, so attributes() and
    // attributedString() still reflect the latest style.
    attributedString_ = string;
    attributes_ = look;

    const QSizeF measured = string.size();
    if (!textLayer_) return;
    // A text measured at 100 × 20 gets a layer of 120 × 28. The layer has to be resized first,
    // because the item's new size is read back from its bounds.
    textLayer_->setFrame(QRectF(0, 0, measured.width() + 20, measured.height() + 8));
    setFrame(QRectF(frame().topLeft(), textLayer_->bounds().size()));
    textLayer_->setAttributedString(string);
}

void ZQAVTextLayerItem::setText(const QString& text) {
    text_ = text;
    updateTextLayer();
}

void ZQAVTextLayerItem::setColor(const QColor& color) {
    color_ = color;
    updateTextLayer();
}

void ZQAVTextLayerItem::setIsBoldFont(bool bold) {
    isBoldFont_ = bold;
    updateTextLayer();
}

void ZQAVTextLayerItem::setHaveUnderLine(bool underline) {
    haveUnderLine_ = underline;
    updateTextLayer();
}

void ZQAVTextLayerItem::setScale(double scale) {
    scale_ = scale;
    updateTextLayer();
}

void ZQAVTextLayerItem::setFontName(const QString& name) {
    // The name is stored first because applyItalicFont builds its font from fontName_ and
    // fontSize_.
    fontName_ = name;
    const graphics::Font made = fontNamed(name, fontSize_);
    if (textLayer_) textLayer_->setFontFamily(name);
    font_ = made;
    if (isItalicFont_) applyItalicFont();
    updateTextLayer();
}

void ZQAVTextLayerItem::setFont(const graphics::Font& font) {
    const graphics::Font made = font.isNull() ? graphics::Font() : fontNamed(font.name(), font.pointSize());
    if (textLayer_) textLayer_->setFontFamily(font.name());
    font_ = made;
    if (isItalicFont_) applyItalicFont();
    updateTextLayer();
}

void ZQAVTextLayerItem::setFontSize(double size) {
    // The current font's name is preferred; fontName_ steps in when the last lookup found nothing,
    // so the wanted name is tried again at the new size.
    const QString name = font_.isNull() ? fontName_ : font_.name();
    const graphics::Font made = fontNamed(name, size);
    if (textLayer_) textLayer_->setFontSize(made.isNull() ? size : double(float(made.pointSize())));
    // The requested size is kept even if no font was found, and applyItalicFont below reads it.
    fontSize_ = size;
    font_ = made;
    if (isItalicFont_) applyItalicFont();
    updateTextLayer();
}

void ZQAVTextLayerItem::setIsItalicFont(bool italic) {
    if (!italic) {
        const QString name = font_.isNull() ? fontName_ : font_.name();
        // A fresh lookup by name brings back a font without the slant matrix, which is how the
        // italic is undone.
        font_ = fontNamed(name, fontSize_);
        if (textLayer_ && !font_.isNull()) {
            textLayer_->setFontFamily(font_.name());
            textLayer_->setFontSize(font_.pointSize());
        }
    } else {
        applyItalicFont();
    }
    isItalicFont_ = italic;
    updateTextLayer();
}

void ZQAVTextLayerItem::applyItalicFont() {
    // Starting from the upright font each time keeps repeated calls from adding one slant to
    // another. If the name is unknown, font_ stays null and the text layer is left as it is.
    const graphics::Font upright = fontNamed(fontName_, fontSize_);
    font_ = upright;
    if (upright.isNull()) return;
    const double shear = double(std::tan(float(kItalicAngle)));
    // The shear is tan(24°), about 0.445, and sits in the entry that adds a share of y to x: a
    // point 100 up the glyph moves about 44.5 sideways, while heights stay the same.
    font_ = upright.withMatrix(QTransform(1, 0, shear, 1, 0, 0));
    if (textLayer_) {
        textLayer_->setFontFamily(font_.name());
        textLayer_->setFontSize(double(float(font_.pointSize())));
    }
}

graphics::Font ZQAVTextLayerItem::boldFont(const graphics::Font& font) {
    // Returns a new font and leaves the item's own bold flag and layout alone.
    return font.isNull() ? font : font.withBold(true);
}

void ZQAVTextLayerItem::setAlignmentMode(const QString& mode) {
    if (textLayer_) textLayer_->setAlignmentMode(mode);
    alignmentMode_ = mode;
}

void ZQAVTextLayerItem::setBgColor(const QColor& color) {
    bgColor_ = color;
    if (auto layer = contentLayer()) layer->setBackgroundColor(color);
}

std::shared_ptr<ZQEffectLayer> ZQAVTextLayerItem::textlayerForIOS() {
    if (!textlayerForIOS_) textlayerForIOS_ = ZQEffectLayer::create();
    return textlayerForIOS_;
}

void ZQAVTextLayerItem::refreshTextLayer() {
    // The old layer is detached and dropped first, so that textlayerForIOS() makes a new one
    // instead of returning it. Without a content layer no replacement is made here.
    if (textlayerForIOS_) textlayerForIOS_->removeFromSuperlayer();
    textlayerForIOS_.reset();
    if (auto layer = contentLayer()) layer->addSublayer(textlayerForIOS());
    updateTextLayer();
}

std::shared_ptr<ZQAVBaseItem> ZQAVTextLayerItem::copy() const {
    auto item = create(text(), fontSize(), startTime());
    // The frame is set early for its corner: the style setters below lay the text out again, which
    // keeps the corner but recomputes the size.
    item->setFrame(frame());
    item->setTimeRange(timeRange());
    item->setColor(color());
    item->setScale(scale());
    item->setRotateAngles(rotateAngles());
    item->setCenter(center());
    item->setStrokeColor(strokeColor());
    item->setStrokeWidth(strokeWidth());
    // The name goes in before the italic flag, since the slanted font is built from fontName_; the
    // upright font is in place by then as well.
    item->setFontName(fontName());
    item->setFont(font());
    item->setIsItalicFont(isItalicFont());
    item->setIsBoldFont(isBoldFont());
    item->setHaveUnderLine(haveUnderLine());
    item->setAlignmentMode(alignmentMode());
    item->setTextShadow(textShadow());
    item->setBgRadius(bgRadius());
    item->updateAnimationType(animationType());
    return item;
}
