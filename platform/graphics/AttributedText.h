// graphics::AttributedText — a text whose stretches carry their own font, colour, underline and stroke, the
// stand-in for an attributed string: measured and drawn the same way, so a box sized by size() fits what
// draw() paints. Line feeds break lines; nothing wraps. Sizes are in points, one point a pixel.
// A value; any thread (a QGuiApplication must exist).
#pragma once

#include "platform/graphics/Font.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <optional>

namespace graphics {

struct TextAttributes {
    Font font;                    // null: the system font at 12 points
    std::optional<QColor> color;  // fill colour; none draws black
    bool underline = false;       // single underline in the fill colour
    // Outline width in percent of the point size: negative fills and strokes (a bolder face), positive
    // strokes only (hollow letters), 0 fills only.
    double strokeWidth = 0;
    std::optional<QColor> strokeColor;  // none strokes in the fill colour

    bool operator==(const TextAttributes& other) const = default;
};

class AttributedText {
  public:
    struct Run {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
    };

    AttributedText() = default;
    // The whole text with one set of attributes.
    AttributedText(QString text, TextAttributes attributes);

    const QString& text() const { return text_; }
    const QList<Run>& runs() const { return runs_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // Gives [start, start + length) of the text these attributes (clipped to the text).
    void setAttributes(int start, int length, const TextAttributes& attributes);
    // The attributes at a character index (those of the first character for an out-of-range index).
    TextAttributes attributesAt(int index) const;

    // The stretch [start, start + length) with its attributes, clipped to the text.
    AttributedText substring(int start, int length) const;

    // Width of the widest line by height of all lines (each line ascent + descent + leading).
    QSizeF size() const;
    // Paints the text with the first line's top-left corner at `topLeft`, in the painter's y-down space.
    void draw(QPainter& painter, const QPointF& topLeft) const;

    bool operator==(const AttributedText& other) const;

  private:
    QString text_;
    QList<Run> runs_;  // sorted, non-overlapping, covering the text
};

}  // namespace graphics
