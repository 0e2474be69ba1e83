// The text a widget draws, read from its painter's text calls as it paints: each piece with the place it
// lands (in the widget's coordinates), in drawing order. What a case checks with it is what the user sees,
// not what a model holds: a line cut off at the widget's edge shows as a piece reaching past it.
// Main thread.
//
//   for (const DrawnText& piece : drawnText(*list->viewport()))
//       EXPECT_TRUE(QRectF(list->viewport()->rect()).contains(piece.rect));
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

struct DrawnText {
    QString text;
    QRectF rect;  // from the piece's start to its end, its ascent above the baseline to its descent below
};

// Paints `widget` and its children as they are now, and answers the text they drew.
QList<DrawnText> drawnText(QWidget& widget);
