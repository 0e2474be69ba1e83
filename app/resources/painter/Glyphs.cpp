/*
 * Draws icon shapes as strokes and filled paths in design units, with y pointing down. drawScaled
 * sets the stage: it saves the painter, scales it, sets the line pen with no brush and calls the
 * glyph, so a plain drawPath in a glyph gives an outline. The state they share is the painter's
 * pen and brush. Solid parts go through fillPath, which puts both back, while check, plus,
 * download and exclamation replace the pen and rely on the restore in drawScaled. A glyph such as
 * media called without that set-up would stroke with whatever pen the painter holds.
 */
#include "Glyphs.h"

#include <QFont>
#include <QPainterPath>

#include <cmath>

namespace glyphs {
namespace {

// Builds one subpath through the points in the order given. Pass closed = false for chevrons,
// brackets and other open strokes, or a line back to the first point appears.
QPainterPath polygon(std::initializer_list<QPointF> points, bool closed = true) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        // Only the first point may be a moveTo; a later one would start a new subpath and break
        // the outline.
        first = false;
    }
    // Closing joins the last point to the first with a proper round join, where a lineTo back to
    // the start would leave two caps.
    if (closed) path.closeSubpath();
    return path;
}

// Fills without a stroke, so the shape keeps its exact size and is not widened by half the pen.
// The save and restore let the glyph go on stroking with the line pen afterwards.
void fillPath(QPainter& p, const QPainterPath& path, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
    p.restore();
}

// An arc of a circle about (cx, cy) from angle a0 to a1 (degrees, counter-clockwise, 0 = +x), with an
// arrow head at its end.
void arrowArc(QPainter& p, const QColor& c, double cx, double cy, double r, double a0, double a1) {
    // The sweep is a1 - a0, so its sign sets the direction: 20 to 160 turns 140 degrees
    // counter-clockwise, 180 to 30 turns 150 degrees clockwise. arcMoveTo starts the path on the
    // arc itself; without it arcTo would add a line from the origin.
    QPainterPath path;
    path.arcMoveTo(cx - r, cy - r, 2 * r, 2 * r, a0);
    path.arcTo(cx - r, cy - r, 2 * r, 2 * r, a0, a1 - a0);
    p.drawPath(path);
    const double t = a1 * M_PI / 180.0;
    // Qt measures arc angles counter-clockwise while y grows downwards, hence the minus before the
    // sine. For centre 12, 12, radius 7.5 and a1 = 160 the end is about (4.95, 9.43).
    const QPointF end(cx + r * std::cos(t), cy - r * std::sin(t));
    // Flips the tangent for a clockwise arc, so the head points the way the arc travels.
    const double dir = a1 > a0 ? 1.0 : -1.0;
    // tangent in screen coordinates for counter-clockwise travel
    const QPointF tangent(-std::sin(t) * dir, -std::cos(t) * dir);
    // The tangent turned by a right angle; both have length 1, so the factors below are plain
    // design units.
    const QPointF normal(-tangent.y(), tangent.x());
    // The tip lies 2.2 units past the arc's end. The barbs start 3.2 units behind the tip, which
    // is 1 unit before the end, and spread 2.6 to each side, so the head straddles the end of the
    // stroke.
    const QPointF tip = end + tangent * 2.2;
    p.drawLine(tip, tip - tangent * 3.2 + normal * 2.6);
    p.drawLine(tip, tip - tangent * 3.2 - normal * 2.6);
    // The stroke colour comes from the pen already set on the painter.
    Q_UNUSED(c);
}

// Keeps to x = 3 to 12, leaving the right half of the grid for the waves or the cross that the
// callers add.
void speakerBody(QPainter& p) {
    p.drawPath(polygon({{3, 9.5}, {7, 9.5}, {12, 5}, {12, 19}, {7, 14.5}, {3, 14.5}}));
}

}  // namespace

