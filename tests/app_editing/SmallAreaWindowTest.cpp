// The edit panels and the preview in a small main window (1024 x 700) with the divider above the timeline
// raised as far as it goes: the video panel scrolls in its area with the flat scroller, so every control
// can be reached and none lies under Reset, Cancel and OK; the preview's progress slider keeps its width.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "app/controls/ZQSplitView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVScroller.h"
#include "app/shell/ZQMainWindow.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTest>
#include <QWheelEvent>

namespace {

using editwindow::EditWindowFixture;

// Each test drives the real main window from the fixture, or a lone scroller, and checks geometry
// and pixels instead of calling panel code. raiseDivider shrinks the area above the timeline with
// synthetic mouse events, and reachable then asks the window which widget lies at a control's
// centre. The scrolling test needs that order: window size first, divider next, and the panel
// opened last into the reduced space. The window pictures are saved for viewing and are not
// compared with anything.
class SmallAreaWindowTest : public EditWindowFixture {
  protected:
    // The divider between the upper views and the timeline dragged up by `points` with the mouse.
    void raiseDivider(int points) {
        // QSplitter keeps handle 0 hidden; handle 1 is the one between the first and the second
        // widget.
        QSplitterHandle* handle = window()->horSplitView()->handle(1);
        ASSERT_TRUE(handle && handle->isVisible());
        const QPoint at = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        // Positions are in the handle's own coordinates with y growing downwards, so subtracting
        // moves up. For 400 points the drag passes 200 on its way, which gives the splitter a real
        // move before the final one.
        QTest::mouseMove(handle, at - QPoint(0, points / 2));
        QTest::mouseMove(handle, at - QPoint(0, points));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at - QPoint(0, points));
        drain();
    }
    // Whether a press at the widget's centre reaches it.
    bool reachable(QWidget* widget) const {
        const QPoint centre = widget->mapTo(window(), widget->rect().center());
        // childAt returns the deepest visible child at the point, so a control's own inner widget
        // counts as a hit. A control scrolled out of the viewport is not found, because the point
        // then falls outside the viewport that contains it.
        QWidget* hit = window()->childAt(centre);
        return hit && (hit == widget || widget->isAncestorOf(hit));
    }
};

TEST_F(SmallAreaWindowTest, TheVideoPanelScrollsSoEveryControlIsReachableAndNoneHidesUnderItsButtons) {
    window()->resize(1024, 700);
    drain();
    // An ASSERT inside the helper only leaves the helper; this wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(raiseDivider(400));
    const auto clip = addMedia(ZQTrackTypeVideo, testsupport::fixture(QStringLiteral("clip_av.mp4")));
    QWidget* panel = openEditPanel(clip, ShellPanels::kVideo);
    ASSERT_TRUE(panel);
    QScrollArea* area = ZQMainWindow::editAreaOf(panel);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->geometry(), window()->leftBackgoundview()->rect()) << "the area fills the library's place";
    // This is a precondition: if the panel fitted, the scroller and the wheel below would prove
    // nothing.
    ASSERT_LT(area->height(), panel->minimumHeight()) << "the raised divider leaves less than the panel needs";
    EXPECT_EQ(panel->height(), panel->minimumHeight());
    auto* scroller = qobject_cast<ZQAVScroller*>(area->verticalScrollBar());
    ASSERT_TRUE(scroller) << "the flat scroller";
    EXPECT_TRUE(scroller->isVisible());
    window()->grab().save(QDir(testsupport::renderDir()).filePath(QStringLiteral("small_window_video_panel.png")));

    // The foot is found through the OK button's parent. Controls sitting directly in it are exempt
    // from the overlap check below.
    QWidget* foot = child<QWidget>(panel, "sureBtn")->parentWidget();
    for (const char* name : {"speedSliderProgress", "contrastSlider", "saturationSlider", "brightnessSlider",
                             "hueSlider", "sureBtn", "cancelBtn"}) {
        SCOPED_TRACE(name);
        QWidget* control = child<QWidget>(panel, name);
        ASSERT_TRUE(control);
        if (control->parentWidget() != foot) {
            const QRect inPanel(control->mapTo(panel, QPoint(0, 0)), control->size());
            EXPECT_LE(inPanel.bottom(), foot->geometry().top()) << "above the foot, not under it";
        }
        // The wheel over the panel brings the control into reach.
        for (int turn = 0; turn < 20 && !reachable(control); ++turn) {
            const QPoint inArea = control->mapTo(area->viewport(), control->rect().center());
            // The sign follows the control's place: in a viewport 300 high, a centre at y 400 lies
            // below 150, so -120 scrolls one notch down; a centre at 90 gives +120. Twenty notches
            // are the limit, and the check after the loop reports a control that is still out of
            // reach.
            const int notch = inArea.y() > area->viewport()->height() / 2 ? -120 : 120;
            const QPointF over(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
            QWheelEvent wheel(over, area->viewport()->mapToGlobal(over), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &wheel);
            drain();
        }
        EXPECT_TRUE(reachable(control)) << "the wheel brings it into reach";
    }
    window()->grab().save(QDir(testsupport::renderDir()).filePath(QStringLiteral("small_window_video_panel_scrolled.png")));
    // Dragging the hue slider works where it now lies.
    auto* hue = child<ZQSlider>(panel, "hueSlider");
    const double before = hue->doubleValue();
    // The drag ends at the maximum, so the strict comparison that follows needs a hue that starts
    // below it.
    ASSERT_NO_FATAL_FAILURE(dragSlider(hue, hue->maxValue()));
    EXPECT_GT(hue->doubleValue(), before);
}

