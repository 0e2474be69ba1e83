// ZQWindowContextView — the content area of ZQWindow under its title bar, where a window's own views go:
// a coloured view with a background colour and a corner radius. Owned by its window; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

class ZQWindowContextView : public ZQColorView {
    Q_OBJECT
public:
    explicit ZQWindowContextView(QWidget* parent = nullptr) : ZQColorView(parent) {}

    QColor bgColor() const { return color(); }
    void setBgColor(const QColor& color) { setColor(color); }
    double borderRadius() const { return radius(); }
    void setBorderRadius(double r) { setRadius(r); }
};
