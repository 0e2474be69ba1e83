// ZQBaseWindow — the base of every dialog: a ZQWindow (its views draw the body, see-through where the screen
// composites) that can be moved by its background and can become key. `windowWithSupView<T>` shows a dialog
// of class T centred over the parent window of a view, above a dimming mask window that covers the whole
// parent and takes its clicks and its keyboard (keys and shortcuts go to the dialog only); closing the dialog
// by any route closes the mask with it. Dialogs report through `okAction` (called by each dialog in its own
// way). A dialog shown with windowWithSupView is owned by the parent window and deleted once closed; hold it
// with a QPointer. Main thread only.
//
// Keys, as in any desktop dialog: Escape presses the dialog's Cancel button (escapeButton), or, in a
// dialog without one, closes it as the title bar's close button does; Enter (Return or the keypad's)
// presses its default button (defaultButton), the filled one. A button that is hidden or disabled at the
// time is not pressed. A held key presses once: its repeats, and Enter or Escape with Ctrl, Alt or Shift,
// press nothing. Nor does Enter or Escape pressed with one of them until it is released: its repeats come
// without the modifier once that is let go, and still press nothing.
#pragma once

#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class ZQBaseWindow : public ZQWindow {
    Q_OBJECT
public:
    using OkAction = std::function<void(int)>;
    using CloseAction = std::function<void()>;

    explicit ZQBaseWindow(QWidget* parent = nullptr);

    // Shows a dialog of class T (made with loadForNib<T>) over the window of `view`, sized as `frame` (its
    // origin is ignored) and centred on that window, above a mask of `maskColor` with corner radius 6.
    // nullptr, with nothing shown, when the view lies in no window or T has no interface.
    template <class T>
    static T* windowWithSupView(QWidget* view, const QRectF& frame, const QColor& maskColor) {
        return static_cast<T*>(present(view, frame, maskColor, [] { return ZQWindow::loadForNib<T>(); }));
    }
    // x = parent x + (parent width − width) × 0.5, likewise for y.
    static QRect centredFrame(const QRect& parentFrame, const QSizeF& size);

    OkAction okAction() const { return okAction_; }
    void setOkAction(OkAction action) { okAction_ = std::move(action); }
    CloseAction closeAciton() const { return closeAction_; }
    void setCloseAciton(CloseAction action) { closeAction_ = std::move(action); }

    ZQMaskWindow* maskWindow() const { return maskWindow_; }
    void setMaskWindow(ZQMaskWindow* mask) { maskWindow_ = mask; }

    // Closes the mask window, then the dialog.
    void dismissWindow();
    // Sets the frame and fixes the dialog's size to it (minimum = maximum), then makes it key.
    void setFrameDisplay(const QRect& frame, bool display);

signals:
    void windowClosed();

protected:
    // Any close (close(), the title bar's close button, dismissWindow) takes the mask along.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Follows Escape and Enter on the dialog's window system window, before any of its widgets gets them:
    // a widget with the focus (a text field) keeps the releases it is given.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The buttons Escape and Enter press in the dialog's present state; none by default.
    virtual QAbstractButton* escapeButton() const { return nullptr; }
    virtual QAbstractButton* defaultButton() const { return nullptr; }

  private:
    static ZQBaseWindow* present(QWidget* view, const QRectF& frame, const QColor& maskColor,
                                 const std::function<ZQBaseWindow*()>& load);

    // Whether a press of Escape or Enter repeats a held key rather than pressing it again.
    bool isRepeat(const QKeyEvent* event) const;

    OkAction okAction_;
    CloseAction closeAction_;
    QPointer<ZQMaskWindow> maskWindow_;
    // The last release of Escape or Enter that reached the dialog: its key, the window system's key code
    // (0 for a key made up inside the program) and its time.
    struct Release {
        int key = 0;
        quint32 nativeKey = 0;
        quint64 timestamp = 0;
    };
    std::optional<Release> lastRelease_;
    // Escape or Enter pressed with Ctrl, Alt or Shift and not released since (0 when none).
    int modifiedKey_ = 0;
};