// Changes the painter without saving it; the caller must restore. The empty brush matters because
// drawPath also fills, and it would fill even an open path as if it were closed.
void setLinePen(QPainter& p, const QColor& c, double width) {
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void drawScaled(QPainter& p, const Glyph& glyph, const QColor& c, double size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    setLinePen(p, c);
    glyph(p, c);
    p.restore();
}

// The frame is stroked with the pen that is already set; only the triangle needs the colour, for
// its fill.
void media(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
    fillPath(p, polygon({{10, 9}, {10, 15}, {15.5, 12}}), c);
}

void text(QPainter& p, const QColor&) {
    p.drawLine(QPointF(5.5, 6), QPointF(18.5, 6));
    p.drawLine(QPointF(12, 6), QPointF(12, 19));
    p.drawLine(QPointF(9.5, 19), QPointF(14.5, 19));
}

// The centres lie about 6 units apart with a radius of 5.2, so the circles overlap, and with no
// brush all the crossing lines stay visible.
void filters(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(9, 9.5), 5.2, 5.2);
    p.drawEllipse(QPointF(15, 9.5), 5.2, 5.2);
    p.drawEllipse(QPointF(12, 14.8), 5.2, 5.2);
}

void layers(QPainter& p, const QColor& c) {
    p.drawPath(polygon({{12, 3.5}, {21, 8.5}, {12, 13.5}, {3, 8.5}}));
    // The two lower sheets are open paths showing just their front edges, as if the sheet above
    // hid the rest.
    p.drawPath(polygon({{3, 12.5}, {12, 17.5}, {21, 12.5}}, false));
    p.drawPath(polygon({{3, 16}, {12, 21}, {21, 16}}, false));
    Q_UNUSED(c);
}

void bowTie(QPainter& p, const QColor& c) {
    p.drawPath(polygon({{3, 6}, {11, 12}, {3, 18}}));
    QColor soft = c;
    // Multiplying keeps the caller's own opacity in play: an opaque colour gives 0.45, a half
    // transparent one 0.225.
    soft.setAlphaF(c.alphaF() * 0.45);
    // The soft fill goes first so that the full-strength outline drawn next is not tinted by it.
    fillPath(p, polygon({{21, 6}, {13, 12}, {21, 18}}), soft);
    p.drawPath(polygon({{21, 6}, {13, 12}, {21, 18}}));
}

void sparkle(QPainter& p, const QColor& c) {
    QPainterPath star;
    // Ten points, 36 degrees apart, alternate between radius 9 and 3.6, which makes a star of five
    // points. The start at -90 degrees is straight up: point 0 is (11.5, 3.8) and point 1, on the
    // inner radius, is about (13.6, 9.9).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 3.6 : 9.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(11.5 + r * std::cos(a), 12.8 + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
    fillPath(
        p,
        polygon(
            {{19.5, 2.5}, {20.3, 4.2}, {22, 5}, {20.3, 5.8}, {19.5, 7.5}, {18.7, 5.8}, {17, 5}, {18.7, 4.2}}),
        c);
}

void gear(QPainter& p, const QColor&) {
    QPainterPath path;
    const int teeth = 8;
    // Four points per tooth make 32 steps of 11.25 degrees. Points 1 and 2 of each group lie on
    // the outer radius 9.3, points 0 and 3 on the inner 7.0. With the half-step shift the first
    // tooth's top runs from 5.6 to 16.9 degrees, and its sloping flanks join it to the points on
    // either side.
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i - 0.5) * 2 * M_PI / (teeth * 4);
        const double r = (i % 4 == 1 || i % 4 == 2) ? 9.3 : 7.0;
        const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(12, 12), 3.0, 3.0);
}

void playInFrame(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 3, 3);
    fillPath(p, polygon({{10, 8.8}, {10, 15.2}, {15.5, 12}}), c);
}

void globe(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawEllipse(QPointF(12, 12), 3.8, 9);
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    // At 4.5 units from the centre the circle is 7.8 wide to each side, so a line reaching 7.5
    // ends under the circle's stroke without sticking out.
    p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
    p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
}

