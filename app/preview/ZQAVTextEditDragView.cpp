/*
 * Joins a movable box to an editable text field and keeps their sizes in step. Typing widens the
 * box through the field's width callback, while setting the box's frame lays the field out again
 * through placeField. Edited text is written to the shared text item, and both edits and moves
 * report the new frame to the delegate.
 */
#include "app/preview/ZQAVTextEditDragView.h"

#include "app/project/ZQTrackManager.h"

#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QTransform>

ZQAVTextEditDragView::ZQAVTextEditDragView(QGraphicsItem* parent) : ZQBasicDragView(parent) {}

ZQTextFieldEdit* ZQAVTextEditDragView::textFild() {
    if (!textFild_) {
        textFild_ = new ZQTextFieldEdit(this);
        textFild_->setDefaultTextColor(Qt::white);
        textFild_->setEditDelegate(this);
        // The field draws y down inside the box's y-up coordinates.
        textFild_->setTransform(QTransform::fromScale(1, -1));
        // The box keeps its origin and height and grows to the right: with insets of 4, a field 92
        // wide makes it 100 wide.
        textFild_->setWidthChanged([this](double width) {
            const QRectF f = frame();
            ZQBasicDragView::setFrame(QRectF(f.topLeft(), QSizeF(width + 2 * kInset, f.height())));
            placeField();
        });
        placeField();
    }
    return textFild_;
}

void ZQAVTextEditDragView::placeField() {
    if (!textFild_) return;
    const QSizeF size = frame().size();
    // Top 4 below the box's top, left and right 4 inside; as high as the box.
    textFild_->setPos(kInset, size.height() - kInset);
    // A box narrower than both insets together gives a width of 0, not a negative one.
    textFild_->setFieldWidth(std::max(0.0, size.width() - 2 * kInset));
}

void ZQAVTextEditDragView::setFrame(const QRectF& frame) {
    // The base class comes first because placeField reads the new size from frame().
    ZQBasicDragView::setFrame(frame);
    placeField();
}

void ZQAVTextEditDragView::setStackItem(const std::shared_ptr<ZQAVTextLayerItem>& item) {
    stackItem_ = item;
    ZQTextFieldEdit* field = textFild();
    // A null item detaches the box but leaves the field's text as it was; later edits then change
    // no item.
    if (!item) return;
    field->setAttributes(item->attributes());
    field->setTextColor(item->color().isValid() ? item->color() : QColor(Qt::white));
    if (!item->font().isNull()) field->setFieldFont(item->font().qfont());
    field->setAttributedText(item->text());
}

void ZQAVTextEditDragView::setNonCanDrag(bool nonCanDrag) {
    if (nonCanDrag && textFild_) textFild_->endEditing();
    ZQBasicDragView::setNonCanDrag(nonCanDrag);
}

void ZQAVTextEditDragView::textFileBegainEdit(ZQTextFieldEdit*) {
    if (nonCanDrag() && delegate()) delegate()->dragEditViewDown(this);
}

void ZQAVTextEditDragView::textFileEdited(ZQTextFieldEdit* field) {
    if (stackItem_) {
        // The comparison must come before setText; afterwards both texts would be equal and the
        // project would not be marked as changed.
        if (stackItem_->text() != field->stringValue()) ZQTrackManager::trackManager().setProjectChange(true);
        stackItem_->setText(field->stringValue());
    }
    reportFrame();
}

void ZQAVTextEditDragView::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    // Ending a motion puts the box back at its rest position, so begainFrame_ records that and not
    // a point along the way.
    endMotion();
    textFild()->beginEditing();
    begainFrame_ = frame();
    begainPoint_ = event->scenePos();
    event->accept();
}

void ZQAVTextEditDragView::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    event->accept();
    if (nonCanDrag()) return;
    // The offset is measured from the press, not from the last move, so no error adds up: a press
    // at (100, 50) and a pointer at (130, 40) shift the starting frame by (30, -10). Scene
    // coordinates are used because local ones move with the box.
    setFrame(begainFrame_.translated(event->scenePos() - begainPoint_));
    reportFrame();
}
