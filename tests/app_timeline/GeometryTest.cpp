// The timeline's arithmetic: ruler labels and visible ticks, playhead centre and time, trim zones, the
// badge's frame, the audio clip's window and trims, and the thumbnail names.
#include "app/timeline/TimelineGeometry.h"

#include <QLocale>

#include <gtest/gtest.h>

// The cases name the geometry's functions unqualified; the directive stays inside this file's namespace, so
// that it reaches no other test compiled in the same unit.
namespace timelinegeometrytest {

using namespace TimelineGeometry;

namespace {

struct LabelCase {
    double lineScale;
    double step;          // seconds between two labels
    QStringList labels;   // the first five labels
    double labelSpacing;  // points between two labels
};

TEST(TimelineGeometryTest, RulerLabelsRoundTimesAtLeastSixtyPointsApart) {
    const LabelCase cases[] = {
        {0.2, 1, {"00:00:00", "00:00:01", "00:00:02", "00:00:03", "00:00:04"}, 60},
        {0.45, 5, {"00:00:00", "00:00:05", "00:00:10", "00:00:15", "00:00:20"}, 5 / 0.45 * 12},
        {0.74, 5, {"00:00:00", "00:00:05", "00:00:10", "00:00:15", "00:00:20"}, 5 / 0.74 * 12},
        {0.3, 2, {"00:00:00", "00:00:02", "00:00:04", "00:00:06", "00:00:08"}, 80},
        {1.0, 5, {"00:00:00", "00:00:05", "00:00:10", "00:00:15", "00:00:20"}, 60},
        {1.5, 10, {"00:00:00", "00:00:10", "00:00:20", "00:00:30", "00:00:40"}, 80},
        {3.1, 30, {"00:00:00", "00:00:30", "00:01:00", "00:01:30", "00:02:00"}, 30 / 3.1 * 12},
        {6.0, 30, {"00:00:00", "00:00:30", "00:01:00", "00:01:30", "00:02:00"}, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineScale);
        EXPECT_EQ(rulerLabelStep(c.lineScale), c.step);
        const auto ticks = rulerTicks(0, 4000, c.lineScale);
        QStringList labels;
        QList<double> xs;
        for (const auto& tick : ticks) {
            if (!tick.label.isEmpty()) {
                EXPECT_EQ(tick.height, 5.0);
                if (labels.size() < 5) {
                    labels << tick.label;
                    xs << tick.x;
                }
            } else {
                EXPECT_EQ(tick.height, 3.0);
            }
        }
        EXPECT_EQ(labels, c.labels);
        ASSERT_EQ(xs.size(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[i], 64 + i * c.labelSpacing, 1e-9);
        EXPECT_GE(c.labelSpacing, kMinLabelSpacing);
        // Four small ticks between two labels, evenly spaced.
        ASSERT_GE(ticks.size(), 6);
        EXPECT_NEAR(ticks[1].x - ticks[0].x, c.labelSpacing / 5, 1e-9);
    }
}

TEST(TimelineGeometryTest, RulerTicksScrolledFollowTheVisibleWindow) {
    // At 1 s per 12 points the labels are 5 s apart, a tick every second.
    const auto ticks = rulerTicks(6000, 1000, 1.0);
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_EQ(ticks.first().index, 453);
    EXPECT_EQ(ticks.last().index, 619);
    for (const auto& tick : ticks) {
        EXPECT_EQ(tick.x, 64 + 12.0 * tick.index);
        if (tick.index == 455) {
            EXPECT_EQ(tick.label, "00:07:35");
        }
    }
}

TEST(TimelineGeometryTest, VisibleTicksCoverHalfAWidthEitherSide) {
    const TickRange unscrolled = visibleTicks(0, 1000);
    EXPECT_EQ(unscrolled.first, 0);
    EXPECT_EQ(unscrolled.last(), 166);
    const TickRange scrolled = visibleTicks(6000, 1000);
    EXPECT_EQ(scrolled.first, 453);
    EXPECT_EQ(scrolled.last(), 619);
    EXPECT_EQ(visibleTicks(500, 0).count, 0);
    EXPECT_EQ(visibleTicks(500, -10).count, 0);
}

TEST(TimelineGeometryTest, PlayheadCentreMarksItsTime) {
    EXPECT_FLOAT_EQ(playheadTime(61.5, 5, 1.0), 0.0f);
    EXPECT_NEAR(playheadXForTime(10.0f, 5, 0.45, 0), 328.17, 0.01);
    // Round trip at several zooms.
    for (double scale : {0.2, 0.45, 1.0, 3.1, 6.0}) {
        const double x = playheadXForTime(7.5f, 5, scale, 0);
        EXPECT_NEAR(playheadTime(x, 5, scale), 7.5f, 1e-4) << scale;
    }
    // No scale: the playhead stays where it is, and times come out 0 rather than infinite.
    EXPECT_EQ(playheadXForTime(10.0f, 5, 0.0, 42.0), 42.0);
    EXPECT_EQ(playheadXForTime(10.0f, 5, -1.0, 42.0), 42.0);
    EXPECT_EQ(pointsForSeconds(3, 0), 0.0);
    EXPECT_EQ(pointsForSeconds(3, -2), 0.0);
}

TEST(TimelineGeometryTest, TimesFromPositionsTruncateToSixHundredths) {
    EXPECT_EQ(timeForPoints(96, 1.0), media::Time::make(4800, 600));
    EXPECT_EQ(timeForPoints(10, 0.45), media::Time::make(225, 600));  // 0.375 s
    EXPECT_EQ(timeFromSeconds(0.0016), media::Time::make(0, 600));    // 0.96 units
    EXPECT_EQ(timeFromSeconds(1.99999), media::Time::make(1199, 600));
}

TEST(TimelineGeometryTest, TrimZonesAreTheOuterFourPointsOfASelectedClip) {
    struct Case {
        double x, width;
        bool selected;
        int arrow;
    } cases[] = {{3.9, 100, true, 1},  {4.0, 100, true, 3}, {96.1, 100, true, 2}, {96.0, 100, true, 3},
                 {0.0, 100, false, 0}, {50, 100, false, 0}, {3.0, 6, true, 1},    {5.0, 6, true, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(arrowTypeAt(c.x, c.width, c.selected), c.arrow) << c.x << " of " << c.width;
}

TEST(TimelineGeometryTest, BadgeSpansShortClipsAndRightAlignsOnLongOnes) {
    // 1.5 s at scale 1 is 18 points; the badge starts 2 s before the end and then takes the box's width.
    const QRectF first = badgeInitialFrame(18, 1.0);
    EXPECT_EQ(first, QRectF(-6, 20, 30, 20));
    EXPECT_EQ(badgeFrameForTransition(first, 18, 1.5), QRectF(0, 20, 18, 20));
    // 5 s is 60 points: a 30-point badge at the right end.
    EXPECT_EQ(badgeFrameForTransition(badgeInitialFrame(60, 1.0), 60, 5.0), QRectF(30, 20, 30, 20));
    // Shrinking the box below the badge makes the badge span it from 0.
    EXPECT_EQ(badgeFrameForClipWidth(QRectF(30, 20, 30, 20), 20), QRectF(0, 20, 20, 20));
    EXPECT_EQ(badgeFrameForClipWidth(QRectF(0, 20, 30, 20), 90), QRectF(60, 20, 30, 20));
}

TEST(TimelineGeometryTest, AudioWindowSpansTheWholeFileAtTheSpeed) {
    struct Case {
        double speed;
        double maxWidth;
    } cases[] = {{0.5, 240}, {1.0, 120}, {2.0, 60}};
    for (const auto& c : cases) {
        // A 10-second file, range from 1 s lasting 2 s of the timeline.
        const auto layout = audioClipLayout(1.0, 2.0, 10.0, c.speed, 1.0);
        EXPECT_DOUBLE_EQ(layout.clipWidth, 24);
        EXPECT_DOUBLE_EQ(layout.maxWidth, c.maxWidth);
        EXPECT_DOUBLE_EQ(layout.waveX, -12);
    }
    EXPECT_EQ(wholeSourceSeconds(10, 0), 0.0);
}

TEST(TimelineGeometryTest, AudioTrimsStopAtTheFileAndCommitTimelineTime) {
    const QRectF wave(100, 0, 120, 40);  // the file's waveform on the row
    EXPECT_EQ(clampLeftTrim(QRectF(80, 0, 60, 40), wave), QRectF(100, 0, 40, 40));
    EXPECT_EQ(clampLeftTrim(QRectF(110, 0, 30, 40), wave), QRectF(110, 0, 30, 40));
    EXPECT_EQ(clampRightTrim(QRectF(200, 0, 60, 40), wave), QRectF(200, 0, 20, 40));
    EXPECT_EQ(clampRightTrim(QRectF(200, 0, 10, 40), wave), QRectF(200, 0, 10, 40));

    // Waveform 12 points left of the clip, 120 wide for 10 s: the range starts at 1 s, lasts 2 s.
    const auto range = audioTrimRange(-12, 120, 10, 24, 120);
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, media::TimeRange::make(media::Time::make(600, 600), media::Time::make(1200, 600)));
    EXPECT_EQ(audioTrimRange(5, 120, 10, 24, 120)->start, media::Time::make(0, 600));
    // A file of no length is never trimmed (no division by its zero width).
    EXPECT_FALSE(audioTrimRange(-12, 0, 0, 24, 0));
    EXPECT_FALSE(audioTrimRange(-12, 120, 10, 24, 0));
}

TEST(TimelineGeometryTest, ThumbnailNamesPrintOneDecimalWithAPointInEveryLocale) {
    const struct {
        float seconds;
        const char* name;
    } cases[] = {
        {3.14f, "3.1.jpg"}, {3.06f, "3.1.jpg"}, {0.0f, "0.0.jpg"}, {12.6f, "12.6.jpg"}, {4.2f, "4.2.jpg"}};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) EXPECT_EQ(thumbnailFileName(c.seconds), QString::fromLatin1(c.name));
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(thumbnailTime(3.14f), media::Time::make(1884, 600));
    EXPECT_EQ(thumbnailTime(0.0f), media::Time::make(0, 600));
    const QSizeF stored = thumbnailStoredSize(QSizeF(150, 84));
    EXPECT_NEAR(stored.width(), 214.3, 0.1);
    EXPECT_DOUBLE_EQ(stored.height(), 120);
    EXPECT_TRUE(thumbnailStoredSize(QSizeF(0, 84)).isEmpty());
}

}  // namespace

}  // namespace timelinegeometrytest