void book(QPainter& p, const QColor&) {
    p.drawPath(polygon({{12, 6.5}, {12, 20}}, false));
    // Each page is an open path from the top of the spine to its bottom; the spine line closes it
    // to the eye. The right page mirrors the left about x = 12, so change both together.
    QPainterPath left;
    left.moveTo(12, 6.5);
    left.cubicTo(9, 4.5, 5.5, 4.5, 3, 5.5);
    left.lineTo(3, 18.5);
    left.cubicTo(5.5, 17.5, 9, 17.8, 12, 20);
    QPainterPath right;
    right.moveTo(12, 6.5);
    right.cubicTo(15, 4.5, 18.5, 4.5, 21, 5.5);
    right.lineTo(21, 18.5);
    right.cubicTo(18.5, 17.5, 15, 17.8, 12, 20);
    p.drawPath(left);
    p.drawPath(right);
}

void bubbles(QPainter& p, const QColor&) {
    QPainterPath back;
    back.addRoundedRect(QRectF(2.5, 3.5, 13, 9.5), 3, 3);
    p.drawPath(back);
    p.drawPath(polygon({{5.5, 13}, {5, 16.5}, {9, 13}}, false));
    // Just the right side and bottom of the front bubble are drawn, ending at x = 12, so none of
    // its lines runs across the back bubble. The negative sweeps turn the two corners clockwise,
    // from top to right and from right to bottom.
    QPainterPath front;
    front.moveTo(18.5, 9);
    front.lineTo(19, 9);
    front.arcTo(QRectF(15.5, 9, 6, 6), 90, -90);
    front.lineTo(21.5, 15.5);
    front.arcTo(QRectF(15.5, 12.5, 6, 6), 0, -90);
    front.lineTo(12, 18.5);
    p.drawPath(front);
    p.drawPath(polygon({{18, 18.5}, {19, 21}, {15.5, 18.5}}, false));
}

void question(QPainter& p, const QColor& c) {
    p.drawEllipse(QPointF(12, 12), 9, 9);
    QPainterPath hook;
    hook.moveTo(9.3, 9.6);
    hook.cubicTo(9.3, 6.8, 14.8, 6.6, 14.8, 9.6);
    hook.cubicTo(14.8, 11.6, 12, 11.8, 12, 14);
    p.drawPath(hook);
    // The dot is filled because it is wider, at 2.4 units, than the 1.8 stroke. Its top at 15.8
    // clears the hook, whose round cap ends at about 14.9.
    fillPath(
        p,
        [] {
            QPainterPath d;
            d.addEllipse(QPointF(12, 17), 1.2, 1.2);
            return d;
        }(),
        c);
}

void headset(QPainter& p, const QColor&) {
    QPainterPath band;
    // The band runs down to y = 14, inside the ear pieces that begin at 12.5, so the parts read as
    // joined.
    band.moveTo(4.5, 14);
    band.lineTo(4.5, 12);
    band.cubicTo(4.5, 2.5, 19.5, 2.5, 19.5, 12);
    band.lineTo(19.5, 14);
    p.drawPath(band);
    p.drawRoundedRect(QRectF(3, 12.5, 4, 6), 1.5, 1.5);
    p.drawRoundedRect(QRectF(17, 12.5, 4, 6), 1.5, 1.5);
    QPainterPath mic;
    mic.moveTo(19, 18.5);
    mic.cubicTo(19, 21, 16, 21, 13.5, 21);
    p.drawPath(mic);
}

void pencilNote(QPainter& p, const QColor&) {
    // The sheet's outline stays open between (14, 4) and (20, 12) to make room for the pencil.
    p.drawPath(polygon({{14, 4}, {5, 4}, {4, 5}, {4, 20}, {5, 21}, {19, 21}, {20, 20}, {20, 12}}, false));
    p.drawPath(polygon({{18.5, 3}, {21, 5.5}, {13, 13.5}, {10, 14}, {10.5, 11}}));
}

// Two arcs of 140 degrees leave gaps of 40 degrees between them. Each arrow head reaches about 17
// degrees beyond its arc, so longer arcs would run the heads into the next one.
void refresh(QPainter& p, const QColor& c) {
    arrowArc(p, c, 12, 12, 7.5, 20, 160);
    arrowArc(p, c, 12, 12, 7.5, 200, 340);
}

