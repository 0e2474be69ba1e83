/*
 * Turns presses into steps of a whole number and paints the two arrows. A left press asks arrowAt
 * which half was hit, keeps the answer in pressed_ and steps through setValue, which clamps to the
 * range, so stepping beyond an end changes nothing. The paint reads pressed_ to pick the
 * highlighted arrow, and the left release clears it wherever the pointer is by then.
 */
#include "app/editing/ArrowStepper.h"

#include "app/editing/EditPanelLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

ArrowStepper::ArrowStepper(QWidget* parent) : QWidget(parent) {}

void ArrowStepper::setValue(int value) {
    const int kept = std::clamp(value, minimum_, maximum_);
    if (kept == value_) return;
    value_ = kept;
    update();
}

void ArrowStepper::setRange(int minimum, int maximum) {
    // std::clamp in setValue needs its lower bound not above its upper one, so the ends are put in
    // order before they are stored.
    if (minimum > maximum) std::swap(minimum, maximum);
    minimum_ = minimum;
    maximum_ = maximum;
    setValue(value_);
}

ArrowStepper::Arrow ArrowStepper::arrowAt(const QPointF& point) const {
    if (!rect().contains(point.toPoint())) return Arrow::none;
    // A point exactly on the middle line counts as down: at height 25 the split is at 12.5.
    return point.y() < height() / 2.0 ? Arrow::up : Arrow::down;
}

void ArrowStepper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = arrowAt(event->position());
    if (pressed_ == Arrow::up) setValue(value_ + 1);
    if (pressed_ == Arrow::down) setValue(value_ - 1);
    // At an end of the range setValue returns without repainting, so the pressed colour needs its
    // own update.
    update();
    event->accept();
}

void ArrowStepper::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = Arrow::none;
    update();
    event->accept();
}

void ArrowStepper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(EditPanelLook::grey(101), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.drawLine(QPointF(box.left(), height() / 2.0), QPointF(box.right(), height() / 2.0));

    // A small triangle in the middle of each half, pointing away from the other half.
    const double half = height() / 2.0;
    // At 20 x 30 each half is 15 high, giving w = 8 and h = 4; the up arrow then runs from its tip
    // at 5.5 to its base at 9.5.
    const double w = std::min(width() * 0.5, 8.0), h = std::min(half * 0.4, 4.0);
    const double cx = width() / 2.0;
    auto triangle = [&](double tipY, double baseY, Arrow arrow) {
        QPainterPath path;
        path.moveTo(cx, tipY);
        path.lineTo(cx + w / 2, baseY);
        path.lineTo(cx - w / 2, baseY);
        path.closeSubpath();
        const QColor fill = !isEnabled()       ? EditPanelLook::grey(101)
                            : pressed_ == arrow ? EditPanelLook::blueColor()
                                                : EditPanelLook::grey(170);
        painter.fillPath(path, fill);
    };
    triangle(half / 2 - h / 2, half / 2 + h / 2, Arrow::up);
    triangle(half + half / 2 + h / 2, half + half / 2 - h / 2, Arrow::down);
}
