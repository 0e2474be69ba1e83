#include "app/shell/MainWindowFocus.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

MainWindowFocus::MainWindowFocus(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

MainWindowFocus::~MainWindowFocus() {
    if (qApp) qApp->removeEventFilter(this);
}

bool MainWindowFocus::openedByWindow(const QWidget* window) const {
    for (const QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
        if (up == window_) return true;
    }
    return false;
}

bool MainWindowFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !window_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        QWidget* pressed = static_cast<QWidget*>(watched)->window();
        if (pressed->windowType() != Qt::Popup) lastClicked_ = pressed;
        return false;
    }
    if (event->type() != QEvent::Hide) return false;
    auto* gone = static_cast<QWidget*>(watched);
    if (!gone->isWindow() || gone == window_ || !openedByWindow(gone)) return false;
    // Only a window that had the keyboard gives it back: a window closing while the user works in another
    // application takes nothing from it.
    // (Qt leaves the window inactive before it hides it; the window system's focus is still on it then.)
    const bool hadKeyboard =
        QApplication::activeWindow() == gone ||
        (gone->windowHandle() && QGuiApplication::focusWindow() == gone->windowHandle()) ||
        (lastClicked_ == gone && QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (!hadKeyboard) return false;
    // Once the hide is over and the window system has had its say.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<QWidget>(gone)] { takeKeyboardBack(guard); }, Qt::QueuedConnection);
    return false;
}

void MainWindowFocus::takeKeyboardBack(const QPointer<QWidget>& gone) {
    if (!window_ || !window_->isVisible() || window_->isMinimized()) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != gone && active != window_ && active->isVisible())
        return;  // another window has it
    window_->activateWindow();
}
