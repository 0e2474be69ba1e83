// MainWindowFocus — gives the keyboard back to the main window when a window it opened (a dialog, the file
// chooser, an alert, a veil) goes while it had the keyboard and leaves no other window of the application
// active; or, when another window it opened came after that one (the notice of a project the file chooser
// opened), to that window. A window manager would do that; without one the keyboard stays with no
// window, and keys (Ctrl+Q) reach nothing until the user clicks the main window. With a dialog's veil
// still up, the veil passes the keyboard on to its dialog. It also keeps the windows the main window opened
// in the order they were shown, so that bringing the main window to the front (orderFront) leaves them above
// it. Made by the main window, as its child, and by the start window: that one is the application's only
// window while it is shown, so every other window shown meanwhile (its file chooser) counts as one it opened.
// Main thread only.
//
// A click gives a window the window system's keyboard before Qt hears of it: a notice closed by a click on
// its OK button goes while Qt still counts the main window as active, and the keyboard would go with it.
// So the window last clicked counts as having had the keyboard too, and the main window asks for the
// keyboard again even when Qt counts it as active.
//
//   MainWindowFocus::orderFront(mainWindow);  // the main window in front, and what it opened above it
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class MainWindowFocus : public QObject {
    Q_OBJECT
  public:
    // Which windows count as opened by the window: those it is an ancestor of, or, for a window that is
    // the application's only one while it is shown, every other window shown while it is.
    enum class Scope { itsOwn, everyOther };

    explicit MainWindowFocus(QWidget* window, Scope scope = Scope::itsOwn);
    ~MainWindowFocus() override;

    // Shows `window` in front and gives it the keyboard; when a window it opened is shown (a notice that
    // an opened project raised, an alert), raises those above it again, in the order they came, and gives
    // the keyboard to the last of them that takes keys. Without a window manager raising the main window
    // would otherwise bury them, and with one they would stay in front without the keyboard. So a step
    // that shows `window` again a moment after it first came (the end of launching, a second launch)
    // leaves a window that came meanwhile (a file chooser, a prompt, a notice) above it with the keyboard.
    static void orderFront(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether `window` was opened by the main window (its parent, or its parent's parent, and so on; or
    // any window but it while it is shown, as the scope says).
    bool openedByWindow(const QWidget* window) const;
    // After `gone` (the `goneShownAt`-th window shown) hid: the keyboard to the main window, or to the last
    // window shown after it that is still up.
    void takeKeyboardBack(const QPointer<QWidget>& gone, quint64 goneShownAt);
    // Raises the shown windows the main window opened above it; answers the last that takes keys, or null.
    QWidget* raiseOpenedWindows();

    QPointer<QWidget> window_;
    Scope scope_;
    // The top-level window of the last mouse press (pop-up menus aside: a click leaves them the keyboard).
    QPointer<QWidget> lastClicked_;
    // The shown windows the main window opened, in the order they were shown, each with its place in
    // that order.
    struct Opened {
        QPointer<QWidget> window;
        quint64 shownAt = 0;
    };
    QList<Opened> opened_;
    quint64 shows_ = 0;
};
