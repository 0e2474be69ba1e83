// ZQMaskWindow — the dimming window laid over a parent window under a dialog: a frameless, see-through
// window that fills itself with its mask colour (alpha included) inside rounded corners and swallows every
// mouse event, so the window underneath cannot be clicked. While it is shown it takes the keyboard too: no
// key, input text or shortcut reaches the window it covers (its parent window) or the veil itself, no
// shortcut fires while its key window (the dialog above it) has the keyboard — Qt would otherwise run the
// covered window's shortcuts for a tool window of it — and the covered window or the veil becoming active
// hands activation back to the key window. Otherwise an ordinary window; it deletes itself when closed.
//
// On a screen that does not composite (ScreenCompositing, asked when the veil is made) a see-through veil
// would be an opaque sheet hiding the covered window, so the veil is only a thin frame of its colour
// (opaque) along the covered window's edges, shaped so that the window stays visible inside it; the
// covered window's mouse, wheel and drop events are then swallowed by the veil's application filter
// instead, all but the release of a press made before the veil came, which goes to whatever took the press.
// Main thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class ZQMaskWindow : public QWidget {
    Q_OBJECT
public:
    explicit ZQMaskWindow(QWidget* parent = nullptr);
    static ZQMaskWindow* LoadFromNib() { return new ZQMaskWindow; }

    QColor maskColor() const { return maskColor_; }
    void setMaskColor(const QColor& color);
    double radius() const { return radius_; }
    void setRadius(double radius);

    // The window that keeps the keyboard while the veil is up; none leaves the keyboard to no window.
    QWidget* keyWindow() const { return keyWindow_; }
    void setKeyWindow(QWidget* window) { keyWindow_ = window; }
    // The window under the veil: the window of its parent, none before it has one.
    QWidget* coveredWindow() const;
    // Whether the veil is the opaque frame (no compositing) rather than a see-through sheet.
    bool isFrameOnly() const { return frameOnly_; }
    static constexpr int kFrameWidth = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Watches the application's keyboard and activation events while the veil is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isKeyWindowOrItsChild(QWidget* window) const;
    void handKeyboardToKeyWindow();

    QColor maskColor_{255, 255, 255, 153};
    double radius_ = 0.0;
    QPointer<QWidget> keyWindow_;
    bool watching_ = false;
    bool frameOnly_ = false;
    // The buttons whose press in the covered window the veil swallowed: their releases go too.
    Qt::MouseButtons swallowedPresses_;
};
