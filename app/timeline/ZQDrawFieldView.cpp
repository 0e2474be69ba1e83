#include "app/timeline/ZQDrawFieldView.h"

#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"

#include <QFontMetricsF>
#include <QPainter>

ZQDrawFieldView::ZQDrawFieldView(QWidget* parent) : ZQColorView(parent) {
    setObjectName(QStringLiteral("dragTitleLabel"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont ZQDrawFieldView::titleFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    return font;
}

void ZQDrawFieldView::setTitle(const QString& title) {
    title_ = title;
    titleSize_ = QFontMetricsF(titleFont()).size(Qt::TextSingleLine, title);
    update();
}

void ZQDrawFieldView::setFrame(const QRectF& frame) {
    frame_ = frame;
    TimelineViews::applyFrame(this, frame);
    setVisible(TimelineGeometry::titleVisible(titleSize_.width(), frame.width()));
}

void ZQDrawFieldView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
    if (title_.isNull()) return;
    painter.setFont(titleFont());
    painter.setPen(TimelineLook::clipTitle());
    painter.drawText(QRectF(QPointF(0, 0), titleSize_), Qt::AlignLeft | Qt::AlignTop, title_);
}
