/*
 * Draws a flat scroll bar and handles dragging its knob, while QScrollBar keeps the value, range
 * and page step. Painting and pressing both take the knob from knobRect(), so what is seen is what
 * can be grabbed. A left press on the knob stores the mouse place and the value, and later moves
 * are measured from that start until the release.
 */
#include "frameworks/ZQCustomUI/ZQScroller.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ZQScroller::ZQScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void ZQScroller::setBackgroundColor(const QColor& c) {
    backgroundColor_ = c;
    update();
}

void ZQScroller::setBackWidth(double w) {
    backWidth_ = std::max(0.0, w);
    update();
}

void ZQScroller::setBackRightOffset(double offset) {
    backRightOffset_ = offset;
    update();
}

void ZQScroller::setKnobColor(const QColor& c) {
    knobColor_ = c;
    update();
}

void ZQScroller::setKnobWidth(double w) {
    knobWidth_ = std::max(0.0, w);
    update();
}

// The knob takes the page's share of the whole: a bar 200 long with range 300 and page 100 gives
// 200 * 100 / 400 = 50. It is at least 20 long, or the full bar if that is shorter; 0 means there
// is nothing to scroll.
double ZQScroller::knobLength() const {
    const double range = double(maximum()) - double(minimum());
    if (range <= 0.0) return 0.0;
    const double page = std::max(1, pageStep());
    return std::clamp(length() * page / (range + page), std::min(20.0, length()), length());
}

// A strip across the bar: `thickness` wide, set backRightOffset in from the far edge, from `start` along it.
QRectF ZQScroller::strip(double thickness, double start, double extent) const {
    if (orientation() == Qt::Vertical)
        return {width() - backRightOffset_ - thickness, start, thickness, extent};
    return {start, height() - backRightOffset_ - thickness, extent, thickness};
}

QRectF ZQScroller::knobRect() const {
    const double knob = knobLength();
    if (knob <= 0.0) return {};
    const double range = double(maximum()) - double(minimum());
    // A knob length above zero implies a range above zero, so the division holds. The knob travels
    // the bar's length less its own: with 200 and 50, the middle value starts it at 75.
    const double start = (double(value()) - minimum()) / range * (length() - knob);
    return strip(knobWidth_, start, knob);
}

void ZQScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor_.isValid()) painter.fillRect(rect(), backgroundColor_);
    painter.setPen(Qt::NoPen);
    if (backWidth_ > 0.0) {
        painter.setBrush(backgroundColor_.lighter(130));
        painter.drawRoundedRect(strip(backWidth_, 0, length()), backWidth_ / 2.0, backWidth_ / 2.0);
    }
    const QRectF knob = knobRect();
    if (!knob.isEmpty()) {
        painter.setBrush(knobColor_);
        painter.drawRoundedRect(knob, knobWidth_ / 2.0, knobWidth_ / 2.0);
    }
}

void ZQScroller::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QScrollBar::mousePressEvent(event);
    const QRectF knob = knobRect();
    if (knob.isEmpty()) return event->accept();
    const double at = along(event->position());
    const double knobStart = orientation() == Qt::Vertical ? knob.top() : knob.left();
    const double knobEnd = orientation() == Qt::Vertical ? knob.bottom() : knob.right();
    if (at >= knobStart && at <= knobEnd) {
        draggingKnob_ = true;
        dragStart_ = at;
        dragStartValue_ = value();
        setSliderDown(true);
    } else {
        triggerAction(at < knobStart ? SliderPageStepSub : SliderPageStepAdd);
    }
    event->accept();
}

void ZQScroller::mouseMoveEvent(QMouseEvent* event) {
    if (!draggingKnob_) return QScrollBar::mouseMoveEvent(event);
    const double travel = length() - knobLength();
    if (travel > 0.0) {
        const double range = double(maximum()) - double(minimum());
        // Measured from the press and not from the last move, so rounding does not build up. With
        // 150 of travel for a range of 300, 15 pixels change the value by 30.
        const double delta = (along(event->position()) - dragStart_) / travel * range;
        setSliderPosition(int(std::lround(dragStartValue_ + delta)));
    }
    event->accept();
}

void ZQScroller::mouseReleaseEvent(QMouseEvent* event) {
    if (draggingKnob_) {
        draggingKnob_ = false;
        setSliderDown(false);
        event->accept();
        return;
    }
    QScrollBar::mouseReleaseEvent(event);
}
