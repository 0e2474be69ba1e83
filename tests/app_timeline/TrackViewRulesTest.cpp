// The timeline view's rules without widgets: zoom steps and column widths, the playhead across a scale
// change, the follower rate, the jump, the edit bar per selected item class, and where an add goes.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/timeline/AddPlacement.h"
#include "app/timeline/EditBarRules.h"
#include "app/timeline/ZoomRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace timelinetest;

namespace {

// Checks the arithmetic and decisions behind the timeline by calling ZoomRules, EditBarRules and
// AddPlacement directly, with no timeline view built. The zoom cases share one geometry: the
// header takes 64 points and 12 points stand for one step of `scale` seconds, so a time t lies at
// 64 + t / scale * 12. The placement cases describe the occupied parts of a track as ranges built
// from a start and an end, then compare the index and start time chosen for a new clip. Larger
// groups are tables whose failing row is named in the message.
media::TimeRange span(double from, double to) {
    return media::TimeRange::make(sec(from), sec(to - from));
}

}  // namespace

// Each button moves the slider value by 0.29 and the result is held within 0.2 to 6.0. So 0.4 -
// 0.29 = 0.11 becomes 0.2, and 5.9 + 0.29 = 6.19 becomes 6.0, while 5.75 and 1.0 take the full
// step.
TEST(ZoomRulesTest, ButtonStepsStopAtTheSliderEnds) {
    EXPECT_FLOAT_EQ(ZoomRules::zoomInValue(0.4f), 0.2f);
    EXPECT_FLOAT_EQ(ZoomRules::zoomOutValue(5.9f), 6.0f);
    EXPECT_FLOAT_EQ(ZoomRules::zoomInValue(5.75f), 5.75f - 0.29f);
    EXPECT_FLOAT_EQ(ZoomRules::zoomOutValue(1.0f), 1.29f);
}

TEST(ZoomRulesTest, PlayheadKeepsItsTimeAndNeverPassesTheHeader) {
    struct Case {
        double left, oldScale, newScale, expected;
    };
    // First row: 304 - 64 = 240 points are 20 steps of 2 s; at 1.0 the same 40 s need 480 points,
    // plus the header 544. In the row with 50 the start is already left of the header, so the
    // result is held at 64. A zero on either side returns the old position.
    const Case cases[] = {
        {304, 2.0, 1.0, 544},                      // 20 s stays under the playhead
        {64, 2.0, 0.2, 64},                        // time 0 stays at the header's edge
        {64, 0.2, 6.0, 64},   {50, 1.0, 2.0, 64},  // never left of the header
        {304, 0.0, 1.0, 304},                      // the first scale (0) divides nothing
        {304, 2.0, 0.0, 304},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ZoomRules::playheadLeftAfterScale(c.left, c.oldScale, c.newScale), c.expected)
            << c.left << " from " << c.oldScale << " to " << c.newScale;
}

TEST(ZoomRulesTest, ColumnWidths) {
    // 90 s at 1.0 are 1080 points; a tenth more gives 1188, and the 64-point header makes 1252.
    EXPECT_DOUBLE_EQ(ZoomRules::columnWidth(90, 1.0), 1252);
    EXPECT_DOUBLE_EQ(ZoomRules::columnWidth(90, 0.0), 64);  // no division by a zero scale

    // Balance: a 90 s project at 1.0 in a view that shows 36 s; a wider view shows more than the project.
    const auto balanced = ZoomRules::balance(500, 1.0, {90.0, 12.5});
    // The view of 500 points shows (500 - 64) / 12 = 36 whole seconds, less than the longest end
    // of 90 s, so the project decides. At 1400 points it is 111 whole seconds and the view
    // decides.
    EXPECT_DOUBLE_EQ(balanced.totalTime, 90);
    EXPECT_DOUBLE_EQ(balanced.width, 1252);
    EXPECT_DOUBLE_EQ(ZoomRules::balance(1400, 1.0, {90.0}).totalTime, 111);
    EXPECT_DOUBLE_EQ(ZoomRules::balance(500, 1.0, {90.7}).totalTime, 90);  // whole seconds

    // After an add ending at 30 s at 0.5: 130 s and 3432 points, only when longer than now.
    const auto added = ZoomRules::columnAfterAdd(30, 0.5, 100);
    // The total is the end plus 200 steps of the scale: 30 + 200 * 0.5 = 130 s. The width is 130 /
    // 0.5 * 12 = 3120 points plus a tenth, 3432. A current total of exactly 130 s gives no result,
    // and neither does a zero scale.
    ASSERT_TRUE(added);
    EXPECT_DOUBLE_EQ(added->totalTime, 130);
    EXPECT_NEAR(added->width, 3432, 1e-9);
    EXPECT_FALSE(ZoomRules::columnAfterAdd(30, 0.5, 130));
    EXPECT_FALSE(ZoomRules::columnAfterAdd(30, 0.0, 0));

    // After files dropped up to 10 s at 0.5: (20 + 200) steps of 0.5 s, 12 points each.
    const auto dropped = ZoomRules::columnAfterDrop(10, 0.5, 0);
    // Unlike after an add, the width has no extra tenth here: 220 steps * 12 = 2640 points.
    ASSERT_TRUE(dropped);
    EXPECT_DOUBLE_EQ(dropped->totalTime, 110);
    EXPECT_DOUBLE_EQ(dropped->width, 2640);
    EXPECT_FALSE(ZoomRules::columnAfterDrop(10, 0.5, 110));

    // At layout the column grows to the visible width only.
    const auto layout = ZoomRules::columnAtLayout(1064, 500, 0.5);
    // The header is taken off the visible width first: 1064 - 64 = 1000 points. A column already
    // 1000 wide is left alone, as equal does not count as growth.
    ASSERT_TRUE(layout);
    EXPECT_DOUBLE_EQ(layout->width, 1000);
    EXPECT_DOUBLE_EQ(layout->totalTime, 1000.0 / 12 * 0.5);
    EXPECT_FALSE(ZoomRules::columnAtLayout(1064, 1000, 0.5));
}

