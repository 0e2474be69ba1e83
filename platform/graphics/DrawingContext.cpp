/*
 * Draws into a bitmap's own memory by running a QPainter over a QImage laid on the same bytes. The
 * constructor starts the painter and, for a bottom-left origin, installs a y flip beneath every
 * later transform; the drawing and state-setting methods first test that the painter is active, so
 * they do nothing after end() or a failed start. The brush holds the fill colour and the pen the
 * stroke settings, and the fill and stroke helpers switch the other one off for the length of a
 * draw. Pictures and text are flipped a second time, locally, so that they stay upright.
 */
#include "platform/graphics/DrawingContext.h"

#include "platform/graphics/AttributedText.h"

#include <algorithm>
#include <cmath>

namespace graphics {

DrawingContext::DrawingContext(Bitmap& bitmap, Origin origin) : size_(bitmap.size()), origin_(origin) {
    if (bitmap.isNull()) return;
    // A private QImage over the bitmap's bytes: painting through a shared QImage would detach it and
    // leave the bitmap's memory untouched.
    target_ = QImage(bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.bytesPerRow(),
                     qImageFormat(bitmap.layout()));
    if (target_.isNull() || !painter_.begin(&target_)) return;
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Maps y to height - y: in a bitmap 100 high, user y 0 falls on device y 100, the bottom edge,
    // and user y 100 on the top edge.
    if (origin_ == Origin::BottomLeft) painter_.setTransform(QTransform(1, 0, 0, -1, 0, size_.height()));
    QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::black);
}

DrawingContext::~DrawingContext() {
    end();
}

void DrawingContext::end() {
    if (painter_.isActive()) painter_.end();
}

// QPainter's saved state covers the pen, brush, opacity, blend mode, render hints and clip as well
// as the transform. Each call needs a matching restoreState.
void DrawingContext::saveState() {
    if (isValid()) painter_.save();
}

void DrawingContext::restoreState() {
    if (isValid()) painter_.restore();
}

void DrawingContext::translate(double dx, double dy) {
    if (isValid()) painter_.translate(dx, dy);
}

void DrawingContext::scale(double sx, double sy) {
    if (isValid()) painter_.scale(sx, sy);
}

void DrawingContext::rotate(double radians) {
    // QPainter turns clockwise on screen for a positive angle in its y-down space; in the flipped
    // bottom-left space the same call turns counter-clockwise, as the engine's geometry expects.
    // Quarter turns given in radians miss 90 degrees by a rounding error; snapped, Qt turns them exactly and
    // pictures stay sharp.
    if (!isValid()) return;
    double degrees = radians * 180.0 / M_PI;
    const double quarters = std::round(degrees / 90.0);
    // The tolerance is in degrees: 90.0000000001 is snapped to 90, while 90.001 is left as it is.
    if (std::abs(degrees - quarters * 90.0) < 1e-9) degrees = quarters * 90.0;
    painter_.rotate(degrees);
}

void DrawingContext::concat(const QTransform& transform) {
    // Passing true combines instead of replacing: points go through the new transform first, then
    // the existing one. Replacing would also discard the origin flip.
    if (isValid()) painter_.setTransform(transform, true);
}

QTransform DrawingContext::transform() const {
    QTransform device = painter_.transform();
    // The flip is its own inverse, so applying it once more after the painter's transform cancels
    // it. With height 100 and a translation of (10, 20), the origin maps to device y 80 and comes
    // back as 100 - 80 = 20.
    if (origin_ == Origin::BottomLeft) device *= QTransform(1, 0, 0, -1, 0, size_.height());
    return device;
}

void DrawingContext::setFillColor(const QColor& color) {
    if (isValid()) painter_.setBrush(color);
}

void DrawingContext::setStrokeColor(const QColor& color) {
    if (!isValid()) return;
    // The pen is copied and changed in one property, so width, cap and join survive a colour
    // change; the other stroke setters work the same way.
    QPen pen = painter_.pen();
    pen.setColor(color);
    painter_.setPen(pen);
}

void DrawingContext::setLineWidth(double width) {
    if (!isValid()) return;
    QPen pen = painter_.pen();
    // Negative widths become 0, which Qt draws as a one-pixel line whatever the scale, not as no
    // line.
    pen.setWidthF(std::max(0.0, width));
    painter_.setPen(pen);
}

void DrawingContext::setLineCap(Qt::PenCapStyle cap) {
    if (!isValid()) return;
    QPen pen = painter_.pen();
    pen.setCapStyle(cap);
    painter_.setPen(pen);
}

void DrawingContext::setLineJoin(Qt::PenJoinStyle join) {
    if (!isValid()) return;
    QPen pen = painter_.pen();
    pen.setJoinStyle(join);
    painter_.setPen(pen);
}

