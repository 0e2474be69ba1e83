// The filmstrip of main-row clips in the real main window on the X display, read back from the screen as a
// user sees it. An hour-long clip scrolled to its middle with the real X pointer (the timeline's scroll bar
// dragged, then a horizontal wheel) gets the tiles in view drawn a second after the scroll ends, at the
// zoom the window opens with and at the most detailed one. A clip stood upright by its display matrix and a
// photo stood upright by its EXIF orientation keep the upright picture's shape in their tiles, its top at
// the top. Serial: the cases move the display's one pointer.
#include "TimelineTestSupport.h"
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/XInput.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "platform/core/NotificationCenter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

// Named: the suite's helpers must not meet those of other desktop files built beside it.
namespace filmstrip {

using timelinetest::nearColour;
using xinput::xdotool;

const QColor kOrange(224, 160, 32);    // the hour-long clip's one colour
const QColor kRed(224, 32, 32);        // the upright picture's top quarter
const QColor kGreen(32, 192, 64);      // the rest of it
constexpr int kPictureTolerance = 40;  // scaled, compressed and cached copies of flat colours

// The screen as the X server shows it, in global coordinates.
QImage screenAt(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

bool isPicture(QColor c) {
    return nearColour(c, kRed, kPictureTolerance) || nearColour(c, kGreen, kPictureTolerance);
}

// The columns of one row of `image`, between x0 and x1, that show the upright picture: from the first to the
// last; nothing when none does.
std::optional<std::pair<int, int>> pictureColumns(const QImage& image, int y, int x0, int x1) {
    std::optional<std::pair<int, int>> span;
    for (int x = x0; x <= x1; ++x) {
        if (!isPicture(image.pixelColor(x, y))) continue;
        if (!span) span = std::pair{x, x};
        span->second = x;
    }
    return span;
}

class FilmstripDesktopTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        window->show();
        timeline = qobject_cast<ZQTrackView*>(window->trackView());
        ASSERT_TRUE(timeline) << "the main window hosts the real timeline";
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
        advance(0.5);
    }

    // A file put on the main row as the libraries' "+" puts it, then the add's delayed selection.
    void addToMainRow(const QString& fixture) {
        core::NotificationCenter::defaultCenter().post(
            AppNotification::NotificationAddToTrack, {},
            ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, testsupport::fixture(fixture)));
        advance(1.0);
    }
    ZQVideoTrackTableCellView* mainRow() const {
        return qobject_cast<ZQVideoTrackTableCellView*>(timeline->rowAt(0));
    }
    template <class View>
    View* clipOnMainRow(int index) const {
        ZQVideoTrackTableCellView* row = mainRow();
        if (!row || index >= row->trackItems().size()) return nullptr;
        return qobject_cast<View*>(row->trackItems()[index].data());
    }
    ZQScroller* scrollBar() const {
        return qobject_cast<ZQScroller*>(timeline->scrollView()->horizontalScrollBar());
    }
    // Runs the event loop until the X events sent have come in and the scroll bar rests where `settled`
    // says; then a moment more for anything they brought with them.
    void waitForScroll(const std::function<bool(int value)>& settled) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(scrollBar()->value()); }, 20000))
            << "the scroll bar stands at " << scrollBar()->value();
        testsupport::waitUntil([] { return false; }, 200);
    }
    // The share of the clip's visible part along the middle of its strip that shows the clip's own colour.
    double drawnShare(const ZQVideoTrackPreviewView* clip) const {
        const QRect shown = globalRect(clip).intersected(globalRect(timeline->scrollView()->viewport()));
        if (shown.width() < 20) return 0;
        const QRect band(shown.left() + 4, shown.top() + shown.height() / 2, shown.width() - 8, 1);
        const QImage pixels = screenAt(band);
        int drawn = 0;
        for (int x = 0; x < pixels.width(); ++x)
            if (nearColour(pixels.pixelColor(x, 0), kOrange, kPictureTolerance)) ++drawn;
        return double(drawn) / pixels.width();
    }
    void saveScreen(const QString& name) const {
        QDir().mkpath(timelinetest::timelineRenderDir());
        screenAt(QGuiApplication::primaryScreen()->geometry())
            .save(timelinetest::timelineRenderDir() + '/' + name);
    }

    // An hour-long clip at a zoom reached with `zoomInClicks` clicks on the toolbar's zoom-in button (each
    // shows fewer seconds per 12 points): the part in view as it was added is drawn; the scroll bar's knob
    // dragged to the bar's middle brings the clip's middle into view, drawn a second after the drag and not
    // before; a horizontal wheel over the rows then brings in more of it on the right, drawn as well.
    void scrollAnHourLongClip(int zoomInClicks, double timeScale);

    QPointer<ZQMainWindow> window;
    QPointer<ZQTrackView> timeline;
};

// Most of a tile shows the frame; the fitted 16:9 frame leaves the tile's right end to the bar.
constexpr double kDrawn = 0.6;

