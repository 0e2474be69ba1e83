// ZQScroller — a scroll bar drawn flat: its whole area in `backgroundColor`, a rounded back strip of
// `backWidth` set `backRightOffset` in from the far edge, and a rounded knob of `knobWidth` in `knobColor`.
// Dragging the knob scrolls; a press beside it pages towards the press. Owned by its scroll area; main
// thread only.
#pragma once

#include <QColor>
#include <QScrollBar>

class ZQScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit ZQScroller(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    double backWidth() const { return backWidth_; }
    void setBackWidth(double w);
    double backRightOffset() const { return backRightOffset_; }
    void setBackRightOffset(double offset);
    QColor knobColor() const { return knobColor_; }
    void setKnobColor(const QColor& c);
    double knobWidth() const { return knobWidth_; }
    void setKnobWidth(double w);

    // The knob's rectangle; empty when there is nothing to scroll.
    QRectF knobRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double along(QPointF p) const { return orientation() == Qt::Vertical ? p.y() : p.x(); }
    double length() const { return orientation() == Qt::Vertical ? height() : width(); }
    double knobLength() const;
    QRectF strip(double thickness, double start, double extent) const;

    QColor backgroundColor_{24, 24, 24};
    double backWidth_ = 6.0;
    double backRightOffset_ = 2.0;
    QColor knobColor_{90, 90, 90};
    double knobWidth_ = 6.0;
    bool draggingKnob_ = false;
    double dragStart_ = 0.0;
    int dragStartValue_ = 0;
};
