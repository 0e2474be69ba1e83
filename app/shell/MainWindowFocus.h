// MainWindowFocus — gives the keyboard back to the main window when a window it opened (a dialog, the file
// chooser, an alert, a veil) goes while it had the keyboard and leaves no other window of the application
// active. A window manager would do that; without one the keyboard stays with no window, and keys (Ctrl+Q)
// reach nothing until the user clicks the main window. With a dialog's veil still up, the veil passes the
// keyboard on to its dialog. Made by the main window, as its child; main thread only.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class MainWindowFocus : public QObject {
    Q_OBJECT
  public:
    explicit MainWindowFocus(QWidget* window);
    ~MainWindowFocus() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether `window` was opened by the main window (its parent, or its parent's parent, and so on).
    bool openedByWindow(const QWidget* window) const;
    void takeKeyboardBack(const QPointer<QWidget>& gone);

    QPointer<QWidget> window_;
};
