// graphics::DrawingContext — drawing into a Bitmap through QPainter, the stand-in for a bitmap graphics
// context: fills, strokes, paths, rounded rectangles, images and text, a current transform, clipping and a
// stack of saved states. With Origin::BottomLeft the coordinates grow upwards from the bottom-left corner
// (as the engine's geometry is written) while pictures and text still come out upright; with
// Origin::TopLeft they are Qt's. A positive rotate() turns counter-clockwise in a bottom-left context.
//
// Everything drawn is clipped to the bitmap, so nothing lands outside its memory. The context borrows the
// bitmap, which must outlive it; drawing is finished when the context is destroyed or end() is called.
// One thread at a time; any thread.
#pragma once

#include "platform/graphics/Bitmap.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace graphics {

class AttributedText;

class DrawingContext {
  public:
    enum class Origin { TopLeft, BottomLeft };
    enum class InterpolationQuality { None, Low, High };

    explicit DrawingContext(Bitmap& bitmap, Origin origin = Origin::BottomLeft);
    ~DrawingContext();
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    // False when the bitmap is empty: every drawing call then does nothing.
    bool isValid() const { return painter_.isActive(); }
    QSize size() const { return size_; }
    Origin origin() const { return origin_; }

    // Finishes drawing; later calls do nothing. The destructor does it too.
    void end();

    // State: transform, clip, colours, line settings, alpha, blend mode, antialiasing, interpolation.
    void saveState();
    void restoreState();

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const QTransform& transform);
    // The current transform from user space to this context's own coordinates (origin as chosen).
    QTransform transform() const;

    void setFillColor(const QColor& color);
    void setStrokeColor(const QColor& color);
    void setLineWidth(double width);
    void setLineCap(Qt::PenCapStyle cap);
    void setLineJoin(Qt::PenJoinStyle join);
    void setAlpha(double alpha);
    void setBlendMode(QPainter::CompositionMode mode);
    void setAntialias(bool on);
    void setInterpolationQuality(InterpolationQuality quality);

    // Narrows the clip to the intersection with the shape (in user space).
    void clipToRect(const QRectF& rect);
    void clipToPath(const QPainterPath& path);

    // Sets the pixels of the rectangle to transparent black (black in the X layouts).
    void clearRect(const QRectF& rect);
    void fillRect(const QRectF& rect);
    void strokeRect(const QRectF& rect);
    void fillEllipse(const QRectF& rect);
    void fillRoundedRect(const QRectF& rect, double radiusX, double radiusY);
    void strokeRoundedRect(const QRectF& rect, double radiusX, double radiusY);
    void strokeLine(const QPointF& from, const QPointF& to);
    void fillPath(const QPainterPath& path);
    void strokePath(const QPainterPath& path);

    // Draws the picture scaled into `rect`, upright whatever the origin.
    void drawImage(const QImage& image, const QRectF& rect);
    // Draws a text with its first line's top-left corner at `topLeft`, upright whatever the origin (with
    // Origin::BottomLeft the text hangs downwards from that point as seen on screen, i.e. its box is
    // (topLeft.x, topLeft.y - height, width, height)).
    void drawText(const AttributedText& text, const QPointF& topLeft);

    // The painter, for anything not covered above. Its transform includes the origin flip.
    QPainter& painter() { return painter_; }

    // A picture of what has been drawn so far, owning its own pixels.
    QImage makeImage() const { return target_.copy(); }

  private:
    template <typename Draw>
    void fillWith(Draw draw);
    template <typename Draw>
    void strokeWith(Draw draw);

    QImage target_;  // wraps the bitmap's memory, so the painter writes straight into it
    QPainter painter_;
    QSize size_;
    Origin origin_;
};

}  // namespace graphics
