// graphics::Font — a font as the engine holds one: the name it was asked for (kept so that a "Helvetica"
// reads back as "Helvetica"), the installed family it is drawn with, a size in points (one point is one
// pixel in our bitmaps), bold and italic traits and an optional glyph matrix (for a slanted face made by
// shearing). Made by FontCatalog. An immutable value; any thread.
#pragma once

#include <QFont>
#include <QString>
#include <QTransform>

namespace graphics {

class Font {
  public:
    Font() = default;  // a null font

    bool isNull() const { return family_.isEmpty(); }
    // The name the font was asked for.
    const QString& name() const { return name_; }
    // The installed family the glyphs come from.
    const QString& family() const { return family_; }
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }
    // A transform of each glyph about its origin, in y-up glyph space and without the size (identity
    // draws upright; (1, 0, tan a, 1) slants by a to the right).
    const QTransform& matrix() const { return matrix_; }

    Font withPointSize(double pointSize) const;
    Font withBold(bool bold) const;
    Font withItalic(bool italic) const;
    Font withMatrix(const QTransform& matrix) const;

    // The matching QFont, sized for a 72-dpi device (see AttributedText), without the matrix.
    QFont qfont() const;

    bool operator==(const Font& other) const;
    bool operator!=(const Font& other) const { return !(*this == other); }

  private:
    friend class FontCatalog;
    Font(QString name, QString family, double pointSize, bool bold, bool italic);

    QString name_;
    QString family_;
    double pointSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    QTransform matrix_;
};

}  // namespace graphics
