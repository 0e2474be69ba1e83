/*
 * Builds a frameless window from a title bar above a content view and does by hand what a window
 * system frame would do: button actions, dragging and rounded corners. resizeEvent and
 * setTitleBarVisible place the two views. Both of them, and showEvent, ask scheduleCornerShape for
 * a new outline, which updateCornerShape works out in a later turn of the event loop. The static
 * addChildWindow ties another window to a parent through an event filter that repeats the parent's
 * moves.
 */
#include "frameworks/ZQCustomUI/ZQWindow.h"

#include "frameworks/ZQCustomUI/ScreenCompositing.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QEvent>
#include <QBitmap>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>

#include <algorithm>

namespace {

// Moves a child window by the amount its parent window moved. Lives as a child of the child window and
// watches the parent through an event filter.
class ChildWindowFollower : public QObject {
public:
    ChildWindowFollower(QWidget* parentWindow, QWidget* child)
        : QObject(child), parentWindow_(parentWindow), child_(child), lastPosition_(parentWindow->pos()) {
        // addChildWindow looks followers up by this name; two of them on one child would move it
        // twice for each move of the parent.
        setObjectName(QStringLiteral("ZQChildWindowFollower"));
        parentWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWindow_ && event->type() == QEvent::Move) {
            const QPoint now = parentWindow_->pos();
            // Only the difference is applied, so a child that was moved by itself keeps its new
            // offset. A parent going from (100, 100) to (130, 90) takes a child at (200, 150) to
            // (230, 140).
            child_->move(child_->pos() + (now - lastPosition_));
            lastPosition_ = now;
        }
        // The move is only observed; the parent still has to handle it.
        return false;
    }

private:
    QWidget* parentWindow_;
    QWidget* child_;
    QPoint lastPosition_;
};

}  // namespace

ZQWindow::ZQWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground, ScreenCompositing::composites());
    ScreenCompositing::followScreenColormap();
    titleBar_ = new ZQWindowTitleBarView(this);
    contextView_ = new ZQWindowContextView(this);
    contextView_->setBgColor(QColor(38, 38, 38));
    // The clicks go through virtual methods, so a subclass changes a button's effect by overriding
    // its action.
    connect(titleBar_->closeButton(), &QAbstractButton::clicked, this, [this] { winButtonActionForClose(); });
    connect(titleBar_->minButton(), &QAbstractButton::clicked, this, [this] { winButtonActionForMin(); });
    connect(titleBar_->zoomButton(), &QAbstractButton::clicked, this, [this] { winButtonActionForZoom(); });
    resize(480, 320);
}

ZQHoverButton* ZQWindow::closeButton() const { return titleBar_->closeButton(); }
ZQHoverButton* ZQWindow::minButton() const { return titleBar_->minButton(); }
ZQHoverButton* ZQWindow::zoomButton() const { return titleBar_->zoomButton(); }

void ZQWindow::setTitle(const QString& title) {
    titleBar_->setTitle(title);
    setWindowTitle(title);
}

QString ZQWindow::title() const { return titleBar_->title(); }

void ZQWindow::setTitleBarVisible(bool visible) {
    titleBar_->setVisible(visible);
    const int top = visible ? ZQWindowTitleBarView::kHeight : 0;
    // With the bar shown, a window 320 high gives the content 284 from y 36. The height stops at 0
    // when the window is lower than the bar.
    contextView_->setGeometry(0, top, width(), std::max(0, height() - top));
    scheduleCornerShape();
}

void ZQWindow::setKeyWindowEnable(bool on) {
    keyWindowEnable_ = on;
    // Plain show() must not activate such a window either, not only makeKeyAndOrderFront.
    setAttribute(Qt::WA_ShowWithoutActivating, !on);
}

void ZQWindow::makeKeyAndOrderFront() {
    show();
    raise();
    if (keyWindowEnable_) activateWindow();
}

