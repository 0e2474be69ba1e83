// graphics::TextLayerPainter — lays out and draws the text of a text layer: resolves the font, colour,
// underline, stroke and shear of its content, breaks it into lines (at line feeds, and at the bounds' width
// when wrapped), aligns each line and draws it with the top of the first line at the top of the bounds.
// One point of layer space is one unit of the font's size, whatever the painter's device resolution.
// Stateless; any thread (each call lays the text out afresh).
#pragma once

#include "platform/graphics/TextLayerContent.h"

#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace graphics::TextLayerPainter {

// The size the text takes: the widest line by the sum of the line heights. `wrapWidth` > 0 breaks lines at
// that width.
QSizeF measure(const TextLayerContent& content, double wrapWidth = 0.0);

// Draws the text into `bounds` of a painter whose y grows downwards (the renderer flips for it).
void paint(QPainter& painter, const TextLayerContent& content, const QRectF& bounds);

}  // namespace graphics::TextLayerPainter
