// graphics::TextLayer — a layer that draws a text (the CATextLayer stand-in): a plain string in the layer's
// font family, size and foreground colour, or an attributed string with its own font, colour, underline,
// stroke and shear. Lines start at the top of the bounds and are aligned horizontally by the alignment mode
// ("natural" and "left" to the left, "right", "center", "justified"); with wrapping on, lines break at the
// bounds' width, otherwise only at line feeds. The text is not clipped unless the layer masks to its bounds.
// Ownership and threads as for Layer.
#pragma once

#include "platform/graphics/Layer.h"
#include "platform/graphics/TextLayerContent.h"

namespace graphics {

class AttributedText;

class TextLayer : public Layer {
  public:
    static std::shared_ptr<TextLayer> create();

    // A plain string; clears the attributed string.
    QString string() const;
    void setString(const QString& text);
    // An attributed string; its attributes win over the layer's font, size and colour.
    std::optional<TextLayerString> attributedString() const;
    void setAttributedString(const TextLayerString& string);
    // The same from an AttributedText, with the look of its first stretch (the engine gives each string one
    // set of attributes): its font's family, size, traits and slant, colour, underline and stroke.
    void setAttributedString(const AttributedText& text);
    static TextLayerString textLayerString(const AttributedText& text);

    QString fontFamily() const;
    void setFontFamily(const QString& family);
    double fontSize() const;
    void setFontSize(double points);
    QColor foregroundColor() const;
    void setForegroundColor(const QColor& color);
    QString alignmentMode() const;
    void setAlignmentMode(const QString& mode);
    bool isWrapped() const;
    void setWrapped(bool on);

    TextLayerContent content() const;

  protected:
    TextLayer();

  private:
    template <typename Edit>
    void editText(Edit&& edit) {
        editState([&](LayerState& s) { edit(std::get<TextLayerContent>(s.content)); });
    }
    template <typename Read>
    auto readText(Read&& read) const {
        return readState([&](const LayerState& s) { return read(std::get<TextLayerContent>(s.content)); });
    }
};

}  // namespace graphics
