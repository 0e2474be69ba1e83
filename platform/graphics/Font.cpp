/*
 * Builds fonts and derives changed ones by copying the value and altering one field, so the
 * original stays as it was. The conversion to QFont carries family, size and traits but drops the
 * name and the glyph matrix, which whoever draws must apply separately.
 */
#include "platform/graphics/Font.h"

#include <algorithm>

namespace graphics {

// Stores the size unchecked; callers clamp negative sizes first.
Font::Font(QString name, QString family, double pointSize, bool bold, bool italic)
    : name_(std::move(name)),
      family_(std::move(family)),
      pointSize_(pointSize),
      bold_(bold),
      italic_(italic) {}

Font Font::withPointSize(double pointSize) const {
    Font copy = *this;
    copy.pointSize_ = std::max(pointSize, 0.0);
    return copy;
}

Font Font::withBold(bool bold) const {
    Font copy = *this;
    copy.bold_ = bold;
    return copy;
}

Font Font::withItalic(bool italic) const {
    Font copy = *this;
    copy.italic_ = italic;
    return copy;
}

Font Font::withMatrix(const QTransform& matrix) const {
    Font copy = *this;
    copy.matrix_ = matrix;
    return copy;
}

QFont Font::qfont() const {
    QFont font(family_);
    // Sizes below a hundredth of a point make Qt fall back to its default size.
    font.setPointSizeF(std::max(pointSize_, 0.01));
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The requested name counts too, so two fonts drawn with the same family under different names are
// unequal.
bool Font::operator==(const Font& other) const {
    return name_ == other.name_ && family_ == other.family_ && pointSize_ == other.pointSize_ &&
           bold_ == other.bold_ && italic_ == other.italic_ && matrix_ == other.matrix_;
}

}  // namespace graphics
