// The arithmetic of the crop and blur panels: where the still picture sits in the picture area (and that
// an area not yet laid out places nothing), regions to picture units and back, the scale to the clip's
// natural size, the order of the blur areas, where Add puts a rectangle, and which source frame mirrors
// the playhead.
#include "ClipPanelTestSupport.h"

#include "app/editing/ClipPictureGeometry.h"

#include <gtest/gtest.h>

// The cases name the geometry's functions unqualified; the directive stays inside this file's namespace, so
// that it reaches no other test compiled in the same unit.
namespace clippicturegeometrytest {

using namespace ClipPictureGeometry;
using clippanel::expectRect;

namespace {

TEST(ClipPictureGeometry, ThePictureFitsInsideTheAreaLessFourTopAlignedAndShiftedRight) {
    struct Case {
        const char* what;
        QSizeF area, picture;
        QRectF frame;
    };
    const Case cases[] = {
        // r = max(1920 / 480, 1080 / 392) = 4: 480 x 270, 4 below the top, (488 - 480 + 8) / 2 = 8 from the left.
        {"wide picture, width decides", {488, 400}, {1920, 1080}, {8, 126, 480, 270}},
        // r = max(1080 / 480, 1920 / 392): the height decides, centred then shifted 4 right.
        {"tall picture, height decides", {488, 400}, {1080, 1920}, {(488 - 1080 / (1920 / 392.0) + 8) / 2, 4,
                                                                   1080 / (1920 / 392.0), 392}},
        {"the smallest area with room", {9, 9}, {100, 100}, {8, 4, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto frame = pictureFrame(c.area, c.picture);
        ASSERT_TRUE(frame.has_value());
        expectRect(*frame, c.frame);
    }
}

TEST(ClipPictureGeometry, AnAreaWithoutRoomOrAPictureWithoutSizePlacesNothing) {
    const std::pair<QSizeF, QSizeF> cases[] = {
        {{0, 0}, {1920, 1080}},   {{8, 8}, {1920, 1080}}, {{8, 400}, {1920, 1080}}, {{400, 8}, {1920, 1080}},
        {{-5, 400}, {1920, 1080}}, {{400, 400}, {0, 0}},  {{400, 400}, {100, 0}},   {{400, 400}, {}},
    };
    for (const auto& [area, picture] : cases) {
        SCOPED_TRACE(testing::Message() << area.width() << "x" << area.height() << " picture " << picture.width()
                                        << "x" << picture.height());
        EXPECT_FALSE(pictureFrame(area, picture).has_value());
    }
}

TEST(ClipPictureGeometry, RegionsMapToPictureUnitsWithYFromThePictureBottom) {
    const QSizeF picture(1920, 1080);
    const QRectF view(8, 126, 480, 270);  // k = 0.25
    EXPECT_DOUBLE_EQ(unitScale(view, picture), 0.25);
    // 100 points wide, 20 right of the picture's left edge: x 80, width 400.
    expectRect(regionToPicture(QRectF(28, 146, 100, 50), view, picture), QRectF(80, 80, 400, 200));
    // Touching the picture's bottom edge: y 0.
    EXPECT_EQ(regionToPicture(QRectF(28, 126, 100, 50), view, picture).y(), 0);
    // The whole picture.
    expectRect(regionToPicture(view, view, picture), QRectF(0, 0, 1920, 1080));
    // Exact quotients, no whole numbers.
    expectRect(regionToPicture(QRectF(8.5, 126, 0.75, 1), view, picture), QRectF(2, 0, 3, 4));
    // And back.
    const QRectF crop(123.5, 77, 640.25, 333);
    expectRect(regionToPicture(pictureToRegion(crop, view, picture), view, picture), crop);
    expectRect(pictureToRegion(QRectF(80, 80, 400, 200), view, picture), QRectF(28, 146, 100, 50));
}

TEST(ClipPictureGeometry, ScaleSizeIsThePictureOverTheNaturalSize) {
    const QSizeF s = scaleSize(QSizeF(1920, 1080), QSizeF(960, 720));
    EXPECT_DOUBLE_EQ(s.width(), 2.0);
    EXPECT_DOUBLE_EQ(s.height(), 1.5);
}

TEST(ClipPictureGeometry, TheFrontRegionGivesTheLastArea) {
    const QSizeF picture(200, 100);
    const QRectF view(10, 20, 400, 200);  // k = 2
    const QList<QRectF> regions = {{10, 20, 20, 20}, {30, 40, 40, 60}, {210, 120, 200, 100}};
    const QList<QRectF> areas = areasOfRegions(regions, view, picture);
    ASSERT_EQ(areas.size(), 3);
    expectRect(areas[0], QRectF(100, 50, 100, 50));
    expectRect(areas[1], QRectF(10, 10, 20, 30));
    expectRect(areas[2], QRectF(0, 0, 10, 10));
    EXPECT_TRUE(areasOfRegions({}, view, picture).isEmpty());
}

TEST(ClipPictureGeometry, AddPlacesOneHundredTwentyByOneHundredInTheMiddleAndStepsTenPastTakenOrigins) {
    const QSizeF area(500, 300);
    expectRect(newAreaFrame(area, {}), QRectF(190, 100, 120, 100));
    expectRect(newAreaFrame(area, {QRectF(190, 100, 120, 100)}), QRectF(200, 110, 120, 100));
    // The order of the taken frames does not matter; only a frame starting at the candidate's point does.
    expectRect(newAreaFrame(area, {QRectF(200, 110, 5, 5), QRectF(190, 100, 1, 1), QRectF(191, 100, 120, 100)}),
               QRectF(210, 120, 120, 100));
    // A frame a hair away is free: the test is exact.
    expectRect(newAreaFrame(area, {QRectF(190.000001, 100, 120, 100)}), QRectF(190, 100, 120, 100));
}

TEST(ClipPictureGeometry, TheMirrorShowsTheClipsOwnSourceTimeAtThePlayhead) {
    using media::Time;
    const auto at = [](double s) { return Time::makeWithSeconds(s, 600); };
    struct Case {
        const char* what;
        double playhead, startTime, rangeStart, speed, source;
    };
    const Case cases[] = {
        {"untrimmed at the timeline's start", 1.0, 0, 0, 1, 1.0},
        {"trimmed at its head by 5 s: its first tick shows 5 s", 0.0, 0, 5, 1, 5.0},
        {"trimmed and placed later", 12.0, 10, 5, 1, 7.0},
        {"at speed 2, one timeline second in", 1.0, 0, 0, 2, 2.0},
        {"at speed 2, trimmed by 4 source seconds", 4.0, 3, 2, 2, 6.0},
        {"at half speed", 2.0, 0, 0, 0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(mirrorSourceTime(at(c.playhead), at(c.startTime), at(c.rangeStart), c.speed).seconds(), c.source,
                    1e-9);
    }
}

}  // namespace

}  // namespace clippicturegeometrytest
