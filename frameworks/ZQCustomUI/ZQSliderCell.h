// ZQSliderCell — the look and the tracking reports of a ZQSlider: the track before the knob in
// `minValueColor`, after it in `maxValueColor`, the knob image (a white disc without one), and the
// delegate told when a drag of the knob starts and ends. Owned by its slider; main thread only.
#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPointF>

class QWidget;
class ZQSliderCell;

// Hears the start and the end of a knob drag. Both have empty default bodies.
class ZQSliderCellDelegate {
public:
    virtual ~ZQSliderCellDelegate() = default;
    virtual void SliderCellStartTrackAt(ZQSliderCell* cell, QPointF startPoint) {
        Q_UNUSED(cell);
        Q_UNUSED(startPoint);
    }
    virtual void SliderCellStopTrackingAtInViewMouseIsUp(ZQSliderCell* cell, QPointF lastPoint, QPointF stopPoint,
                                                         QWidget* view, bool mouseIsUp) {
        Q_UNUSED(cell);
        Q_UNUSED(lastPoint);
        Q_UNUSED(stopPoint);
        Q_UNUSED(view);
        Q_UNUSED(mouseIsUp);
    }
};

class ZQSliderCell : public QObject {
    Q_OBJECT
public:
    explicit ZQSliderCell(QObject* parent = nullptr) : QObject(parent) {}

    QColor minValueColor() const { return minValueColor_; }
    void setMinValueColor(const QColor& c) { minValueColor_ = c; emit lookChanged(); }
    QColor maxValueColor() const { return maxValueColor_; }
    void setMaxValueColor(const QColor& c) { maxValueColor_ = c; emit lookChanged(); }
    QPixmap knobImage() const { return knobImage_; }
    void setKnobImage(const QPixmap& image) { knobImage_ = image; emit lookChanged(); }
    // Kept for the callers that set it; tracking goes on while the mouse is outside either way.
    bool mouseNotExit() const { return mouseNotExit_; }
    void setMouseNotExit(bool on) { mouseNotExit_ = on; }

    // Not owned: the owner clears it before it goes away.
    ZQSliderCellDelegate* delegate() const { return delegate_; }
    void setDelegate(ZQSliderCellDelegate* delegate) { delegate_ = delegate; }

    // The knob's size in points: the image's, or a 12-point disc.
    QSizeF knobSize() const;

signals:
    void lookChanged();

private:
    QColor minValueColor_{24, 119, 225};
    QColor maxValueColor_{51, 51, 51};
    QPixmap knobImage_;
    bool mouseNotExit_ = false;
    ZQSliderCellDelegate* delegate_ = nullptr;
};