TEST(ZoomRulesTest, FollowerRate) {
    struct Case {
        double scale;
        int rate;
    };
    // The rows sit on the limits of the bands: 1.19 still gives 6 while exactly 1.2 gives 5. Zero
    // and negative scales fall into the lowest band.
    const Case cases[] = {{0.45, 6}, {0.2, 6}, {1.19, 6}, {1.2, 5}, {2.2, 4}, {3.1, 4},
                          {4.2, 2},  {5.2, 1}, {6.0, 1},  {0.0, 6}, {-3.0, 6}};
    for (const Case& c : cases) EXPECT_EQ(ZoomRules::followRate(c.scale), c.rate) << c.scale;
    // Comparisons with NaN are false, so it matches no band below a limit and must end at the last
    // rate, 1.
    EXPECT_EQ(ZoomRules::followRate(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST(ZoomRulesTest, JumpCentresThePlayheadsOnTheClick) {
    // The two widths stand for playheads of different thickness: the left edge differs, but the
    // centre must be 120 + 64 = 184 for both. The time is 120 / 12 * 0.45 = 4.5 s.
    for (double width : {2.0, 5.0}) EXPECT_DOUBLE_EQ(ZoomRules::jumpLeft(120, width) + width / 2, 184);
    EXPECT_FLOAT_EQ(ZoomRules::jumpSeconds(120, 0.45), 4.5f);
}

// Derives from the plain timeline fixture, so these cases run without the view that
// TrackViewFixture builds.
class EditBarTest : public TimelineFixture {};

TEST_F(EditBarTest, ButtonsByItemClass) {
    const QUrl video = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    const QUrl picture = QUrl::fromLocalFile(testsupport::fixture("picture.png"));
    const QUrl sound = QUrl::fromLocalFile(testsupport::fixture("audio.wav"));
    const media::Time zero = sec(0);
    // The flags are positional, so a change in the member order of EditBarState changes the
    // meaning of these three rows. Main clips have all six set, template clips the first four,
    // overlays the first two.
    const EditBarState mainClip{true, true, true, true, true, true};
    const EditBarState templateClip{true, true, true, true, false, false};
    const EditBarState overlay{true, true, false, false, false, false};
    struct Case {
        const char* what;
        std::shared_ptr<ZQAVBaseItem> item;
        EditBarState state;
    };
    const Case cases[] = {
        {"none", nullptr, EditBarState{}},
        {"video", ZQAVVideoItem::create(video, zero), mainClip},
        {"photo", ZQAVPhotoItem::create(picture, zero), mainClip},
        {"text template", ZQAVRichTextItem::create("t", "", {}, zero), templateClip},
        {"filter", ZQAVFilterItem::create("f", 1, zero), templateClip},
        {"audio", ZQAVAudioItem::create(sound, zero), templateClip},
        {"overlay", ZQAVOverLayerItem::create("o", zero), overlay},
        {"picture in picture", ZQAVVideoStackItem::create(video, span(0, 1), zero), templateClip},
        {"photo layer", ZQAVPhotoLayerItem::create(picture, zero), templateClip},
    };
    for (const Case& c : cases) {
        const EditBarState state = EditBarRules::forSelection(c.item);
        EXPECT_EQ(state, c.state) << c.what;
    }
    EXPECT_FALSE(EditBarRules::forSelection(nullptr).exportLook.has_value())
        << "the export look is left alone";
    // A transition badge has no item to pass to forSelection, hence its own function: it can be
    // removed, but not edited, split, cropped or blurred.
    const EditBarState badge = EditBarRules::forTransitionBadge();
    EXPECT_TRUE(badge.remove);
    EXPECT_FALSE(badge.edit || badge.split || badge.crop || badge.blur);
}

// The index is the number of clips already there, and the start is the end of the last one: with
// one clip from 0 to 10 s, the next gets index 1 and 10 s. Empty times on an empty track must
// still give 0.
TEST(AddPlacementTest, MainTrackAppendsAfterTheLastClip) {
    const auto empty = AddPlacement::onMainTrack(0, {}, {});
    EXPECT_EQ(empty.index, 0);
    EXPECT_DOUBLE_EQ(empty.start.seconds(), 0);
    const auto second = AddPlacement::onMainTrack(1, sec(0), sec(10));
    EXPECT_EQ(second.index, 1);
    EXPECT_DOUBLE_EQ(second.start.seconds(), 10);
}

TEST(AddPlacementTest, GapRules) {
    struct Case {
        const char* what;
        ZQTrackType type;
        QList<media::TimeRange> clips;
        double threshold;
        qsizetype index;
        double start;
    };
    // A gap counts when it is strictly longer than the threshold, and the first such gap wins. In
    // the last row the gaps are 2 s and 16 s, so a threshold of 4 skips the first and gives index
    // 2, starting at 4 s. With no fitting gap the clip goes behind the last one; there text alone
    // gets 0.01 s of distance, as the filter row ends flat at 14.
    const Case cases[] = {
        {"pip picture into a 7 s gap", ZQTrackTypePictureInPicture, {span(0, 5), span(12, 20)}, 4, 1, 5},
        {"pip 10 s video after the last clip", ZQTrackTypePictureInPicture, {span(0, 5), span(12, 20)}, 10, 2, 20},
        {"a gap of exactly 4 s is too small", ZQTrackTypePictureInPicture, {span(0, 5), span(9, 20)}, 4, 2, 20},
        {"6 s audio", ZQTrackTypeAudio, {span(0, 10), span(15, 30)}, 6, 2, 30},
        {"4.5 s audio", ZQTrackTypeAudio, {span(0, 10), span(15, 30)}, 4.5, 1, 10},
        {"text 0.01 s after the end", ZQTrackTypeText, {span(0, 8)}, 4, 1, 8.01},
        {"text on an empty track at 0", ZQTrackTypeText, {}, 4, 0, 0},
        {"the space before the first clip is never used", ZQTrackTypeFilter, {span(10, 14)}, 4, 1, 14},
        {"overlay into the first fitting gap",
         ZQTrackTypeOverlay,
         {span(0, 1), span(3, 4), span(20, 24)},
         4,
         2,
         4},
    };
    for (const Case& c : cases) {
        const auto place = AddPlacement::byGap(c.type, c.clips, c.threshold);
        EXPECT_EQ(place.index, c.index) << c.what;
        // The tolerance is one tick of the 600 timescale. The timescale itself is checked
        // separately, since a comparison in seconds would not notice a different one.
        EXPECT_NEAR(place.start.seconds(), c.start, 1.0 / 600) << c.what;
        EXPECT_EQ(place.start.timescale, 600) << c.what;
    }
}

// The flag says whether the file is a picture and the last value is the clip's own length.
// Picture-in-picture videos and sounds need a gap longer than themselves; pictures and the
// template types use a fixed 4 s, even when 100 is passed.
TEST(AddPlacementTest, Thresholds) {
    EXPECT_DOUBLE_EQ(AddPlacement::gapThreshold(ZQTrackTypePictureInPicture, true, 9), 4);
    EXPECT_DOUBLE_EQ(AddPlacement::gapThreshold(ZQTrackTypePictureInPicture, false, 9), 9);
    EXPECT_DOUBLE_EQ(AddPlacement::gapThreshold(ZQTrackTypeAudio, false, 6), 6);
    for (ZQTrackType type : {ZQTrackTypeText, ZQTrackTypeFilter, ZQTrackTypeOverlay})
        EXPECT_DOUBLE_EQ(AddPlacement::gapThreshold(type, false, 100), 4);
}
