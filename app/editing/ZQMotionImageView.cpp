#include "app/editing/ZQMotionImageView.h"

#include "app/editing/EditPanelLook.h"

#include <QMouseEvent>
#include <QPainter>

ZQMotionImageView::ZQMotionImageView(QWidget* parent) : ZQDrawImageView(parent) {
    setAttribute(Qt::WA_Hover, true);
}

void ZQMotionImageView::setCheck(bool check) {
    check_ = check;
    mouseMove_ = false;
    update();
}

void ZQMotionImageView::setMouseMove(bool over) {
    mouseMove_ = over;
    update();
}

void ZQMotionImageView::paintEvent(QPaintEvent* event) {
    ZQDrawImageView::paintEvent(event);
    if (!mouseMove_ && !check_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A 2-point line centred on the bounds: its inner half shows.
    painter.setPen(QPen(EditPanelLook::ringColor(), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()));
}

void ZQMotionImageView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // The block may reload the picker; the view itself is only refreshed, never deleted, by that.
    if (checkBlcok_) checkBlcok_();
}

void ZQMotionImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the first press already chose.
    event->accept();
}

void ZQMotionImageView::enterEvent(QEnterEvent* event) {
    ZQDrawImageView::enterEvent(event);
    if (!check_) setMouseMove(true);
}

void ZQMotionImageView::leaveEvent(QEvent* event) {
    ZQDrawImageView::leaveEvent(event);
    if (!check_) setMouseMove(false);
}
