// ZQAVTextEditDragView — the text drag view over one text of a text template: holds the in-place text field
// (ZQTextFieldEdit) over all of it but 4-point strips along its left, right and top edges, moves with the
// mouse (its handles never resize it), grows with the text and writes the edited text into its item.
// A press on the text goes to the field; a press on a strip moves the box. An inactive box asks its
// delegate to make it active when its field takes the caret.
//
// Owned by the edit layer as its child item; main thread only.
#pragma once

#include "app/preview/ZQBasicDragView.h"
#include "app/preview/ZQTextFieldEdit.h"

#include <QString>

#include <memory>

class ZQAVTextLayerItem;

class ZQAVTextEditDragView : public ZQBasicDragView, public ZQTextFieldEditDelegte {
    Q_OBJECT
  public:
    explicit ZQAVTextEditDragView(QGraphicsItem* parent = nullptr);

    std::shared_ptr<ZQAVTextLayerItem> stackItem() const { return stackItem_; }
    // Stores the item and loads the field with its attributes, colour, font and text.
    void setStackItem(const std::shared_ptr<ZQAVTextLayerItem>& item);
    // Made on first request.
    ZQTextFieldEdit* textFild();
    // The field's current text; the stored title is never read.
    QString title() const { return textFild_ ? textFild_->stringValue() : QString(); }
    void setTitle(const QString& title) { title_ = title; }

    void setFrame(const QRectF& frame) override;
    // YES first ends text editing.
    void setNonCanDrag(bool nonCanDrag) override;

    void textFileBegainEdit(ZQTextFieldEdit* field) override;
    void textFileEdited(ZQTextFieldEdit* field) override;

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    void placeField();

    std::shared_ptr<ZQAVTextLayerItem> stackItem_;
    ZQTextFieldEdit* textFild_ = nullptr;
    QString title_;
};
