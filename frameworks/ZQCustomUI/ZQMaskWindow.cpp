#include "frameworks/ZQCustomUI/ZQMaskWindow.h"

#include "frameworks/ZQCustomUI/ScreenCompositing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

bool isKeyboardEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

// What a click, a wheel turn or a drop does to a window; the frame-only veil keeps these from the window
// it covers.
bool isPointerEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

}  // namespace

ZQMaskWindow::ZQMaskWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), frameOnly_(!ScreenCompositing::composites()) {
    setAttribute(Qt::WA_TranslucentBackground, !frameOnly_);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void ZQMaskWindow::setMaskColor(const QColor& color) {
    maskColor_ = color;
    update();
}

void ZQMaskWindow::setRadius(double radius) {
    radius_ = std::max(0.0, radius);
    update();
}

QWidget* ZQMaskWindow::coveredWindow() const {
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void ZQMaskWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frameOnly_) {
        // Only the frame's pixels are the window's (see resizeEvent); its colour without the alpha.
        QColor edge = maskColor_;
        edge.setAlpha(255);
        painter.fillRect(rect(), edge);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, radius_ > 0.0);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, maskColor_);
}

void ZQMaskWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!frameOnly_) return;
    const QRect outer = rect();
    const QRect inner = outer.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    setMask(inner.isValid() ? QRegion(outer).subtracted(QRegion(inner)) : QRegion(outer));
}

void ZQMaskWindow::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ZQMaskWindow::wheelEvent(QWheelEvent* event) { event->accept(); }

void ZQMaskWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!watching_ && qApp) {
        qApp->installEventFilter(this);
        watching_ = true;
    }
}

void ZQMaskWindow::hideEvent(QHideEvent* event) {
    if (watching_ && qApp) qApp->removeEventFilter(this);
    watching_ = false;
    QWidget::hideEvent(event);
}

bool ZQMaskWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = widget->window();
    const bool covered = window == this || (window && window == coveredWindow());
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate) {
        if (covered && widget == window) handKeyboardToKeyWindow();
        return false;
    }
    if (frameOnly_ && covered && isPointerEvent(type)) {
        // A press made before the veil came (the click that opened the dialog) ends in the covered window:
        // whatever took that press waits for its release.
        if (type == QEvent::MouseButtonRelease) {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (!(swallowedPresses_ & button)) return false;
            swallowedPresses_ &= ~button;
        } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            swallowedPresses_ |= static_cast<QMouseEvent*>(event)->button();
        }
        event->accept();  // the frame leaves the covered window visible, and this keeps it unclickable
        return true;
    }
    if (!isKeyboardEvent(type)) return false;
    if (covered) {
        event->accept();  // an override taken here leaves the shortcut map unasked
        return true;
    }
    if (type == QEvent::ShortcutOverride && isKeyWindowOrItsChild(window)) {
        // The key goes on to the dialog's focus widget as a plain key press.
        event->accept();
        return true;
    }
    return false;
}

bool ZQMaskWindow::isKeyWindowOrItsChild(QWidget* window) const {
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == keyWindow_) return true;
    return false;
}

void ZQMaskWindow::handKeyboardToKeyWindow() {
    // Later, once the window system has finished activating the other window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible() || !keyWindow_ || !keyWindow_->isVisible()) return;
            // A modal window that the key window did not open (a file chooser over the covered window)
            // keeps the keyboard: the key window is blocked behind it.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !isKeyWindowOrItsChild(modal))
                return;
            keyWindow_->raise();
            keyWindow_->activateWindow();
        },
        Qt::QueuedConnection);
}
