// ZQAVScroller — the flat scroller of the preview area and the edit panels: no track, a white knob inset by
// 3 points at its left and right, with corners rounded by 3. Behaves as any scroll bar otherwise. Main
// thread only.
#pragma once

#include <QScrollBar>

class ZQAVScroller : public QScrollBar {
    Q_OBJECT
  public:
    static constexpr qreal kKnobInset = 3.0;
    static constexpr qreal kKnobRadius = 3.0;

    explicit ZQAVScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Where the knob is drawn: the knob part's rectangle, 3 points in from its left and right.
    QRectF knobRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
