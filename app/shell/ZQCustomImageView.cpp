#include "app/shell/ZQCustomImageView.h"

#include <QMouseEvent>

ZQCustomImageView::ZQCustomImageView(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

// The events travel on to the window, which drags itself by its background.
void ZQCustomImageView::mousePressEvent(QMouseEvent* event) {
    event->ignore();
}

void ZQCustomImageView::mouseMoveEvent(QMouseEvent* event) {
    event->ignore();
}

void ZQCustomImageView::mouseReleaseEvent(QMouseEvent* event) {
    event->ignore();
}
