/*
 * Paints a scroll bar as a bare white rounded knob on a transparent background. Only the painting
 * is replaced: the style still decides where the knob lies, so what is drawn follows the part the
 * mouse grabs.
 */
#include "app/preview/ZQAVScroller.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

ZQAVScroller::ZQAVScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

QRectF ZQAVScroller::knobRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // A knob 15 points wide is drawn 9 wide; at 6 or less nothing remains and paintEvent draws no
    // knob.
    return QRectF(knob).adjusted(kKnobInset, 0, -kKnobInset, 0);
}

void ZQAVScroller::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    // No track: what lies behind the scroller shows through around the knob.
    QPainter painter(this);
    const QRectF knob = knobRect();
    // An empty range means there is nothing to scroll, so the bar disappears entirely.
    if (knob.width() <= 0 || knob.height() <= 0 || maximum() <= minimum()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(knob, kKnobRadius, kKnobRadius);
}