void info(QPainter& p, const QColor& c) {
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(QPointF(12, 11), QPointF(12, 17));
    fillPath(
        p,
        [] {
            QPainterPath d;
            d.addEllipse(QPointF(12, 7.6), 1.2, 1.2);
            return d;
        }(),
        c);
}

void plusSquare(QPainter& p, const QColor&) {
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
    p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
}

void eye(QPainter& p, const QColor&) {
    QPainterPath lid;
    // The two curves meet again at the starting point, so the outline needs no closing line.
    lid.moveTo(2.5, 12);
    lid.cubicTo(6, 5.5, 18, 5.5, 21.5, 12);
    lid.cubicTo(18, 18.5, 6, 18.5, 2.5, 12);
    p.drawPath(lid);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

void pencil(QPainter& p, const QColor&) {
    p.drawPath(polygon({{16, 3.5}, {20.5, 8}, {8.5, 20}, {3.5, 20.5}, {4, 15.5}}));
    // Both ends lie exactly on the long edges of the body (x + y is 19.5 on one and 28.5 on the
    // other); move them along with the polygon.
    p.drawLine(QPointF(13.5, 6), QPointF(18, 10.5));
}

void trash(QPainter& p, const QColor&) {
    p.drawLine(QPointF(3.5, 6.5), QPointF(20.5, 6.5));
    p.drawPath(polygon({{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}}, false));
    p.drawPath(polygon({{5.5, 6.5}, {6.5, 20.5}, {17.5, 20.5}, {18.5, 6.5}}, false));
    p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
    p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
}

void folder(QPainter& p, const QColor&) {
    p.drawPath(polygon({{2.5, 6}, {2.5, 19}, {21.5, 19}, {21.5, 8}, {11.5, 8}, {9.5, 5}, {3.5, 5}}));
    p.drawLine(QPointF(2.5, 11), QPointF(21.5, 11));
}

void filePlus(QPainter& p, const QColor&) {
    // One open stroke draws the sheet and its folded corner: it returns to (14, 3) along the
    // diagonal, then goes down and right to meet (19, 8) again.
    p.drawPath(polygon({{14, 3}, {5, 3}, {5, 21}, {19, 21}, {19, 8}, {14, 3}, {14, 8}, {19, 8}}, false));
    p.drawLine(QPointF(12, 11), QPointF(12, 17));
    p.drawLine(QPointF(9, 14), QPointF(15, 14));
}

void chevronDown(QPainter& p, const QColor&) {
    p.drawPath(polygon({{6, 9}, {12, 15}, {18, 9}}, false));
}

void phone(QPainter& p, const QColor&) {
    p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
    p.drawLine(QPointF(10.5, 18.3), QPointF(13.5, 18.3));
}

void robot(QPainter& p, const QColor& c) {
    QPainterPath head;
    // The start is the arc's own point at 180 degrees, so arcTo adds no extra line. The sweep of
    // -180 goes over the top to (18, 10.5), and closing draws the flat lower edge.
    head.moveTo(6, 10.5);
    head.arcTo(QRectF(6, 4.5, 12, 12), 180, -180);
    head.closeSubpath();
    p.drawPath(head);
    p.drawRoundedRect(QRectF(6, 12.5, 12, 8.5), 1.8, 1.8);
    p.drawLine(QPointF(8, 3), QPointF(9.3, 5.2));
    p.drawLine(QPointF(16, 3), QPointF(14.7, 5.2));
    fillPath(
        p,
        [] {
            QPainterPath d;
            d.addEllipse(QPointF(9.8, 8.4), 0.9, 0.9);
            d.addEllipse(QPointF(14.2, 8.4), 0.9, 0.9);
            return d;
        }(),
        c);
}

void speaker(QPainter& p, const QColor&) {
    speakerBody(p);
    QPainterPath w1;
    // From 45 degrees a sweep of -90 passes through 0, so the wave bulges to the right. arcMoveTo
    // keeps the path from starting with a line out of the grid's corner. The outer wave reaches x
    // = 23, near the edge of the grid.
    w1.arcMoveTo(QRectF(10, 8, 8, 8), 45);
    w1.arcTo(QRectF(10, 8, 8, 8), 45, -90);
    QPainterPath w2;
    w2.arcMoveTo(QRectF(9, 4, 14, 16), 50);
    w2.arcTo(QRectF(9, 4, 14, 16), 50, -100);
    p.drawPath(w1);
    p.drawPath(w2);
}

void speakerSmall(QPainter& p, const QColor&) {
    speakerBody(p);
    QPainterPath w1;
    w1.arcMoveTo(QRectF(10, 8, 8, 8), 45);
    w1.arcTo(QRectF(10, 8, 8, 8), 45, -90);
    p.drawPath(w1);
}

void speakerMuted(QPainter& p, const QColor&) {
    speakerBody(p);
    p.drawLine(QPointF(15.5, 9), QPointF(21, 15));
    p.drawLine(QPointF(21, 9), QPointF(15.5, 15));
}

void exportBox(QPainter& p, const QColor&) {
    // The box is left open at its top right, where the arrow passes out.
    p.drawPath(polygon({{9, 5}, {4, 5}, {4, 20}, {19, 20}, {19, 15}}, false));
    p.drawLine(QPointF(11, 13), QPointF(20, 4));
    p.drawPath(polygon({{14, 4}, {20, 4}, {20, 10}}, false));
}

void importTray(QPainter& p, const QColor&) {
    p.drawPath(polygon({{3.5, 14}, {3.5, 20}, {20.5, 20}, {20.5, 14}}, false));
    p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
    p.drawPath(polygon({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}, false));
}

void sortLines(QPainter& p, const QColor&) {
    p.drawLine(QPointF(4, 7), QPointF(20, 7));
    p.drawLine(QPointF(4, 12), QPointF(15, 12));
    p.drawLine(QPointF(4, 17), QPointF(10, 17));
}

void film(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
    p.drawLine(QPointF(7.5, 3.5), QPointF(7.5, 20.5));
    p.drawLine(QPointF(16.5, 3.5), QPointF(16.5, 20.5));
    QPainterPath holes;
    // The holes are 1.8 wide and sit between the frame and the inner lines at 7.5 and 16.5; the
    // two columns mirror each other about x = 12.
    for (double y : {6.3, 10.7, 15.1}) {
        holes.addRect(QRectF(4.6, y, 1.8, 2.2));
        holes.addRect(QRectF(17.6, y, 1.8, 2.2));
    }
    fillPath(p, holes, c);
}

void note(QPainter& p, const QColor& c) {
    QPainterPath heads;
    heads.addEllipse(QPointF(7.5, 17.5), 3, 2.4);
    heads.addEllipse(QPointF(17.5, 15.5), 3, 2.4);
    fillPath(p, heads, c);
    // The stems rise from just inside the right edge of the heads (7.5 + 3 = 10.5 against 10.3),
    // so no gap shows. Both beams climb 2 units, keeping them parallel.
    p.drawLine(QPointF(10.3, 17), QPointF(10.3, 5.5));
    p.drawLine(QPointF(20.3, 15), QPointF(20.3, 3.5));
    p.drawLine(QPointF(10.3, 5.5), QPointF(20.3, 3.5));
    p.drawLine(QPointF(10.3, 8.8), QPointF(20.3, 6.8));
}

// Takes more than a painter and a colour, so it must be wrapped before it can serve as a Glyph.
// Font use needs a QGuiApplication to exist.
void letter(QPainter& p, const QColor& c, QChar ch, bool bold, bool italic, bool underline) {
    QFont font(QStringLiteral("DejaVu Serif"));
    // Pixels here are design units, because the painter's scale is applied to the finished
    // outline.
    font.setPixelSize(17);
    font.setBold(bold);
    font.setItalic(italic);
    QPainterPath path;
    path.addText(0, 0, font, QString(ch));
    // Centring uses the outline's real bounds, not font metrics, so it holds for whatever font Qt
    // substitutes when the named one is missing. A character with no outline, such as a space,
    // draws nothing.
    const QRectF box = path.boundingRect();
    // An underlined letter is centred at 10.5 instead of 12, moving it 1.5 units up to make room
    // for the line at 20.5.
    path.translate(12 - box.center().x(), (underline ? 10.5 : 12) - box.center().y());
    fillPath(p, path, c);
    if (underline) p.drawLine(QPointF(6.5, 20.5), QPointF(17.5, 20.5));
}

void previous(QPainter& p, const QColor& c) {
    fillPath(p, polygon({{18.5, 5.5}, {18.5, 18.5}, {8.5, 12}}), c);
    p.drawLine(QPointF(6, 5.5), QPointF(6, 18.5));
}

void next(QPainter& p, const QColor& c) {
    fillPath(p, polygon({{5.5, 5.5}, {5.5, 18.5}, {15.5, 12}}), c);
    p.drawLine(QPointF(18, 5.5), QPointF(18, 18.5));
}

void play(QPainter& p, const QColor& c) {
    QPainterPath tri = polygon({{7.5, 4.5}, {7.5, 19.5}, {19.5, 12}});
    // Filling and stroking in the same colour rounds the triangle's corners through the round
    // joins, and makes it 0.8 units larger on every side than its points.
    QPen pen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.save();
    p.setPen(pen);
    p.setBrush(c);
    p.drawPath(tri);
    p.restore();
}

void pause(QPainter& p, const QColor& c) {
    QPainterPath bars;
    bars.addRoundedRect(QRectF(6, 5, 4, 14), 1, 1);
    bars.addRoundedRect(QRectF(14, 5, 4, 14), 1, 1);
    fillPath(p, bars, c);
}

void stop(QPainter& p, const QColor& c) {
    QPainterPath box;
    box.addRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
    fillPath(p, box, c);
}

void expand(QPainter& p, const QColor&) {
    // Each bracket has its elbow in an outer corner of the grid; collapse uses elbows nearer the
    // centre, which turns the corners inwards.
    p.drawPath(polygon({{4, 9}, {4, 4}, {9, 4}}, false));
    p.drawPath(polygon({{15, 4}, {20, 4}, {20, 9}}, false));
    p.drawPath(polygon({{20, 15}, {20, 20}, {15, 20}}, false));
    p.drawPath(polygon({{9, 20}, {4, 20}, {4, 15}}, false));
}

void collapse(QPainter& p, const QColor&) {
    p.drawPath(polygon({{4, 9}, {9, 9}, {9, 4}}, false));
    p.drawPath(polygon({{15, 4}, {15, 9}, {20, 9}}, false));
    p.drawPath(polygon({{20, 15}, {15, 15}, {15, 20}}, false));
    p.drawPath(polygon({{9, 20}, {9, 15}, {4, 15}}, false));
}

// Replaces the pen that drawScaled set and leaves it replaced. The width is in design units, and
// the third parameter means a call through Glyph needs a lambda.
void check(QPainter& p, const QColor& c, double width) {
    setLinePen(p, c, width);
    p.drawPath(polygon({{6, 12.5}, {10.5, 17}, {18.5, 7.5}}, false));
}

void plus(QPainter& p, const QColor& c, double width) {
    setLinePen(p, c, width);
    p.drawLine(QPointF(12, 6.5), QPointF(12, 17.5));
    p.drawLine(QPointF(6.5, 12), QPointF(17.5, 12));
}

void download(QPainter& p, const QColor& c) {
    setLinePen(p, c, 2.2);
    p.drawLine(QPointF(12, 5.5), QPointF(12, 15));
    p.drawPath(polygon({{8, 11.5}, {12, 15.5}, {16, 11.5}}, false));
    p.drawLine(QPointF(7, 18.5), QPointF(17, 18.5));
}

void exclamation(QPainter& p, const QColor& c) {
    setLinePen(p, c, 2.6);
    p.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
    // Runs after the stroke, though fillPath would leave the 2.6 pen in place either way.
    fillPath(
        p,
        [] {
            QPainterPath d;
            d.addEllipse(QPointF(12, 17.5), 1.5, 1.5);
            return d;
        }(),
        c);
}

void scissors(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(6.5, 17.5), 3, 3);
    p.drawEllipse(QPointF(17.5, 17.5), 3, 3);
    // Each blade starts at the rim of one ring and ends on the opposite side at the top, so the
    // two cross.
    p.drawLine(QPointF(8.5, 15.3), QPointF(18, 3.5));
    p.drawLine(QPointF(15.5, 15.3), QPointF(6, 3.5));
}

