/*
 * Keeps a text layer's settings as a TextLayerContent inside the layer's state, where setters edit
 * it through editText and getters copy values out through readText. An attributed string and the
 * plain string with its layer-wide look are held side by side, and the attributed one wins while
 * it is set. An AttributedText is first reduced to a single set of attributes and then stored by
 * the same path as any other attributed string.
 */
#include "platform/graphics/TextLayer.h"

#include "platform/graphics/AttributedText.h"

namespace graphics {

// Puts the text alternative into the state's content before anything else can run. editText and
// readText fetch it with std::get, which throws if another alternative is held.
TextLayer::TextLayer() {
    editState([](LayerState& s) { s.content = TextLayerContent{}; });
}

std::shared_ptr<TextLayer> TextLayer::create() {
    // std::make_shared cannot reach the protected constructor, hence the plain new.
    return std::shared_ptr<TextLayer>(new TextLayer());
}

// Gives the text that is shown: the attributed string's when one is set, even if a plain string
// was stored earlier.
QString TextLayer::string() const {
    return readText([](const TextLayerContent& t) {
        return t.attributedString ? t.attributedString->text : t.plainText;
    });
}

void TextLayer::setString(const QString& text) {
    editText([&](TextLayerContent& t) {
        t.plainText = text;
        t.attributedString.reset();
    });
}

std::optional<TextLayerString> TextLayer::attributedString() const {
    return readText([](const TextLayerContent& t) { return t.attributedString; });
}

// The plain string stays stored underneath, but string() no longer returns it.
void TextLayer::setAttributedString(const TextLayerString& string) {
    editText([&](TextLayerContent& t) { t.attributedString = string; });
}

TextLayerString TextLayer::textLayerString(const AttributedText& text) {
    TextLayerString string;
    string.text = text.text();
    // A text without runs gets default attributes; otherwise the first run decides for the whole
    // string.
    const TextAttributes look = text.runs().isEmpty() ? TextAttributes{} : text.runs().first().attributes;
    // With a null font, family and size stay unset, and the painter then falls back to Helvetica
    // at 12 points.
    if (!look.font.isNull()) {
        string.attributes.fontFamily = look.font.family();
        string.attributes.fontSize = look.font.pointSize();
        string.attributes.bold = look.font.isBold();
        string.attributes.italic = look.font.isItalic();
        string.attributes.shear = look.font.matrix().m21();  // (1, 0, tan a, 1): a slant to the right
    }
    string.attributes.foregroundColor = look.color;
    string.attributes.underlineStyle = look.underline ? 1 : 0;
    string.attributes.strokeWidth = look.strokeWidth;
    string.attributes.strokeColor = look.strokeColor;
    return string;
}

void TextLayer::setAttributedString(const AttributedText& text) { setAttributedString(textLayerString(text)); }

// This and the getters and setters below deal with the layer's own look; font and colour set here
// do not alter an attributed string.
QString TextLayer::fontFamily() const {
    return readText([](const TextLayerContent& t) { return t.fontFamily; });
}
void TextLayer::setFontFamily(const QString& family) {
    editText([&](TextLayerContent& t) { t.fontFamily = family; });
}
double TextLayer::fontSize() const {
    return readText([](const TextLayerContent& t) { return t.fontSize; });
}
void TextLayer::setFontSize(double points) {
    editText([&](TextLayerContent& t) { t.fontSize = points; });
}
QColor TextLayer::foregroundColor() const {
    return readText([](const TextLayerContent& t) { return t.foregroundColor; });
}
void TextLayer::setForegroundColor(const QColor& color) {
    editText([&](TextLayerContent& t) { t.foregroundColor = color; });
}
QString TextLayer::alignmentMode() const {
    return readText([](const TextLayerContent& t) { return t.alignmentMode; });
}
void TextLayer::setAlignmentMode(const QString& mode) {
    editText([&](TextLayerContent& t) { t.alignmentMode = mode; });
}
bool TextLayer::isWrapped() const {
    return readText([](const TextLayerContent& t) { return t.wrapped; });
}
void TextLayer::setWrapped(bool on) {
    editText([&](TextLayerContent& t) { t.wrapped = on; });
}
TextLayerContent TextLayer::content() const {
    return readText([](const TextLayerContent& t) { return t; });
}

}  // namespace graphics
