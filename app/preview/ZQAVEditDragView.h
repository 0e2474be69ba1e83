// ZQAVEditDragView — the picture drag view over a picture-in-picture clip or a photo layer (also a text
// template's picture): shows the item's picture inset by 4, moves with the body and resizes by its eight
// handles (the edges of the pressed handle follow the mouse, never below 8 x 8, the opposite edges stay),
// reports each new frame shrunk by 4, and can show the picture through a mask shape (the first mask
// aspect-filled, later ones stretched).
//
// Owned by the edit layer as its child item; main thread only.
#pragma once

#include "app/preview/ZQAVMaskView.h"
#include "app/preview/ZQBasicDragView.h"

#include <QImage>
#include <QString>

#include <memory>

class ZQAVBaseStackItem;

class ZQAVEditDragView : public ZQBasicDragView {
    Q_OBJECT
  public:
    explicit ZQAVEditDragView(QGraphicsItem* parent = nullptr);

    // The frame after a drag by `delta` (render points) from `begin` through `region` (a ZQDragRegion).
    static QRectF resizedFrame(const QRectF& begin, int region, const QPointF& delta);

    bool textEdit() const { return textEdit_; }
    void setTextEdit(bool textEdit) { textEdit_ = textEdit; }
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    std::shared_ptr<ZQAVBaseStackItem> stackItem() const { return stackItem_; }
    void setStackItem(const std::shared_ptr<ZQAVBaseStackItem>& item) { stackItem_ = item; }
    // Present only while a mask shape is applied.
    ZQAVMaskView* maskView() const { return maskView_; }
    // Empty: back to the plain picture. A name: the application image of that name masks the picture.
    void setMaskImageName(const QString& name);

    void setFrame(const QRectF& frame) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    QRectF insetRect() const;

    bool textEdit_ = false;
    QImage image_;
    std::shared_ptr<ZQAVBaseStackItem> stackItem_;
    ZQAVMaskView* maskView_ = nullptr;
};
