// The keyed-archive form of ZQAVTextLayerItem.
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"

using namespace ZQAVItemArchiveKeys;

namespace {

// Turns a text layer item into keyed archive values and rebuilds a working item from them.
// encode() lets the base class write first, then stores the text fields through the getters, with
// colours and the font packed into plain value structs. initWithCoder() reads the same keys
// straight into the members, and only then builds the layer, because the layer calls at its end
// work from the decoded state. An invalid colour or null font is archived as an empty value, and a
// missing colour reads back as an invalid QColor.
QVariant archivedColor(const QColor& color) {
    if (!color.isValid()) return {};
    const QColor rgb = color.toRgb();
    return QVariant::fromValue(core::ArchivedColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()});
}

QColor colorFromArchive(core::KeyedUnarchiver& coder, const char* field) {
    const auto stored = readValue<core::ArchivedColor>(coder, field);
    if (!stored) return {};
    return QColor::fromRgbF(float(stored->red), float(stored->green), float(stored->blue),
                            float(stored->alpha));
}

// Bold and italic travel as bits of one mask, so a font that is both sets both bits.
QVariant archivedFont(const graphics::Font& font) {
    if (font.isNull()) return {};
    quint32 traits = 0;
    if (font.isBold()) traits |= core::ArchivedFont::kBoldTrait;
    if (font.isItalic()) traits |= core::ArchivedFont::kItalicTrait;
    return QVariant::fromValue(core::ArchivedFont{font.name(), font.pointSize(), traits});
}

}  // namespace

std::shared_ptr<ZQAVTextLayerItem> ZQAVTextLayerItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVTextLayerItem>([&](ZQAVTextLayerItem& item) { item.initWithCoder(coder); });
}

// Each key here must match the one initWithCoder() reads, or that field is lost on a round trip.
void ZQAVTextLayerItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseStackItem::encode(coder);
    writeString(coder, text(), "text");
    writeDouble(coder, fontSize(), "fontSize");
    coder.encodeObject(archivedFont(font()), key("font"));
    writeString(coder, fontName(), "fontName");
    coder.encodeObject(archivedColor(color()), key("color"));
    writeString(coder, alignmentMode(), "alignmentMode");
    writeBool(coder, isBoldFont(), "isBoldFont");
    writeBool(coder, isItalicFont(), "isItalicFont");
    writeBool(coder, haveUnderLine(), "haveUnderLine");
    coder.encodeObject(archivedColor(bgColor()), key("bgColor"));
    writeDouble(coder, scale(), "scale");
    writeDouble(coder, rotateAngles(), "rotateAngles");
    coder.encodeObject(archivedColor(strokeColor()), key("strokeColor"));
    writeDouble(coder, strokeWidth(), "strokeWidth");
}

void ZQAVTextLayerItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseStackItem::initWithCoder(coder);
    text_ = readString(coder, "text");
    fontSize_ = readFloat(coder, "fontSize");
    // Without an archived font, font_ keeps the value it had before decoding.
    if (const auto stored = readValue<core::ArchivedFont>(coder, "font")) {
        graphics::Font font = fontNamed(stored->family, stored->size);
        // Traits are applied only to a font that was found; a null result is stored in font_ as it
        // is.
        if (!font.isNull()) {
            font = font.withBold(stored->traits & core::ArchivedFont::kBoldTrait)
                       .withItalic(stored->traits & core::ArchivedFont::kItalicTrait);
        }
        font_ = font;
    }
    fontName_ = readString(coder, "fontName");
    color_ = colorFromArchive(coder, "color");
    alignmentMode_ = readString(coder, "alignmentMode");
    isBoldFont_ = readBool(coder, "isBoldFont");
    isItalicFont_ = readBool(coder, "isItalicFont");
    haveUnderLine_ = readBool(coder, "haveUnderLine");
    bgColor_ = colorFromArchive(coder, "bgColor");
    scale_ = readFloat(coder, "scale");
    rotateAngles_ = readFloat(coder, "rotateAngles");
    strokeColor_ = colorFromArchive(coder, "strokeColor");
    strokeWidth_ = readFloat(coder, "strokeWidth");

    QVariantMap defaults{{kTextPerportyAlignmentMode, alignmentMode_}, {kTextPerportyName, text_}};
    if (color_.isValid()) defaults.insert(kTextPerportyColor, color_);
    // Looked up from fontName_ and fontSize_, not taken from font_, so the traits restored above
    // do not enter the default attributes.
    if (const graphics::Font named = fontNamed(fontName_, fontSize_); !named.isNull())
        defaults.insert(kTextPerportyFont, QVariant::fromValue(named));
    defaultAttribute_ = defaults;

    // The decoded frame is held across setupLayer() and put back, so a frame set during that call
    // cannot replace the archived one.
    const QRectF decodedFrame = frame();
    setupLayer();
    setFrame(decodedFrame);
    // The archived font carries no slant: an italic item gets its slanted face again, as the italic
    // setter made it.
    if (isItalicFont_) applyItalicFont();
    updateTextLayer();
    // An invalid colour means none was archived, so the layer keeps the background it already has.
    if (bgColor_.isValid()) contentLayer()->setBackgroundColor(bgColor_);
    setupAnimation();
}
