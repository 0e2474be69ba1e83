/*
 * Paints a one-line clip title over the background of its base class, cut to the width of the last
 * frame set. The setters store what painting reads: setTitle the text and its measured height,
 * setFrame the width. Visibility is decided in setFrame alone, so a changed title takes part in
 * that decision only at the next setFrame.
 */
#include "app/timeline/ZQDrawFieldView.h"

#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"

#include <QFontMetricsF>
#include <QPainter>

ZQDrawFieldView::ZQDrawFieldView(QWidget* parent) : ZQColorView(parent) {
    setObjectName(QStringLiteral("dragTitleLabel"));
    // Presses and moves go to the widget underneath, so the title does not block clicks or drags
    // on the clip.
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
    const double ellipsis = QFontMetricsF(titleFont()).horizontalAdvance(QString(QChar(0x2026)));
    setVisible(!title_.isEmpty() && TimelineGeometry::titleVisible(ellipsis, frame.width()));
}

QString ZQDrawFieldView::shownTitle() const {
    return QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, frame_.width());
}

void ZQDrawFieldView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawColorView(painter);
    if (title_.isNull()) return;
    painter.setFont(titleFont());
    painter.setPen(TimelineLook::clipTitle());
    painter.drawText(QRectF(0, 0, frame_.width(), titleSize_.height()), Qt::AlignLeft | Qt::AlignTop,
                     shownTitle());
}
