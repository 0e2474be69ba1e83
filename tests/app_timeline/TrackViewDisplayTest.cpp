// The timeline view of a new project on a display: the four default rows 62, 48, 32 and 32 high under the
// ruler, a tick every 12 pixels, both playheads at x 64 and the export button disabled. The picture is
// saved under the build's renders folder.
#include "TimelineTestSupport.h"

#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

const QColor kBackground(24, 24, 24);
const QColor kRuler(170, 170, 170);
const QColor kPlayhead(80, 110, 181);

class TrackViewDisplayTest : public TimelineFixture {};

TEST_F(TrackViewDisplayTest, NewProjectTimeline) {
    ZQTrackManager::trackManager().reloadData();
    ZQTrackView view;
    view.resize(900, 320);
    view.show();
    drain();
    advance(0.3);  // the set-up's zoom step
    const QImage image = view.grab().toImage();
    QDir().mkpath(timelineRenderDir());
    image.save(timelineRenderDir() + QStringLiteral("/new_project_timeline.png"));

    const int rulerTop = ZQTrackView::kToolbarHeight;
    const int tableTop = rulerTop + int(ZQTimeLineView::kHeight);
    // Rows under the ruler, their bottom lines where the heights put them.
    int y = tableTop;
    for (int height : {62, 48, 32, 32}) {
        y += height;
        EXPECT_TRUE(nearColour(image.pixelColor(300, y - 1), QColor(19, 19, 19), 2))
            << "row line at " << y - 1;
        EXPECT_TRUE(nearColour(image.pixelColor(300, y - 2), kBackground, 2)) << "row body above " << y - 1;
        EXPECT_TRUE(nearColour(image.pixelColor(30, y - 1), QColor(22, 22, 22), 2))
            << "header line at " << y - 1;
    }
    // A short tick every fifth of the label step (5 s at the set-up's 0.74 s per 12 points: a tick every
    // second, 16.2 pixels apart) from the header's edge, nothing between.
    ASSERT_DOUBLE_EQ(TimelineGeometry::rulerLabelStep(view.timeScale()), 5.0);
    const double spacing = 12.0 / view.timeScale();
    const int tickY = tableTop - 2 - 2;
    for (int k = 1; k <= 40; ++k) {
        const double x = 64 + spacing * k;
        if (x + 1 >= image.width()) break;
        const bool tick = nearColour(image.pixelColor(int(x), tickY), kRuler, 4) ||
                          nearColour(image.pixelColor(int(x) + 1, tickY), kRuler, 4);
        EXPECT_TRUE(tick) << "tick " << k;
        EXPECT_TRUE(nearColour(image.pixelColor(int(x + spacing / 2), tickY), kBackground, 4))
            << "between ticks " << k;
    }
    // Both playheads at time 0: centred on x 64 in the ruler, from x 64 over the rows.
    EXPECT_TRUE(nearColour(image.pixelColor(64, rulerTop + 5), kPlayhead, 4));
    EXPECT_TRUE(nearColour(image.pixelColor(64, tableTop + 100), kPlayhead, 4));
    EXPECT_TRUE(nearColour(image.pixelColor(70, tableTop + 100), kBackground, 4));
    EXPECT_FALSE(view.trackExportBtn()->enabledToAlpha());
    EXPECT_FALSE(view.trackExportBtn()->isEnabled());
}

}  // namespace
