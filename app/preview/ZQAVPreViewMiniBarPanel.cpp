/*
 * Shows a floating control bar over the full-screen preview and hides it once the mouse has been
 * idle for a while. Entering full screen installs an application-wide event filter, which sends
 * mouse moves and left presses to makeKeyAndOrderFront; that shows the bar and restarts the single
 * pending hide. hideStep_ identifies this hide and is 0 when none is pending.
 */
#include "app/preview/ZQAVPreViewMiniBarPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

ZQAVPreViewMiniBarPanel::ZQAVPreViewMiniBarPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("miniBarPanel"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(true);
    hide();
}

ZQAVPreViewMiniBarPanel::~ZQAVPreViewMiniBarPanel() {
    cancelHide();
    if (isEnterFullScreen_) qApp->removeEventFilter(this);
}

void ZQAVPreViewMiniBarPanel::setContentView(QWidget* view) {
    contentView_ = view;
    if (!view) return;
    // Reparenting makes the bar the view's owner in Qt's sense and also hides the view, so show()
    // has to follow.
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

void ZQAVPreViewMiniBarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (contentView_) contentView_->setGeometry(rect());
}

void ZQAVPreViewMiniBarPanel::setIsEnterFullScreen(bool enter) {
    // Keeps the flag in step with the installed filter, which the destructor relies on to know
    // whether to remove it.
    if (enter == isEnterFullScreen_) return;
    isEnterFullScreen_ = enter;
    if (enter) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        cancelHide();
    }
}

void ZQAVPreViewMiniBarPanel::cancelHide() {
    if (hideStep_) core::MainQueue::cancel(hideStep_);
    hideStep_ = 0;
}

void ZQAVPreViewMiniBarPanel::makeKeyAndOrderFront() {
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    // Without this an earlier step would hide the bar too soon: shown at 0 s and again at 2 s, it
    // must stay until 5 s, not 3 s.
    cancelHide();
    QPointer<ZQAVPreViewMiniBarPanel> self(this);
    hideStep_ = core::MainQueue::after(kHideDelay, [self] {
        if (!self) return;
        // This step has already run, so its id is cleared before a later cancelHide could pass it
        // on.
        self->hideStep_ = 0;
        self->actionForHide();
    });
}

void ZQAVPreViewMiniBarPanel::actionForHide() { hide(); }

bool ZQAVPreViewMiniBarPanel::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterFullScreen_ && watched->isWidgetType()) {
        const bool move = event->type() == QEvent::MouseMove;
        const bool leftPress = event->type() == QEvent::MouseButtonPress &&
                               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (move || leftPress) makeKeyAndOrderFront();
    }
    return QWidget::eventFilter(watched, event);
}

void ZQAVPreViewMiniBarPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && exitFullScreenBlock_) exitFullScreenBlock_();
    // Every key is accepted, so none travels on to the parent window, whose own Escape handling
    // would otherwise run as well.
    event->accept();
}

void ZQAVPreViewMiniBarPanel::keyReleaseEvent(QKeyEvent* event) {
    emit keyReleased(event);
    event->accept();
}

void ZQAVPreViewMiniBarPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // pos() is relative to the parent and the pointer is global, but the fixed difference
        // cancels out in mouseMoveEvent: pressed at x = 500 with the bar at 300, the offset is
        // 200, and a pointer at 520 puts the bar at 320.
        dragOffset_ = event->globalPosition().toPoint() - pos();
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ZQAVPreViewMiniBarPanel::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
}

void ZQAVPreViewMiniBarPanel::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
}