void cropFrame(QPainter& p, const QColor&) {
    p.drawPath(polygon({{6.5, 2.5}, {6.5, 17.5}, {21.5, 17.5}}, false));
    p.drawPath(polygon({{2.5, 6.5}, {17.5, 6.5}, {17.5, 21.5}}, false));
}

void mosaic(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
    QPainterPath cells;
    // An even sum of row and column picks 5 of the 9 cells, the corners and the centre. Cells are
    // 4 wide at a pitch of 4.5, filling 5.5 to 18.5 and leaving 2 units to the frame.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            if ((r + k) % 2 == 0) cells.addRect(QRectF(5.5 + k * 4.5, 5.5 + r * 4.5, 4, 4));
    QColor soft = c;
    soft.setAlphaF(c.alphaF() * 0.7);
    fillPath(p, cells, soft);
}

void zoomIn(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
    // The handle starts about 6.8 units from the lens centre, just beyond the radius of 6.5, where
    // the strokes overlap.
    p.drawLine(QPointF(15.3, 15.3), QPointF(20.5, 20.5));
    p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 13.5));
    p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
}

void zoomOut(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
    p.drawLine(QPointF(15.3, 15.3), QPointF(20.5, 20.5));
    p.drawLine(QPointF(7.5, 10.5), QPointF(13.5, 10.5));
}