TEST_F(SmallAreaWindowTest, ThePreviewsProgressSliderKeepsItsWidthInASmallWindow) {
    for (const QSize size : {QSize(1024, 700), QSize(960, 640), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window()->resize(size);
        drain();
        ZQSlider* slider = preview()->progressSlider();
        EXPECT_GE(slider->width(), 100) << "the slider stays usable";
        // Every control of the bar lies inside the panel.
        for (QWidget* control : {static_cast<QWidget*>(preview()->playBtn()),
                                 preview()->findChild<QWidget*>(QStringLiteral("fullScreenBtn")),
                                 static_cast<QWidget*>(slider)}) {
            // Mapping to the preview first makes the check independent of how deeply a control is
            // nested in the bar.
            const QRect inPanel(control->mapTo(preview(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(preview()->rect().contains(inPanel)) << control->objectName().toStdString();
        }
    }
    // The loop ends at 1920 x 1080, so the small size is set again before the picture is taken.
    window()->resize(1024, 700);
    drain();
    window()->grab().save(QDir(testsupport::renderDir()).filePath(QStringLiteral("small_window_preview.png")));
}

TEST_F(SmallAreaWindowTest, TheFlatScrollerDrawsAWhiteRoundedKnobInsetOnAClearTrack) {
    ZQAVScroller scroller(Qt::Vertical);
    scroller.resize(14, 200);
    scroller.setRange(0, 300);
    scroller.setPageStep(100);
    // 150 is half of the range 0 to 300, which keeps the knob away from both ends and leaves clear
    // track above it for the check at row 2.
    scroller.setValue(150);
    QImage image(scroller.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, leaving out the window background, so pixels the scroller
    // doesn't paint keep the alpha 0 they were filled with.
    scroller.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRectF knob = scroller.knobRect();
    ASSERT_GT(knob.height(), 20);
    EXPECT_DOUBLE_EQ(knob.left(), 3.0) << "3 points in from the left";
    // QRectF::right() is left plus width, without the one-off of QRect: 14 wide less 3 on each
    // side gives a knob from 3 to 11.
    EXPECT_DOUBLE_EQ(knob.right(), 11.0) << "3 points in from the right";
    const QPoint middle = knob.center().toPoint();
    EXPECT_EQ(image.pixelColor(middle), QColor(Qt::white)) << "a white knob";
    EXPECT_EQ(image.pixelColor(1, middle.y()).alpha(), 0) << "beside the knob the track is clear";
    EXPECT_EQ(image.pixelColor(middle.x(), 2).alpha(), 0) << "above the knob the track is clear";
    // The corner pixel of the knob's rectangle lies outside the rounding, or only partly inside
    // it, so it can't be fully opaque.
    const QPoint corner(int(knob.left()), int(knob.top()));
    EXPECT_LT(image.pixelColor(corner).alpha(), 255) << "the corners are rounded";
}

}  // namespace
