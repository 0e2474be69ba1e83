// The region rectangle of the crop and blur panels: one drag step's geometry for every handle, with and
// without the aspect lock, the bound and the 8-point minimum; the lock ratio by project aspect; and the
// box itself driven by scene mouse events, reporting its frame inset by 4.
#include "ClipPanelTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include "app/editing/ZQdraDEditView.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <gtest/gtest.h>

namespace {

class RegionRectangle : public apptest::AppFixture {};

// One call of dragStep() and the frame it must return. The y axis points up, so a rectangle's y is
// its bottom edge and y plus height its top. Region 0 is the body, 1 to 3 are the top handles from
// left to right, 4 and 5 the middle left and right, and 6 to 8 the bottom handles from left to
// right.
struct StepCase {
    const char* what;
    QRectF start;
    int region;
    double dx, dy;
    QRectF bound;
    bool lock;
    QRectF expected;
};

const QRectF kBound(0, 0, 400, 300);
// The ratio is height over width: 160 wide gives 160 × 0.5625 = 90 high.
constexpr double kWide = 0.5625;

TEST_F(RegionRectangle, DragStepFollowsTheHandleRulesUnlocked) {
    // In "left-top", -10 moves the left edge from 100 to 90 and the width to 60, and +20 lifts the
    // top from 150 to 170, so the height is 70 while y stays 100. A middle handle ignores the
    // other axis, hence the 99s that change nothing.
    const StepCase cases[] = {
        {"body moves", {100, 100, 50, 50}, 0, 15, -5, kBound, false, {115, 95, 50, 50}},
        {"body stops at the left", {100, 100, 50, 50}, 0, -500, 0, kBound, false, {0, 100, 50, 50}},
        {"body stops at the bottom", {100, 100, 50, 50}, 0, 0, -500, kBound, false, {100, 0, 50, 50}},
        {"body stops at the right", {100, 100, 50, 50}, 0, 500, 0, kBound, false, {350, 100, 50, 50}},
        {"body stops at the top", {100, 100, 50, 50}, 0, 0, 500, kBound, false, {100, 250, 50, 50}},
        {"a box larger than the bound aligns right and top", {0, 0, 500, 400}, 0, 0, 0, kBound, false,
         {-100, -100, 500, 400}},
        {"left-top", {100, 100, 50, 50}, 1, -10, 20, kBound, false, {90, 100, 60, 70}},
        {"mid-top", {100, 100, 50, 50}, 2, 99, 20, kBound, false, {100, 100, 50, 70}},
        {"right-top", {100, 100, 50, 50}, 3, 10, -20, kBound, false, {100, 100, 60, 30}},
        {"mid-left", {100, 100, 50, 50}, 4, -30, 99, kBound, false, {70, 100, 80, 50}},
        {"mid-right", {100, 100, 50, 50}, 5, 30, 99, kBound, false, {100, 100, 80, 50}},
        {"left-bottom", {100, 100, 50, 50}, 6, 10, -20, kBound, false, {110, 80, 40, 70}},
        {"mid-bottom", {100, 100, 50, 50}, 7, 99, 20, kBound, false, {100, 120, 50, 30}},
        {"right-bottom", {100, 100, 50, 50}, 8, 10, 20, kBound, false, {100, 120, 60, 30}},
        {"left edge past the right: 8 wide, right edge kept", {100, 100, 50, 50}, 4, 100, 0, kBound, false,
         {142, 100, 8, 50}},
        {"left edge stops at the bound", {100, 100, 50, 50}, 4, -500, 0, kBound, false, {0, 100, 150, 50}},
        {"right edge stops at the bound", {100, 100, 50, 50}, 5, 500, 0, kBound, false, {100, 100, 300, 50}},
        {"top edge under 8", {100, 100, 50, 50}, 2, 0, -100, kBound, false, {100, 100, 50, 8}},
        {"top edge stops at the bound", {100, 100, 50, 50}, 2, 0, 500, kBound, false, {100, 100, 50, 200}},
        {"bottom edge past the top: 8 high, top kept", {100, 100, 50, 50}, 7, 0, 100, kBound, false,
         {100, 142, 50, 8}},
        {"bottom edge stops at the bound", {100, 100, 50, 50}, 7, 0, -500, kBound, false, {100, 0, 50, 150}},
    };
    for (const StepCase& c : cases) {
        // The ratio is passed here too, but with the lock off the expected sizes do not follow it.
        SCOPED_TRACE(c.what);
        clippanel::expectRect(ZQdraDEditView::dragStep(c.start, c.region, c.dx, c.dy, c.bound, c.lock, kWide),
                              c.expected);
    }
}

TEST_F(RegionRectangle, DragStepWithTheLockKeepsTheRatioAndFollowsOneDirection) {
    const QRectF box(0, 0, 100, 56.25);
    // A bound just 80 high, so that the height runs out before the width: 160 wide would need 90,
    // so the box stops at 80 high and 80 / 0.5625 = 142.2 wide.
    const QRectF low(0, 0, 400, 80);
    // With the lock, one direction leads and the other size is derived from it. In "left edge past
    // the top" the right edge stays at 260 and the bottom at 10, so 70 is the greatest height, the
    // width becomes 124.4 and the left edge 135.6. The minimum of 8 applies to the width there: 8
    // wide gives 4.5 high, below 8.
    const StepCase cases[] = {
        {"right edge to 160 gives 90", box, 5, 60, 0, kBound, true, {0, 0, 160, 90}},
        {"right-top follows the horizontal only", box, 3, 60, 999, kBound, true, {0, 0, 160, 90}},
        {"past the top the width follows the height", box, 5, 60, 0, low, true, {0, 0, 80 / kWide, 80}},
        {"right-bottom moved only horizontally changes nothing", {10, 10, 160, 90}, 8, 50, 0, kBound, true,
         {10, 10, 160, 90}},
        {"right-bottom follows the vertical", {10, 100, 160, 90}, 8, 0, -45, kBound, true,
         {10, 55, 135 / kWide, 135}},
        {"mid-top sets the width from the height", {10, 10, 160, 90}, 2, 0, 45, kBound, true,
         {10, 10, 240, 135}},
        {"mid-top stops at the right", {300, 10, 80, 45}, 2, 0, 45, kBound, true, {300, 10, 100, 56.25}},
        {"left edge keeps the bottom and the right", {100, 10, 160, 90}, 4, -40, 0, kBound, true,
         {60, 10, 200, 112.5}},
        {"left edge past the top moves the left back", {100, 10, 160, 90}, 1, -40, 0, low, true,
         {260 - 70 / kWide, 10, 70 / kWide, 70}},
        {"left-bottom keeps the top and the right", {100, 100, 160, 90}, 6, -40, 0, kBound, true,
         {60, 77.5, 200, 112.5}},
        {"left-bottom stops at the bottom", {100, 20, 160, 90}, 6, -80, 0, kBound, true,
         {260 - 110 / kWide, 0, 110 / kWide, 110}},
        {"left-bottom at 8 wide gives 4.5 high", {100, 100, 160, 90}, 6, 400, 0, kBound, true,
         {252, 185.5, 8, 4.5}},
        {"the body moves as unlocked", {100, 100, 160, 90}, 0, 500, 0, kBound, true, {240, 100, 160, 90}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        clippanel::expectRect(ZQdraDEditView::dragStep(c.start, c.region, c.dx, c.dy, c.bound, c.lock, kWide),
                              c.expected);
    }
}

TEST_F(RegionRectangle, ThePointerOffsetIsASinglePrecisionNumber) {
    const QRectF start(0, 0, 100, 100);
    const double dx = 0.1;  // not a float
    // The box starts at x 0 and the bound is far away, so the resulting x is the offset alone,
    // with no clamping or addition to blur the exact comparison below.
    const QRectF r = ZQdraDEditView::dragStep(start, 0, dx, 0, QRectF(-1000, -1000, 3000, 3000), false, kWide);
    EXPECT_EQ(r.x(), double(0.1f));
}

TEST_F(RegionRectangle, EditScaleFollowsTheProjectAspectCode) {
    // The values are height over width, so code 1 is an upright 9:16 frame. Code 5 and codes
    // outside the table's first five, such as -1 and 99, give 0.5625.
    const std::pair<int64_t, double> table[] = {{0, 0.5625},       {1, 16.0 / 9.0}, {2, 0.75}, {3, 4.0 / 3.0},
                                                {4, 1.0},          {5, 0.5625},     {-1, 0.5625},
                                                {99, 0.5625}};
    for (const auto& [code, scale] : table) {
        SCOPED_TRACE(code);
        EXPECT_DOUBLE_EQ(ZQdraDEditView::editScaleForRatio(code), scale);
    }
    // The box reads the project's code when the lock is set: a custom project locks to 16:9.
    ZQAVDefaultSettings::SetEditFrameRatioWithSize(5, QSizeF(500, 500));
    ZQdraDEditView box;
    // The size given for code 5 is square, yet the ratio is 0.5625 and not 1: the code decides,
    // not the size. The call passes false, so the ratio is read even when the lock is being turned
    // off.
    box.setKeepAspectRatio(false);
    EXPECT_DOUBLE_EQ(box.editScale(), 0.5625);
    ZQAVDefaultSettings::SetEditFrameRatio(3);
    box.setKeepAspectRatio(false);
    EXPECT_DOUBLE_EQ(box.editScale(), 4.0 / 3.0);
}

// Records what the box reports.
struct Recorder : ZQBasicDragViewDelegte {
    QList<QRectF> frames;
    int downs = 0;
    void dragEditViewUpdataFrame(ZQBasicDragView*, const QRectF& frame) override { frames << frame; }
    void dragEditViewDown(ZQBasicDragView*) override { ++downs; }
};

// A box in a scene whose coordinates are the panel's points, driven by scene mouse events.
class RegionBox : public RegionRectangle {
  protected:
    void SetUp() override {
        RegionRectangle::SetUp();
        box = new ZQdraDEditView;
        // The scene takes ownership of the box here, so the fixture does not delete it.
        scene.addItem(box);
        box->setDelegate(&recorder);
    }
    void send(QEvent::Type type, const QPointF& scenePoint) {
        QGraphicsSceneMouseEvent event(type);
        // Qt's convention for mouse events: a move has no button of its own but the left one is
        // held, and on release the left button is the cause but is no longer held.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setScenePos(scenePoint);
        // The local position is worked out from where the box is now, so it stays right after
        // earlier steps have moved the box.
        event.setPos(box->mapFromScene(scenePoint));
        scene.sendEvent(box, &event);
    }
    QGraphicsScene scene;
    ZQdraDEditView* box = nullptr;
    Recorder recorder;
};

TEST_F(RegionBox, TurningTheLockOnReshapesWithoutAReportAndOffLeavesTheBox) {
    ZQAVDefaultSettings::SetEditFrameRatio(0);
    // At 200 wide the lock asks for 112.5 high, which from y 10 would reach 122.5, above the
    // bound's top at 100. The height is therefore cut to 90 and the width follows as 90 / 0.5625 =
    // 160.
    box->setFrame(QRectF(10, 10, 200, 50));
    box->setMaxFrame(QRectF(0, 0, 400, 100));
    box->setKeepAspectRatio(true);
    clippanel::expectRect(box->frame(),
                          QRectF(10, 10, 160, 90));  // 112.5 high would pass the top: stopped at 90
    EXPECT_TRUE(recorder.frames.isEmpty());
    box->setKeepAspectRatio(false);
    clippanel::expectRect(box->frame(), QRectF(10, 10, 160, 90));
    EXPECT_TRUE(recorder.frames.isEmpty());
    EXPECT_FALSE(box->keepAspectRatio());
}

TEST_F(RegionBox, EveryDragStepReportsTheNewFrameInsetByFour) {
    box->setFrame(QRectF(100, 100, 60, 40));
    box->setMaxFrame(QRectF(0, 0, 400, 300));
    send(QEvent::GraphicsSceneMousePress, QPointF(130, 120));  // the body
    EXPECT_EQ(recorder.downs, 1);
    EXPECT_EQ(box->region(), 0);
    // Each step starts again from the press: only the total offset counts.
    const QPointF points[] = {{140, 125}, {500, 125}, {20, 500}, {130, 120}};
    for (const QPointF& p : points) send(QEvent::GraphicsSceneMouseMove, p);
    ASSERT_EQ(recorder.frames.size(), 4);
    // The second point is 370 right of the press, which would put x at 470, so it stops at 400 -
    // 60 = 340. The third would put y at 480 and stops at 300 - 40 = 260. The last is the press
    // point itself and brings the box back exactly, which summing up clamped steps would not.
    const QRectF expectedFrames[] = {{110, 105, 60, 40}, {340, 105, 60, 40}, {0, 260, 60, 40}, {100, 100, 60, 40}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        clippanel::expectRect(recorder.frames[i], expectedFrames[i].adjusted(4, 4, -4, -4));
    }
    clippanel::expectRect(box->frame(), QRectF(100, 100, 60, 40));
    clippanel::expectRect(box->updataFrame(), box->frame().adjusted(4, 4, -4, -4));

    // The left edge dragged past the right: a box 8 wide, a region 0 wide.
    send(QEvent::GraphicsSceneMousePress, QPointF(101, 121));  // mid-left handle
    EXPECT_EQ(box->region(), 4);
    // The pointer moves 200 to the right, but the right edge stays at 160 and the width stops at
    // 8, so the left edge ends at 152.
    send(QEvent::GraphicsSceneMouseMove, QPointF(301, 121));
    clippanel::expectRect(box->frame(), QRectF(152, 100, 8, 40));
    // The inset takes 4 from each side, so the smallest box of 8 reports a width of exactly 0, not
    // a negative one.
    EXPECT_EQ(recorder.frames.last().width(), 0);
}

}  // namespace
