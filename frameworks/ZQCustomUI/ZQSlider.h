// ZQSlider — a slider of double values between `minValue` and `maxValue`, drawn by its cell (ZQSliderCell).
// Horizontal unless it is taller than wide. A press anywhere starts tracking: the value follows the mouse,
// the action is called with the slider on every change while tracking (or once at the end when not
// continuous), and the cell's delegate hears the start and the end of the drag. Owned by its parent widget;
// main thread only.
#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

class ZQSliderCell;

class ZQSlider : public QWidget {
    Q_OBJECT
public:
    explicit ZQSlider(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQSlider}; }

    ZQSliderCell* cell() const { return cell_; }

    double minValue() const { return minValue_; }
    void setMinValue(double v);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v);
    double doubleValue() const { return value_; }
    // Clamped into [minValue, maxValue]; calls no action.
    void setDoubleValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    void setAction(std::function<void(ZQSlider*)> action) { action_ = std::move(action); }
    bool isVertical() const { return height() > width(); }
    bool isTracking() const { return tracking_; }

    // Geometry of the drawing, in the slider's coordinates.
    QPointF knobCenter() const;
    double valueForPoint(QPointF point) const;

    QSize sizeHint() const override { return {160, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Start and length of the knob centre's travel along the slider.
    std::pair<double, double> travel() const;
    void trackTo(QPointF point);

    ZQSliderCell* cell_ = nullptr;
    double minValue_ = 0.0;
    double maxValue_ = 1.0;
    double value_ = 0.0;
    bool continuous_ = true;
    bool tracking_ = false;
    QPointF lastPoint_;
    std::function<void(ZQSlider*)> action_;
};
