// Glyphs: the line drawings of the application's icons, each on a 24 x 24 design grid with round caps
// and joins, in one stroke weight, drawn in the colour it is given. The icon painter scales the grid to
// each icon's size and picks the colours of its normal and hover forms. Free functions, any thread.
#pragma once

#include <QColor>
#include <QPainter>

#include <functional>

namespace glyphs {

using Glyph = std::function<void(QPainter&, const QColor&)>;

// Pen of every line drawing, in design units.
void setLinePen(QPainter& p, const QColor& c, double width = 1.8);
// Draws the glyph into `size` x `size` pixels at the painter's origin.
void drawScaled(QPainter& p, const Glyph& glyph, const QColor& c, double size);

void media(QPainter& p, const QColor& c);
void text(QPainter& p, const QColor& c);
void filters(QPainter& p, const QColor& c);
void layers(QPainter& p, const QColor& c);
void bowTie(QPainter& p, const QColor& c);
void sparkle(QPainter& p, const QColor& c);
void gear(QPainter& p, const QColor& c);
void playInFrame(QPainter& p, const QColor& c);
void globe(QPainter& p, const QColor& c);
void book(QPainter& p, const QColor& c);
void bubbles(QPainter& p, const QColor& c);
void question(QPainter& p, const QColor& c);
void headset(QPainter& p, const QColor& c);
void pencilNote(QPainter& p, const QColor& c);
void refresh(QPainter& p, const QColor& c);
void info(QPainter& p, const QColor& c);
void plusSquare(QPainter& p, const QColor& c);
void eye(QPainter& p, const QColor& c);
void pencil(QPainter& p, const QColor& c);
void trash(QPainter& p, const QColor& c);
void folder(QPainter& p, const QColor& c);
void filePlus(QPainter& p, const QColor& c);
void chevronDown(QPainter& p, const QColor& c);
void phone(QPainter& p, const QColor& c);
void robot(QPainter& p, const QColor& c);
void speaker(QPainter& p, const QColor& c);
void speakerSmall(QPainter& p, const QColor& c);
void speakerMuted(QPainter& p, const QColor& c);
void exportBox(QPainter& p, const QColor& c);
void importTray(QPainter& p, const QColor& c);
void sortLines(QPainter& p, const QColor& c);
void film(QPainter& p, const QColor& c);
void note(QPainter& p, const QColor& c);
void letter(QPainter& p, const QColor& c, QChar ch, bool bold, bool italic, bool underline);
void previous(QPainter& p, const QColor& c);
void next(QPainter& p, const QColor& c);
void play(QPainter& p, const QColor& c);
void pause(QPainter& p, const QColor& c);
void stop(QPainter& p, const QColor& c);
void expand(QPainter& p, const QColor& c);
void collapse(QPainter& p, const QColor& c);
void check(QPainter& p, const QColor& c, double width = 2.4);
void plus(QPainter& p, const QColor& c, double width = 2.4);
void download(QPainter& p, const QColor& c);
void exclamation(QPainter& p, const QColor& c);
void scissors(QPainter& p, const QColor& c);
void cropFrame(QPainter& p, const QColor& c);
void mosaic(QPainter& p, const QColor& c);
void zoomIn(QPainter& p, const QColor& c);
void zoomOut(QPainter& p, const QColor& c);
void hand(QPainter& p, const QColor& c);
void undo(QPainter& p, const QColor& c);
void redo(QPainter& p, const QColor& c);
void rotateLeft(QPainter& p, const QColor& c);
void rotateRight(QPainter& p, const QColor& c);
void mirrorHorizontal(QPainter& p, const QColor& c);
void mirrorVertical(QPainter& p, const QColor& c);

}  // namespace glyphs
