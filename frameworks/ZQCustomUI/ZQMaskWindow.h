// ZQMaskWindow — the dimming window laid over a parent window under a dialog: a frameless, see-through
// window that fills itself with its mask colour (alpha included) inside rounded corners and swallows every
// mouse event, so the window underneath cannot be clicked. Otherwise an ordinary window; it deletes itself
// when closed. Main thread only.
#pragma once

#include <QColor>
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QColor maskColor_{255, 255, 255, 153};
    double radius_ = 0.0;
};
