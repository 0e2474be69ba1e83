// ZQAVMaskView — the picture drag view's mask view: shows a picture stretched over its rectangle, only
// where a mask picture is opaque. The first mask fills the rectangle keeping its aspect (aspect-fill,
// cropped); later masks are stretched over it. Without a picture it draws nothing.
//
// A child item of the drag view, 4 points inside it on every side (the drag view keeps it there). Main
// thread only.
#pragma once

#include <QGraphicsItem>
#include <QImage>

class ZQAVMaskView : public QGraphicsItem {
  public:
    enum class Gravity { ResizeAspectFill, Resize };

    explicit ZQAVMaskView(QGraphicsItem* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // The mask and how it fills the rectangle; a null mask shows the picture whole.
    QImage mask() const { return mask_; }
    Gravity gravity() const { return gravity_; }
    bool hasMask() const { return !mask_.isNull(); }
    void setMask(const QImage& mask, Gravity gravity);
    // In the parent's coordinates.
    QRectF rect() const { return rect_; }
    void setRect(const QRectF& rect);

    // The picture through the mask at `size` pixels (what paint draws, y down).
    QImage composed(const QSize& size) const;

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), rect_.size()); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QImage image_;
    QImage mask_;
    Gravity gravity_ = Gravity::ResizeAspectFill;
    QRectF rect_;
};