void FilmstripDesktopTest::scrollAnHourLongClip(int zoomInClicks, double timeScale) {
    addToMainRow(QStringLiteral("filmstrip/hour.mp4"));
    for (int i = 0; i < zoomInClicks; ++i) {
        const double before = ZQTrackManager::trackManager().timeScale();
        ASSERT_NO_FATAL_FAILURE(xinput::xClickOn(timeline->zoomInBtn()));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return ZQTrackManager::trackManager().timeScale() < before;
        })) << "zoom-in click "
            << i;
    }
    advance(0.5);
    ASSERT_NEAR(ZQTrackManager::trackManager().timeScale(), timeScale, 0.01);
    auto* clip = clipOnMainRow<ZQVideoTrackPreviewView>(0);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(testsupport::waitUntil([&] { return drawnShare(clip) > kDrawn; }, 30000))
        << "the part in view when the clip was added";

    ZQScroller* bar = scrollBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const QPoint knob = bar->mapToGlobal(bar->knobRect().center().toPoint());
    const int middle = bar->mapToGlobal(QPoint(bar->width() / 2, 0)).x();
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", QString::number(knob.x()), QString::number(knob.y()), "mousedown", "1",
                 "mousemove", QString::number(knob.x() + 30), QString::number(knob.y()), "mousemove",
                 QString::number(middle), QString::number(knob.y()), "mouseup", "1"}));
    const int half = bar->maximum() / 2;
    ASSERT_NO_FATAL_FAILURE(waitForScroll(
        [&](int value) { return !bar->isSliderDown() && std::abs(value - half) < bar->maximum() / 20; }));
    advance(ZQVideoTrackPreviewView::kScrollReloadDelay - 0.1);
    EXPECT_LT(drawnShare(clip), 0.05) << "drawn before the scroll had rested a second";
    advance(0.2);
    EXPECT_TRUE(testsupport::waitUntil([&] { return drawnShare(clip) > kDrawn; }, 30000))
        << "the middle of the clip, a second after the drag: " << drawnShare(clip);
    saveScreen(QStringLiteral("filmstrip_hour_middle_%1.png").arg(timeScale));

    const int before = bar->value();
    const QRect rows = globalRect(timeline->scrollView()->viewport());
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", QString::number(rows.center().x()),
                                     QString::number(clip->mapToGlobal(clip->rect().center()).y()), "click",
                                     "--repeat", "40", "--delay", "10", "7"}));
    // Far enough that none of the part drawn before is in view.
    ASSERT_NO_FATAL_FAILURE(waitForScroll([&](int value) { return value > before + rows.width() + 200; }));
    advance(ZQVideoTrackPreviewView::kScrollReloadDelay - 0.1);
    EXPECT_LT(drawnShare(clip), 0.05) << "drawn before the wheel had rested a second";
    advance(0.2);
    EXPECT_TRUE(testsupport::waitUntil([&] { return drawnShare(clip) > kDrawn; }, 30000))
        << "the part the wheel brought in: " << drawnShare(clip);
}

TEST_F(FilmstripDesktopTest, AnHourLongClipScrolledAtTheOpeningZoomDrawsTheTilesInView) {
    scrollAnHourLongClip(0, 0.74);
}

TEST_F(FilmstripDesktopTest, AnHourLongClipScrolledAtTheMostDetailedZoomDrawsTheTilesInView) {
    scrollAnHourLongClip(2, 0.2);
}

TEST_F(FilmstripDesktopTest, UprightClipsAndPhotosKeepTheirShapeInTheirTiles) {
    addToMainRow(QStringLiteral("filmstrip/turned.mp4"));
    addToMainRow(QStringLiteral("filmstrip/turned.jpg"));
    auto* clip = clipOnMainRow<ZQVideoTrackPreviewView>(0);
    auto* photo = clipOnMainRow<ZQWatermarkTrackView>(1);
    ASSERT_TRUE(clip && photo);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !clip->tiles().isEmpty() && !clip->tiles()[0].representedObject().isNull(); }, 30000));
    ASSERT_FALSE(photo->iconImage().isNull());
    testsupport::waitUntil([] { return false; }, 300);
    saveScreen(QStringLiteral("filmstrip_upright.png"));

    // The first tile starts at the clip's left edge and hugs its top; the picture in it is as tall as the
    // tile and starts at the tile's left edge. The photo's picture sits in the square at the box's left edge,
    // as tall as the box. (A selected view's outline may cover the picture's first columns.)
    struct Case {
        const char* what;
        QWidget* view;
        double slotWidth;
        double slotHeight;
    };
    const VideoStripLayout::Layout& strip = clip->stripLayout();
    ASSERT_GT(strip.showCount, 0);
    ASSERT_DOUBLE_EQ(strip.offset, 0);
    const double tileWidth = strip.strip.width() / double(strip.showCount);
    for (const Case& c :
         {Case{"clip stood upright by its display matrix", clip, tileWidth, strip.strip.height()},
          Case{"photo stood upright by its EXIF orientation", photo, double(photo->height()),
               double(photo->height())}}) {
        SCOPED_TRACE(c.what);
        const QRect view = globalRect(c.view);
        const QImage pixels = screenAt(view);
        const int slot = int(std::min<double>(c.slotWidth, view.width()));
        const auto span = pictureColumns(pixels, pixels.height() / 2, 0, slot - 1);
        ASSERT_TRUE(span) << "no picture in the first tile";
        // 180 x 320 upright: from the tile's left edge, as wide as 9/16 of its height.
        EXPECT_LE(span->first, 3) << "the picture's left edge";
        EXPECT_NEAR(span->second + 1, c.slotHeight * 180.0 / 320.0, 4) << "the picture's right edge";
        // Its top quarter red, the rest green.
        const int x = (span->first + span->second) / 2;
        EXPECT_TRUE(nearColour(pixels.pixelColor(x, pixels.height() / 8), kRed, kPictureTolerance))
            << "the picture's top";
        EXPECT_TRUE(nearColour(pixels.pixelColor(x, pixels.height() * 3 / 4), kGreen, kPictureTolerance))
            << "the picture's lower part";
    }
}

}  // namespace filmstrip
