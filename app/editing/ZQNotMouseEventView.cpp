/*
 * Accepts left-button events so that they stop here, and ignores those of other buttons, which Qt
 * then offers to the parent widget. It can also carry a label that a grid layout stretches over
 * it.
 */
#include "app/editing/ZQNotMouseEventView.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

ZQNotMouseEventView::ZQNotMouseEventView(QWidget* parent) : ZQColorView(parent) {}

QLabel* ZQNotMouseEventView::imageView() {
    if (!imageView_) {
        auto* view = new QLabel(this);
        view->setObjectName(QStringLiteral("imageView"));
        view->setFocusPolicy(Qt::NoFocus);
        view->setAlignment(Qt::AlignCenter);
        // Pinned to the four edges.
        auto* pin = qobject_cast<QGridLayout*>(layout());
        // Reuses an existing grid and makes one only when there is no layout, since a widget can
        // have just one.
        if (!pin && !layout()) pin = new QGridLayout(this);
        if (pin) {
            pin->setContentsMargins(0, 0, 0, 0);
            pin->addWidget(view, 0, 0);
        }
        view->show();
        imageView_ = view;
    }
    return imageView_;
}

void ZQNotMouseEventView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) return event->accept();
    event->ignore();
}

void ZQNotMouseEventView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) return event->accept();
    event->ignore();
}

void ZQNotMouseEventView::mouseMoveEvent(QMouseEvent* event) {
    // A move event has no button of its own, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton) return event->accept();
    event->ignore();
}
