#include "app/controls/ZQBaseWindow.h"

#include <QCloseEvent>

#include <cmath>

ZQBaseWindow::ZQBaseWindow(QWidget* parent) : ZQWindow(parent) {
    setMovableByWindowBackground(true);
    setKeyWindowEnable(true);
}

QRect ZQBaseWindow::centredFrame(const QRect& parentFrame, const QSizeF& size) {
    const double x = parentFrame.x() + (parentFrame.width() - size.width()) * 0.5;
    const double y = parentFrame.y() + (parentFrame.height() - size.height()) * 0.5;
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(size.width())),
                 int(std::lround(size.height())));
}

ZQBaseWindow* ZQBaseWindow::present(QWidget* view, const QRectF& frame, const QColor& maskColor,
                                    const std::function<ZQBaseWindow*()>& load) {
    QWidget* parent = view ? view->window() : nullptr;
    if (!parent) return nullptr;

    ZQBaseWindow* dialog = load();
    if (!dialog) return nullptr;  // no dialog: no mask left blocking the parent either

    ZQMaskWindow* mask = ZQMaskWindow::LoadFromNib();
    mask->setMaskColor(maskColor);
    mask->setRadius(6.0);
    mask->setKeyWindow(dialog);  // the veil keeps the keyboard for the dialog
    mask->setGeometry(parent->frameGeometry());
    ZQWindow::addChildWindow(parent, mask);

    dialog->setMaskWindow(mask);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QRect placed = centredFrame(parent->frameGeometry(), frame.size());
    dialog->setFrameDisplay(placed, true);
    ZQWindow::addChildWindow(parent, dialog);
    dialog->makeKeyAndOrderFront();
    return dialog;
}

void ZQBaseWindow::dismissWindow() {
    if (maskWindow_) maskWindow_->close();
    close();
}

void ZQBaseWindow::setFrameDisplay(const QRect& frame, bool display) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(frame);
    setMinimumSize(frame.size());
    setMaximumSize(frame.size());
    if (display) update();
    if (isVisible() && keyWindowEnable()) activateWindow();
}

void ZQBaseWindow::closeEvent(QCloseEvent* event) {
    if (maskWindow_) maskWindow_->close();
    ZQWindow::closeEvent(event);
    if (event->isAccepted()) emit windowClosed();
}
