// ZQWindow — the frameless window every window of the application derives from: its own title bar
// (`titleBar`, with the close, minimise and zoom buttons) over a content area (`contextView`) where the
// window's views go. It can be moved by dragging its background, and can refuse to become main or key.
// `addChildWindow` keeps another window above this one and moves it along when this one moves (dialogs,
// masks, pop-up lists). Top-level windows own themselves (or are owned by their parent window); main
// thread only.
//
// Its views draw its body, rounded corners included. On a screen that composites (ScreenCompositing) the
// window is see-through, so the corners blend with what lies behind. On one that composites nothing, a
// window with an alpha channel is not drawn as it is (see-through pixels unblended, or the window not at
// all), so the window is opaque, as the pop-up menus are: the screen is asked each time before the window
// system's window is made. There a top-level window is shaped instead: after it is shown, resized or its
// title bar hidden, its corners are drawn off-screen and the pixels its views leave see-through are cut
// out of the window's shape, so those corners show what lies behind.
#pragma once

#include "frameworks/ZQCommonUtils/ViewExtension.h"

#include <QPoint>
#include <QWidget>

class ZQHoverButton;
class ZQWindowContextView;
class ZQWindowTitleBarView;

class ZQWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZQWindow(QWidget* parent = nullptr);

    // The window of class T from its interface (ViewExtension::loadForNib).
    template <class T>
    static T* loadForNib() {
        return ViewExtension::loadForNib<T>();
    }

    ZQWindowTitleBarView* titleBar() const { return titleBar_; }
    ZQWindowContextView* contextView() const { return contextView_; }
    ZQHoverButton* closeButton() const;
    ZQHoverButton* minButton() const;
    ZQHoverButton* zoomButton() const;

    void setTitle(const QString& title);
    QString title() const;
    // Hides or shows the title bar; the content area takes the whole window without it.
    void setTitleBarVisible(bool visible);

    bool mainWindowEnable() const { return mainWindowEnable_; }
    void setMainWindowEnable(bool on) { mainWindowEnable_ = on; }
    bool keyWindowEnable() const { return keyWindowEnable_; }
    void setKeyWindowEnable(bool on);
    bool movableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool on) { movableByBackground_ = on; }

    // Shows the window in front and, when it may become key, gives it the keyboard.
    void makeKeyAndOrderFront();

    // Makes `child` a frameless child window of `parentWindow` (a top-level widget): shown above it, and
    // moved by the same amount whenever the parent moves. The parent owns the child from then on.
    static void addChildWindow(QWidget* parentWindow, QWidget* child);

    // Actions of the title-bar buttons.
    virtual void winButtonActionForClose();
    virtual void winButtonActionForMin();
    virtual void winButtonActionForZoom();

    void setVisible(bool visible) override;

    // How far from each corner the shape looks for see-through pixels, in points.
    static constexpr int kCornerShapeSize = 16;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Asks for updateCornerShape once the events already queued (layout, polish) have run.
    void scheduleCornerShape();
    void updateCornerShape();

    ZQWindowTitleBarView* titleBar_ = nullptr;
    ZQWindowContextView* contextView_ = nullptr;
    bool mainWindowEnable_ = true;
    bool keyWindowEnable_ = true;
    bool movableByBackground_ = true;
    bool dragging_ = false;
    QPoint dragOffset_;
    bool cornerShapePending_ = false;
};
