// graphics::TextLayerContent — what a text layer shows: a plain string drawn in the layer's font, size and
// colour, or an attributed string whose own attributes (font, colour, underline, stroke, shear) win over the
// layer's; plus the alignment and wrapping of its lines. A plain value held by TextLayer and by snapshots;
// any thread.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace graphics {

// Alignment names of a text layer, as the engine stores them.
inline constexpr const char* kAlignmentNatural = "natural";
inline constexpr const char* kAlignmentLeft = "left";
inline constexpr const char* kAlignmentRight = "right";
inline constexpr const char* kAlignmentCenter = "center";
inline constexpr const char* kAlignmentJustified = "justified";

// The attributes of an attributed string. A missing font or colour falls back to those of a plain attributed
// string (Helvetica 12, black), never to the layer's.
struct TextLayerAttributes {
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;  // points
    bool bold = false;
    bool italic = false;
    double shear = 0.0;  // glyph slant: x moves by shear × height above the baseline
    std::optional<QColor> foregroundColor;
    int underlineStyle = 0;  // 0 none, 1 single
    // Percent of the font size. Negative: the glyphs are filled and outlined; positive: outlined only.
    double strokeWidth = 0.0;
    std::optional<QColor> strokeColor;  // defaults to the foreground colour

    bool operator==(const TextLayerAttributes&) const = default;
};

struct TextLayerString {
    QString text;
    TextLayerAttributes attributes;

    bool operator==(const TextLayerString&) const = default;
};

struct TextLayerContent {
    // The attributed string when set; otherwise `plainText` in the layer's font, size and colour.
    std::optional<TextLayerString> attributedString;
    QString plainText;
    QString fontFamily = QStringLiteral("Helvetica");
    double fontSize = 36.0;
    QColor foregroundColor = Qt::white;
    QString alignmentMode = QString::fromLatin1(kAlignmentNatural);
    bool wrapped = false;

    bool operator==(const TextLayerContent&) const = default;
};

}  // namespace graphics
