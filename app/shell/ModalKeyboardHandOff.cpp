#include "app/shell/ModalKeyboardHandOff.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// The top-level window that opened `window` (its parent's window), or null.
const QWidget* openerOf(const QWidget* window) {
    return window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// Whether `window` is `ancestor` or was opened from it, directly or through other windows.
bool isWithin(const QWidget* window, const QWidget* ancestor) {
    for (const QWidget* up = window; up; up = openerOf(up)) {
        if (up == ancestor) return true;
    }
    return false;
}

// Whether the modal window `modal` keeps the top-level window `window` from taking input, as Qt judges it:
// an application-modal window blocks every window but itself and those it opened; a window-modal one blocks
// the window it was opened from, that window's ancestors and the other windows they opened.
bool blocks(const QWidget* modal, const QWidget* window) {
    if (isWithin(window, modal)) return false;
    if (modal->windowModality() == Qt::ApplicationModal) return true;
    if (modal->windowModality() != Qt::WindowModal) return false;
    for (const QWidget* up = openerOf(modal); up; up = openerOf(up)) {
        if (isWithin(window, up)) return true;
    }
    return false;
}

}  // namespace

ModalKeyboardHandOff::ModalKeyboardHandOff(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("modalKeyboardHandOff"));
    qApp->installEventFilter(this);
}

void ModalKeyboardHandOff::install() {
    if (!qApp || qApp->findChild<ModalKeyboardHandOff*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new ModalKeyboardHandOff(qApp);
}

bool ModalKeyboardHandOff::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->windowType() == Qt::Popup) return false;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !blocks(modal, window)) return false;
    // Once this activation is over and the window system has had its say.
    QMetaObject::invokeMethod(
        modal,
        [modal = QPointer<QWidget>(modal)] {
            if (!modal || !modal->isVisible() || QApplication::activeModalWidget() != modal) return;
            modal->raise();
            modal->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
}