void ZQWindow::addChildWindow(QWidget* parentWindow, QWidget* child) {
    if (!parentWindow || !child || parentWindow == child) return;
    parentWindow = parentWindow->window();
    // Read before setParent, which moves the widget to a new place in its parent.
    const QRect frame = child->geometry();
    const Qt::WindowFlags flags = (child->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool | Qt::FramelessWindowHint;
    // setParent also hides the widget, so a child that is already a window of this parent is left
    // as it is, flags included.
    if (child->parentWidget() != parentWindow || !child->isWindow()) child->setParent(parentWindow, flags);
    child->setGeometry(frame);
    for (QObject* old : child->children())
        if (old->objectName() == QLatin1String("ZQChildWindowFollower")) delete old;
    new ChildWindowFollower(parentWindow, child);
    child->show();
    child->raise();
}

void ZQWindow::winButtonActionForClose() { close(); }

void ZQWindow::winButtonActionForMin() { showMinimized(); }

void ZQWindow::winButtonActionForZoom() { isMaximized() ? showNormal() : showMaximized(); }

void ZQWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    titleBar_->setGeometry(0, 0, width(), ZQWindowTitleBarView::kHeight);
    // isHidden rather than !isVisible: before the window is first shown the bar is not visible
    // yet, but it still needs its space.
    const int top = titleBar_->isHidden() ? 0 : ZQWindowTitleBarView::kHeight;
    contextView_->setGeometry(0, top, width(), std::max(0, height() - top));
    scheduleCornerShape();
}

void ZQWindow::setVisible(bool visible) {
    // The screen is asked again until the window system's window exists: its depth is chosen then.
    if (visible && isWindow() && !testAttribute(Qt::WA_WState_Created))
        setAttribute(Qt::WA_TranslucentBackground, ScreenCompositing::composites());
    QWidget::setVisible(visible);
}

void ZQWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleCornerShape();
}

void ZQWindow::scheduleCornerShape() {
    // Requests made while one is waiting share its run. Those made while the window is hidden can
    // be dropped, because showEvent asks again.
    if (cornerShapePending_ || !isWindow() || !isVisible()) return;
    cornerShapePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a request raised during the update is queued and not lost.
        cornerShapePending_ = false;
        updateCornerShape();
    });
}

void ZQWindow::updateCornerShape() {
    // Checked again because the window may have been hidden since the request. On a compositing
    // screen a mask left from before is taken off.
    if (!isWindow() || !isVisible() || ScreenCompositing::composites()) {
        if (!mask().isEmpty()) clearMask();
        return;
    }
    const QRect whole = rect();
    // Half the width and height are the limit, so the four squares never overlap: a window 20 by
    // 100 gets squares of 10.
    const int side = std::min({kCornerShapeSize, whole.width() / 2, whole.height() / 2});
    if (side <= 0) return;
    // The shape of an earlier size would clip the drawing below.
    if (!mask().isEmpty()) clearMask();
    QRegion cut;
    // right() and bottom() are the last pixel inside, hence the + 1: at width 480 and side 16 the
    // right squares start at 464 and end at 479.
    for (const QPoint corner : {whole.topLeft(), QPoint(whole.right() - side + 1, 0),
                                QPoint(0, whole.bottom() - side + 1),
                                QPoint(whole.right() - side + 1, whole.bottom() - side + 1)}) {
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // The views as they draw themselves, without a window background: what they leave is see-through.
        render(&picture, QPoint(), QRegion(QRect(corner, QSize(side, side))), QWidget::DrawChildren);
        // The pixels at least half covered stay; the rest of the corner is cut.
        const QRegion covered(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
        // The covered region counts from the picture's own origin and is moved to the corner's
        // place in the window. A fully painted corner adds nothing to the cut.
        cut += QRegion(QRect(corner, QSize(side, side))).subtracted(covered.translated(corner));
    }
    if (!cut.isEmpty()) setMask(QRegion(whole).subtracted(cut));
}

void ZQWindow::mousePressEvent(QMouseEvent* event) {
    if (movableByBackground_ && event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Screen coordinates are used because the window moves under the pointer. A press at (150,
        // 130) on a window at (100, 100) stores (50, 30); with the pointer at (170, 140) the
        // window goes to (120, 110).
        dragOffset_ = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZQWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ZQWindow::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends the drag.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}