void DrawingContext::setAlpha(double alpha) {
    if (isValid()) painter_.setOpacity(std::clamp(alpha, 0.0, 1.0));
}

void DrawingContext::setBlendMode(QPainter::CompositionMode mode) {
    if (isValid()) painter_.setCompositionMode(mode);
}

void DrawingContext::setAntialias(bool on) {
    if (isValid()) painter_.setRenderHint(QPainter::Antialiasing, on);
}

void DrawingContext::setInterpolationQuality(InterpolationQuality quality) {
    if (isValid())
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, quality != InterpolationQuality::None);
}

void DrawingContext::clipToRect(const QRectF& rect) {
    // Successive clips intersect, so a clip can only shrink; restoreState brings back the wider
    // one that was saved.
    if (isValid()) painter_.setClipRect(rect, Qt::IntersectClip);
}

void DrawingContext::clipToPath(const QPainterPath& path) {
    if (isValid()) painter_.setClipPath(path, Qt::IntersectClip);
}

// QPainter's shape calls both fill with the brush and outline with the pen, so the pen is removed
// while `draw` runs and then put back. Without this each fill would also gain a border in the
// stroke colour.
template <typename Draw>
void DrawingContext::fillWith(Draw draw) {
    if (!isValid()) return;
    const QPen pen = painter_.pen();
    painter_.setPen(Qt::NoPen);
    draw();
    painter_.setPen(pen);
}

template <typename Draw>
void DrawingContext::strokeWith(Draw draw) {
    if (!isValid()) return;
    const QBrush brush = painter_.brush();
    painter_.setBrush(Qt::NoBrush);
    draw();
    painter_.setBrush(brush);
}

void DrawingContext::clearRect(const QRectF& rect) {
    if (!isValid()) return;
    const auto mode = painter_.compositionMode();
    painter_.setCompositionMode(QPainter::CompositionMode_Clear);
    // Clear mode disregards the source colour, so the black passed here has no effect on the
    // result. The previous blend mode is put back afterwards.
    fillWith([&] { painter_.fillRect(rect, Qt::black); });
    painter_.setCompositionMode(mode);
}

void DrawingContext::fillRect(const QRectF& rect) {
    fillWith([&] { painter_.fillRect(rect, painter_.brush()); });
}

void DrawingContext::strokeRect(const QRectF& rect) {
    strokeWith([&] { painter_.drawRect(rect); });
}

void DrawingContext::fillEllipse(const QRectF& rect) {
    fillWith([&] { painter_.drawEllipse(rect); });
}

void DrawingContext::fillRoundedRect(const QRectF& rect, double radiusX, double radiusY) {
    fillWith([&] { painter_.drawRoundedRect(rect, radiusX, radiusY); });
}

void DrawingContext::strokeRoundedRect(const QRectF& rect, double radiusX, double radiusY) {
    strokeWith([&] { painter_.drawRoundedRect(rect, radiusX, radiusY); });
}

void DrawingContext::strokeLine(const QPointF& from, const QPointF& to) {
    strokeWith([&] { painter_.drawLine(from, to); });
}

void DrawingContext::fillPath(const QPainterPath& path) {
    fillWith([&] { painter_.drawPath(path); });
}

void DrawingContext::strokePath(const QPainterPath& path) {
    strokeWith([&] { painter_.drawPath(path); });
}

void DrawingContext::drawImage(const QImage& image, const QRectF& rect) {
    if (!isValid() || image.isNull() || rect.isEmpty()) return;
    if (origin_ == Origin::TopLeft) {
        painter_.drawImage(rect, image);
        return;
    }
    // Undo the origin flip locally so the picture's first row lands at the rectangle's top edge.
    painter_.save();
    // The origin moves to the rectangle's top edge and y is turned downwards. For a rectangle at
    // (10, 20) sized 30 x 40, the picture's first row lies at user y 60 and its last ends at y 20.
    painter_.translate(rect.x(), rect.y() + rect.height());
    painter_.scale(1, -1);
    painter_.drawImage(QRectF(0, 0, rect.width(), rect.height()), image);
    painter_.restore();
}

void DrawingContext::drawText(const AttributedText& text, const QPointF& topLeft) {
    if (!isValid()) return;
    if (origin_ == Origin::TopLeft) {
        text.draw(painter_, topLeft);
        return;
    }
    // Flips about the anchor point: a spot 12 units down in the text lands at user y topLeft.y -
    // 12, with the glyphs upright. Saving and restoring keeps this flip from reaching later
    // drawing.
    painter_.save();
    painter_.translate(topLeft.x(), topLeft.y());
    painter_.scale(1, -1);
    text.draw(painter_, QPointF(0, 0));
    painter_.restore();
}

}  // namespace graphics
