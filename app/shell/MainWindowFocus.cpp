#include "app/shell/MainWindowFocus.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// Whether a shown window of the application is one the keyboard may be handed to: not a pop-up, a tool
// tip or a window that is shown without taking the keyboard (a veil, a drop-down list).
bool takesKeys(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return window->isVisible() && !window->isMinimized() && type != Qt::Popup && type != Qt::ToolTip &&
           type != Qt::SplashScreen && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// The window whose pop-up (a text field's list of completions, a menu) Qt counts as having the keyboard, or
// null. The list of completions stands in for its field (its focus proxy), a menu for the widget it belongs
// to. Qt goes on counting a pop-up as the window with the keyboard a moment after it has closed.
const QWidget* ownerOfFocusedPopup() {
    const QWindow* focus = QGuiApplication::focusWindow();
    const QWidget* popup = focus ? QWidget::find(focus->winId()) : nullptr;
    if (!popup || popup->windowType() != Qt::Popup) return nullptr;
    if (const QWidget* proxy = popup->focusProxy()) return proxy->window();
    return popup->parentWidget() ? popup->parentWidget()->window() : nullptr;
}

}  // namespace

MainWindowFocus::MainWindowFocus(QWidget* window, Scope scope)
    : QObject(window), window_(window), scope_(scope) {
    qApp->installEventFilter(this);
}

MainWindowFocus::~MainWindowFocus() {
    if (qApp) qApp->removeEventFilter(this);
}

void MainWindowFocus::orderFront(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    auto* focus = window->findChild<MainWindowFocus*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* front = focus ? focus->raiseOpenedWindows() : nullptr;
    (front ? front : window)->activateWindow();
}

bool MainWindowFocus::openedByWindow(const QWidget* window) const {
    if (scope_ == Scope::everyOther) return window_->isVisible();
    for (const QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
        if (up == window_) return true;
    }
    return false;
}

QWidget* MainWindowFocus::raiseOpenedWindows() {
    QWidget* front = nullptr;
    for (const Opened& opened : std::as_const(opened_)) {
        if (!opened.window || !opened.window->isVisible()) continue;
        opened.window->raise();
        if (takesKeys(opened.window)) front = opened.window;
    }
    return front;
}

bool MainWindowFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !window_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        QWidget* pressed = static_cast<QWidget*>(watched)->window();
        if (pressed->windowType() != Qt::Popup) lastClicked_ = pressed;
        return false;
    }
    const bool shown = event->type() == QEvent::Show;
    if (!shown && event->type() != QEvent::Hide) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window == window_ || !openedByWindow(window)) return false;
    quint64 shownAt = 0;
    for (const Opened& opened : std::as_const(opened_)) {
        if (opened.window == window) shownAt = opened.shownAt;
    }
    opened_.removeIf([window](const Opened& opened) { return !opened.window || opened.window == window; });
    if (shown) {
        opened_.append(Opened{window, ++shows_});
        return false;
    }
    // Only a window that had the keyboard gives it back: a window closing while the user works in another
    // application takes nothing from it.
    // (Qt leaves the window inactive before it hides it; the window system's focus is still on it then.
    // So it is too when Qt counts a pop-up of the window as having the keyboard: a file chooser closed by
    // Return in the list of completions under its name field.)
    const bool hadKeyboard =
        QApplication::activeWindow() == window || ownerOfFocusedPopup() == window ||
        (window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle()) ||
        (lastClicked_ == window && QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (!hadKeyboard) return false;
    // Once the hide is over and the window system has had its say.
    QMetaObject::invokeMethod(
        this, [this, guard = QPointer<QWidget>(window), shownAt] { takeKeyboardBack(guard, shownAt); },
        Qt::QueuedConnection);
    return false;
}

void MainWindowFocus::takeKeyboardBack(const QPointer<QWidget>& gone, quint64 goneShownAt) {
    if (!window_ || !window_->isVisible() || window_->isMinimized()) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != gone && active != window_ && active->isVisible())
        return;  // another window has it
    // A window shown after the one that went (the notice of the project its file chooser opened) has
    // asked for the keyboard itself: taking it for the main window now would bounce it between the two.
    QWidget* later = nullptr;
    for (const Opened& opened : std::as_const(opened_)) {
        if (goneShownAt && opened.shownAt > goneShownAt && opened.window && takesKeys(opened.window))
            later = opened.window;
    }
    (later ? later : window_.data())->activateWindow();
}
