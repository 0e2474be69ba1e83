/*
 * Turns a value into a knob position and back, and lets the mouse drive the value. Both directions
 * rest on travel(), the stretch the knob's centre can cover, so painting and tracking agree.
 * Press, move and release all go through trackTo(), which sets the value and, when continuous,
 * calls the action. The cell's delegate hears of the start before the press changes the value, and
 * of the end after the release has set it.
 */
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "frameworks/ZQCustomUI/ZQSliderCell.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ZQSlider::ZQSlider(QWidget* parent) : QWidget(parent), cell_(new ZQSliderCell(this)) {
    connect(cell_, &ZQSliderCell::lookChanged, this, qOverload<>(&QWidget::update));
}

void ZQSlider::setMinValue(double v) {
    minValue_ = v;
    // The other limit is pulled along so that the minimum never exceeds the maximum, which
    // std::clamp in setDoubleValue() needs.
    if (maxValue_ < minValue_) maxValue_ = minValue_;
    setDoubleValue(value_);
}

void ZQSlider::setMaxValue(double v) {
    maxValue_ = v;
    if (minValue_ > maxValue_) minValue_ = maxValue_;
    setDoubleValue(value_);
}

void ZQSlider::setDoubleValue(double v) {
    // NaN and both infinities become the minimum; even positive infinity does not give the
    // maximum.
    if (!std::isfinite(v)) v = minValue_;
    value_ = std::clamp(v, minValue_, maxValue_);
    update();
}

// Half a knob stays free at each end so that the knob is not cut off: a slider 160 wide with a
// 12-point knob gives start 6 and length 148.
std::pair<double, double> ZQSlider::travel() const {
    const QSizeF knob = cell_->knobSize();
    const double half = (isVertical() ? knob.height() : knob.width()) / 2.0;
    const double length = isVertical() ? height() : width();
    return {half, std::max(0.0, length - 2.0 * half)};
}

QPointF ZQSlider::knobCenter() const {
    const auto [start, length] = travel();
    const double span = maxValue_ - minValue_;
    const double fraction = span > 0.0 ? (value_ - minValue_) / span : 0.0;
    // A vertical slider has its minimum at the bottom.
    if (isVertical()) return {width() / 2.0, start + (1.0 - fraction) * length};
    return {start + fraction * length, height() / 2.0};
}

// With that travel and limits 0 and 1, x = 80 gives (80 - 6) / 148 = 0.5. Points beyond the ends
// give the limits, so a drag may leave the widget.
double ZQSlider::valueForPoint(QPointF point) const {
    const auto [start, length] = travel();
    if (length <= 0.0) return minValue_;
    double fraction = ((isVertical() ? point.y() : point.x()) - start) / length;
    if (isVertical()) fraction = 1.0 - fraction;
    return minValue_ + std::clamp(fraction, 0.0, 1.0) * (maxValue_ - minValue_);
}

void ZQSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF knob = knobCenter();
    const double thickness = 3.0;
    const auto [start, length] = travel();
    QRectF before, after;
    if (isVertical()) {
        const double x = width() / 2.0 - thickness / 2.0;
        after = QRectF(x, start, thickness, knob.y() - start);
        before = QRectF(x, knob.y(), thickness, start + length - knob.y());
    } else {
        const double y = height() / 2.0 - thickness / 2.0;
        before = QRectF(start, y, knob.x() - start, thickness);
        after = QRectF(knob.x(), y, start + length - knob.x(), thickness);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(cell_->maxValueColor());
    painter.drawRoundedRect(after, thickness / 2.0, thickness / 2.0);
    painter.setBrush(cell_->minValueColor());
    painter.drawRoundedRect(before, thickness / 2.0, thickness / 2.0);

    const QSizeF knobSize = cell_->knobSize();
    QRectF knobRect(QPointF(), knobSize);
    knobRect.moveCenter(knob);
    if (!cell_->knobImage().isNull()) {
        painter.drawPixmap(knobRect, cell_->knobImage(), QRectF(cell_->knobImage().rect()));
    } else {
        painter.setBrush(Qt::white);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1.0));
        painter.drawEllipse(knobRect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void ZQSlider::trackTo(QPointF point) {
    const double before = value_;
    setDoubleValue(valueForPoint(point));
    lastPoint_ = point;
    // Compared after clamping, so dragging on past an end calls no action.
    if (continuous_ && value_ != before && action_) action_(this);
}

void ZQSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
    tracking_ = true;
    const QPointF point = event->position();
    if (ZQSliderCellDelegate* delegate = cell_->delegate()) delegate->SliderCellStartTrackAt(cell_, point);
    trackTo(point);
    event->accept();
}

void ZQSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) return QWidget::mouseMoveEvent(event);
    trackTo(event->position());
    event->accept();
}

void ZQSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Read before trackTo() overwrites it, as the delegate gets both the previous point and the
    // release point.
    const QPointF last = lastPoint_;
    trackTo(event->position());
    tracking_ = false;
    // A slider that is not continuous calls its action here even if the value ended where it
    // began; isTracking() is already false by then.
    if (!continuous_ && action_) action_(this);
    if (ZQSliderCellDelegate* delegate = cell_->delegate())
        delegate->SliderCellStopTrackingAtInViewMouseIsUp(cell_, last, event->position(), this, true);
    event->accept();
}