void hand(QPainter& p, const QColor&) {
    p.drawRoundedRect(QRectF(3.5, 3.5, 11, 8), 1.5, 1.5);
    // An arrow pointer with its tip inside the rounded box. Both are outlines, so the box's lower
    // edge shows through the pointer.
    p.drawPath(polygon({{9, 9}, {9, 21}, {12, 18}, {14.2, 22}, {16.2, 21}, {14, 17}, {18.5, 17}}));
}

void undo(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(5, 10);
    path.lineTo(14.5, 10);
    // One curve makes the whole half turn from the upper line to the lower one. redo is the mirror
    // image about x = 12.
    path.cubicTo(22, 10, 22, 20, 14.5, 20);
    path.lineTo(9, 20);
    p.drawPath(path);
    p.drawPath(polygon({{9, 5.5}, {4.5, 10}, {9, 14.5}}, false));
}

void redo(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(19, 10);
    path.lineTo(9.5, 10);
    path.cubicTo(2, 10, 2, 20, 9.5, 20);
    path.lineTo(15, 20);
    p.drawPath(path);
    p.drawPath(polygon({{15, 5.5}, {19.5, 10}, {15, 14.5}}, false));
}

void rotateLeft(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(9.5, 10.5, 11, 10), 1.5, 1.5);
    // Counter-clockwise from 0 to 150 degrees; rotateRight mirrors it by sweeping clockwise from
    // 180 to 30 about x = 13 instead of 11.
    arrowArc(p, c, 11, 11.5, 7, 0, 150);
}

void rotateRight(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(3.5, 10.5, 11, 10), 1.5, 1.5);
    arrowArc(p, c, 13, 11.5, 7, 180, 30);
}

void mirrorHorizontal(QPainter& p, const QColor& c) {
    p.drawPath(polygon({{10, 5}, {10, 19}, {3, 19}}));
    QColor soft = c;
    soft.setAlphaF(c.alphaF() * 0.45);
    // The reflected half mirrors the first about x = 12 and is tinted to set it apart; the tint
    // goes under the outline.
    fillPath(p, polygon({{14, 5}, {14, 19}, {21, 19}}), soft);
    p.drawPath(polygon({{14, 5}, {14, 19}, {21, 19}}));
}

void mirrorVertical(QPainter& p, const QColor& c) {
    p.drawPath(polygon({{5, 10}, {19, 10}, {19, 3}}));
    QColor soft = c;
    soft.setAlphaF(c.alphaF() * 0.45);
    fillPath(p, polygon({{5, 14}, {19, 14}, {19, 21}}), soft);
    p.drawPath(polygon({{5, 14}, {19, 14}, {19, 21}}));
}

}  // namespace glyphs
