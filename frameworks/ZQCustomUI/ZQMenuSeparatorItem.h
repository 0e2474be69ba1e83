// ZQMenuSeparatorItem — a line between the rows of a ZQMenu, in its colour and line width. It is never
// chosen. Owned by its menu; main thread only.
#pragma once

#include "frameworks/ZQCustomUI/ZQMenuItem.h"

class ZQMenuSeparatorItem : public ZQMenuItem {
    Q_OBJECT
public:
    explicit ZQMenuSeparatorItem(QObject* parent = nullptr) : ZQMenuItem(parent) { setEnabled(false); }
    static ZQMenuSeparatorItem* SeparatorItem() { return new ZQMenuSeparatorItem; }

    bool isSeparator() const override { return true; }
    QColor color() const { return color_; }
    void setColor(const QColor& c) { color_ = c; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = std::max(0.0, w); }

private:
    QColor color_{225, 225, 225};
    double lineWidth_ = 1.0;
};
