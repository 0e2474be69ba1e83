// ZQdraDEditView — the region rectangle of the crop and blur panels: a drag box whose body moves it and
// whose eight handles resize it, never leaving `maxFrame` (its owner's bound, in the parent's
// coordinates), never narrower or lower than 8 points in the dimension the pointer drives, and, while
// `keepAspectRatio` is on, held at the project's height-to-width ratio (`editScale`). After every drag step
// it reports its region, the frame inset by 4, to its delegate (`dragEditViewUpdataFrame`).
//
// The geometry of one drag step is `dragStep`, free of widgets: each step starts again from the frame at
// the press, so the result depends only on the pointer's total offset since the press.
//
// Owned by its panel's picture area (a child item of its scene, y upwards); main thread only.
#pragma once

#include "app/preview/ZQBasicDragView.h"

#include <QRectF>

class ZQdraDEditView : public ZQBasicDragView {
    Q_OBJECT
  public:
    static constexpr double kMinimumSide = 8.0;

    explicit ZQdraDEditView(QGraphicsItem* parent = nullptr);

    // The height-to-width ratio of the aspect lock for a project aspect code (ZQAVEditFrameRatio): 16:9,
    // 9:16, 4:3, 3:4 and 1:1; anything else, the custom size included, locks to 16:9.
    static double editScaleForRatio(int64_t ratio);
    // The frame after a drag by (dx, dy) from the press on `region` of a box whose frame was `start`.
    static QRectF dragStep(const QRectF& start, int region, double dx, double dy, const QRectF& maxFrame, bool lock,
                           double scale);
    // The frame locked to `scale`: the lower-left corner stays, the height follows the width and stops at
    // the top of `maxFrame` (the width then follows the height).
    static QRectF lockedFrame(const QRectF& frame, const QRectF& maxFrame, double scale);

    double editScale() const { return editScale_; }
    QRectF maxFrame() const { return maxFrame_; }
    void setMaxFrame(const QRectF& frame) { maxFrame_ = frame; }
    // The region last reported (the frame inset by 4 on every side).
    QRectF updataFrame() const { return updataFrame_; }
    void setUpdataFrame(const QRectF& frame) { updataFrame_ = frame; }

    // Stores the lock and takes the ratio from the project; turning the lock on reshapes the box at once,
    // without a report: the owner hears of the new region with the next drag step.
    void setKeepAspectRatio(bool keep) override;

  protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    double editScale_ = 0;
    QRectF maxFrame_;
    QRectF updataFrame_;
};
