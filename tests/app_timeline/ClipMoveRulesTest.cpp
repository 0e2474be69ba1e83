// Clip moves without widgets: snapping, edge trims, the main track's reorder swap, the re-pack of a track
// type with its mute rule, and a video clip's strip layout and edge trims.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ClipMoveRules.h"
#include "app/timeline/ClipSnapRules.h"
#include "app/timeline/TrackRepack.h"
#include "app/timeline/VideoClipTrim.h"
#include "app/timeline/VideoStripLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace timelinetest;

namespace {

// A filter box from `from` to `to` seconds: any item with a start and a range serves the rules.
ZQTrackModel::ItemPtr filterBox(double from, double to) {
    auto item = ZQAVFilterItem::create(QStringLiteral("f"), 1, sec(from));
    item->setTimeRange(media::TimeRange::make(sec(0), sec(to - from)));
    return item;
}

std::shared_ptr<ZQTrackModel> track(uint32_t type, QList<ZQTrackModel::ItemPtr> items, bool mute = false) {
    auto t = ZQTrackModel::create(type, 0);
    t->setTrackItems(items);
    t->setMute(mute);
    return t;
}

}  // namespace

// --- snapping -----------------------------------------------------------------------------------------

TEST(ClipSnapRulesTest, PositionsAreEveryOtherItemsEdgesOnceFromTheLastTrackUp) {
    const auto dragged = filterBox(20, 22);
    const ClipSnapRules::TrackList tracks{track(ZQTrackTypeVideo, {filterBox(0, 5)}),
                                          track(ZQTrackTypeText, {filterBox(1, 5), dragged}),
                                          track(ZQTrackTypeFilter, {filterBox(8, 10)})};
    // At timeScale 1 one second is 12 points; 5 s (60) ends two items and appears once.
    EXPECT_EQ(ClipSnapRules::snapPositions(tracks, dragged.get(), 1.0), (QList<double>{96, 120, 12, 60, 0}));
    EXPECT_TRUE(ClipSnapRules::snapPositions({}, nullptr, 1.0).isEmpty());
}

TEST(ClipSnapRulesTest, ReachIsBelowTenWholePoints) {
    const QList<double> positions{0, 60};  // another clip ends at 5 s, timeScale 1
    struct Case {
        const char* name;
        double left;
        bool snaps;
        int64_t startUnits;
    };
    const Case cases[] = {
        {"9 points right of the end", 69, true, 3001},  // the end + 1/600 s
        {"9.9 points (cut to 9)", 69.9, true, 3001},
        {"10 points", 70, false, 0},
        {"9 points left of the end", 51, true, 3001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto choice = ClipSnapRules::choose(positions, c.left, c.left + 100);
        EXPECT_EQ(choice.position, 60);
        EXPECT_EQ(ClipSnapRules::guideShown(choice, ClipSnapRules::DragKind::Move), c.snaps);
        const auto snap = ClipSnapRules::snapMove(choice, 100, 1.0);
        ASSERT_EQ(snap.has_value(), c.snaps);
        if (snap) {
            EXPECT_EQ(snap->x, 60);
            EXPECT_EQ(snap->startUnits, c.startUnits);
        }
    }
}

TEST(ClipSnapRulesTest, RightEdgeSnapEndsOnThePositionAndCutsTheStart) {
    // timeScale 0.7: the view ends at 60, so x = 60 − 25.3 = 34.7 → 34.7 ÷ 12 × 0.7 × 600 = 1214.5 → 1214.
    const auto choice = ClipSnapRules::choose({60}, 34.7 - 3, 60 - 3);
    EXPECT_FALSE(choice.leftInReach);
    EXPECT_TRUE(choice.rightInReach);
    const auto snap = ClipSnapRules::snapMove(choice, 25.3, 0.7);
    ASSERT_TRUE(snap);
    EXPECT_DOUBLE_EQ(snap->x, 60 - 25.3);
    EXPECT_EQ(snap->startUnits, 1214);
}

TEST(ClipSnapRulesTest, WithNothingElseTheStartIsOnOfferAndEarlierEqualsWin) {
    auto choice = ClipSnapRules::choose({}, 8, 50);
    EXPECT_EQ(choice.position, 0);
    ASSERT_TRUE(ClipSnapRules::snapMove(choice, 42, 1.0));
    EXPECT_EQ(ClipSnapRules::snapMove(choice, 42, 1.0)->startUnits, 1);
    // 100 and 120 are both 5 points from an edge of [105, 115]: the earlier stays.
    choice = ClipSnapRules::choose({120, 100}, 105, 115);
    EXPECT_EQ(choice.position, 120);
}

TEST(ClipSnapRulesTest, TrimsShowTheGuideOnlyForTheirOwnEdge) {
    const auto nearRight = ClipSnapRules::choose({204}, 100, 200);
    EXPECT_FALSE(ClipSnapRules::guideShown(nearRight, ClipSnapRules::DragKind::LeftEdge));
    EXPECT_TRUE(ClipSnapRules::guideShown(nearRight, ClipSnapRules::DragKind::RightEdge));
    EXPECT_FALSE(ClipSnapRules::snapLeftTrim(nearRight, 100, 100, 12));
    const auto right = ClipSnapRules::snapRightTrim(nearRight, 100, 12);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->width, 104);
}

TEST(ClipSnapRulesTest, ASnapNeverLeavesAClipShorterThanOneSecond) {
    // timeScale 6: one second is 2 points while the reach is 10.
    const double m = ClipSnapRules::minimumWidth(6.0);
    EXPECT_DOUBLE_EQ(m, 2);
    // A clip [100, 103] whose left edge snaps to 102.5 would keep 0.5 points; to 104, a negative length.
    for (double position : {102.5, 104.0, 103.0}) {
        SCOPED_TRACE(position);
        const auto choice = ClipSnapRules::choose({position}, 100, 103);
        EXPECT_FALSE(ClipSnapRules::snapLeftTrim(choice, 100, 3, m));
    }
    // A right trim whose left edge is within reach does nothing: a clip that narrow never reaches the
    // minimum through its right edge.
    EXPECT_FALSE(ClipSnapRules::snapRightTrim(ClipSnapRules::choose({101}, 100, 103), 100, m));
    const auto kept = ClipSnapRules::snapRightTrim(ClipSnapRules::choose({112}, 100, 104), 100, m);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 12);
}

// --- trims ---------------------------------------------------------------------------------------------

TEST(ClipMoveRulesTest, ABoxLeftTrimFromTwoToThreeSeconds) {
    // timeScale 1: the box spans 2 s to 6 s (x 24, width 48); the mouse travels 12 points right.
    const auto edge = ClipMoveRules::otherLeftTrim(24, 48, 12, ClipSnapRules::minimumWidth(1));
    EXPECT_EQ(ClipSnapRules::unitsForPoints(edge.x, 1), 1800);      // start 3 s
    EXPECT_EQ(ClipSnapRules::unitsForPoints(edge.width, 1), 1800);  // range {0, 3 s}
}

TEST(ClipMoveRulesTest, TrimsStopAtTheStartAndAtOneSecond) {
    const double m = 12;  // one second at timeScale 1
    struct Case {
        const char* name;
        double d;
        double x, width;
    };
    const Case left[] = {
        {"outward within the start", -20, 4, 68},
        {"before the timeline's start", -50, 0, 72},
        {"shorter than a second", 45, 60, 12},
        {"past the right edge", 200, 60, 12},
    };
    for (const Case& c : left) {
        SCOPED_TRACE(c.name);
        const auto edge = ClipMoveRules::otherLeftTrim(24, 48, c.d, m);
        EXPECT_DOUBLE_EQ(edge.x, c.x);
        EXPECT_DOUBLE_EQ(edge.width, c.width);
    }
    // The minimum applies after the start limit: a 5-point clip at x 2 trimmed far left keeps a second.
    const auto tiny = ClipMoveRules::otherLeftTrim(2, 5, -50, m);
    EXPECT_DOUBLE_EQ(tiny.width, 12);
    EXPECT_DOUBLE_EQ(tiny.x, -5);
    EXPECT_DOUBLE_EQ(ClipMoveRules::otherRightTrimWidth(48, -100, m), 12);
    EXPECT_DOUBLE_EQ(ClipMoveRules::otherRightTrimWidth(48, 10, m), 58);
    EXPECT_DOUBLE_EQ(ClipMoveRules::mainLeftTrimWidth(48, 40, m), 12);
    EXPECT_DOUBLE_EQ(ClipMoveRules::mainLeftTrimWidth(48, -10, m), 58);
    EXPECT_DOUBLE_EQ(ClipMoveRules::mainRightTrimWidth(48, -40, m), 12);
}

// --- reorder -------------------------------------------------------------------------------------------

TEST(ClipMoveRulesTest, ReorderSwapsPastHalfTheWidths) {
    const QList<double> widths{100, 60};
    struct Case {
        const char* name;
        int index;
        double offset;
        int neighbour;
        double consumed;
    };
    const Case cases[] = {
        {"81 right", 0, 81, 1, 80},          {"exactly 80", 0, 80, -1, 0},
        {"81 left", 1, -81, 0, -80},         {"first never left", 0, -500, -1, 0},
        {"last never right", 1, 500, -1, 0}, {"no offset", 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto swap = ClipMoveRules::reorderStep(widths, c.index, c.offset);
        EXPECT_EQ(swap.neighbour, c.neighbour);
        EXPECT_EQ(swap.consumed, c.consumed);
    }
}

TEST(ClipMoveRulesTest, TheSecondSwapIsMeasuredFromTheFirst) {
    QList<double> widths{100, 60, 40};
    int index = 0;
    double start = 0;
    const auto dragTo = [&](double mouse) {
        const auto swap = ClipMoveRules::reorderStep(widths, index, mouse - start);
        if (swap.neighbour >= 0) {
            widths.swapItemsAt(index, swap.neighbour);
            index = swap.neighbour;
            start += swap.consumed;
        }
    };
    dragTo(81);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(start, 80);
    dragTo(150);  // 70 beyond the swap: exactly half of 100 + 40
    EXPECT_EQ(index, 1);
    dragTo(151);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(widths, (QList<double>{60, 40, 100}));
}

// --- re-pack -------------------------------------------------------------------------------------------

TEST(TrackRepackTest, FirstFitByStart) {
    using Groups = std::vector<std::vector<int>>;
    EXPECT_EQ(TrackRepack::firstFit({{0, 4}, {4, 8}}), (Groups{{0, 1}}));                // touching
    EXPECT_EQ(TrackRepack::firstFit({{0, 5}, {4, 8}, {6, 10}}), (Groups{{0, 2}, {1}}));  // A C | B
    EXPECT_EQ(TrackRepack::firstFit({{0, 3}, {0, 2}, {0, 1}}), (Groups{{0}, {1}, {2}}));
    EXPECT_TRUE(TrackRepack::firstFit({}).empty());
}

class TrackRepackFixture : public TimelineFixture {};

TEST_F(TrackRepackFixture, TracksOfATypeBecomeOneBlockAtTheTopmost) {
    const auto a = filterBox(0, 5), b = filterBox(4, 8), c = filterBox(6, 10);
    const auto main = track(ZQTrackTypeVideo, {});
    const auto audio = track(ZQTrackTypeAudio, {});
    const auto pip = track(ZQTrackTypePictureInPicture, {});
    TrackRepack::TrackList tracks{main, track(ZQTrackTypeText, {c}), audio, track(ZQTrackTypeText, {b}),
                                  pip,  track(ZQTrackTypeText, {a})};
    const auto result = TrackRepack::repack(tracks, ZQTrackTypeText);
    EXPECT_EQ(result.index, 1);
    ASSERT_EQ(result.tracks.size(), 2);
    ASSERT_EQ(tracks.size(), 5);
    EXPECT_EQ(tracks[0], main);
    EXPECT_EQ(tracks[1]->trackItems(), (QList<ZQTrackModel::ItemPtr>{a, c}));
    EXPECT_EQ(tracks[2]->trackItems(), (QList<ZQTrackModel::ItemPtr>{b}));
    EXPECT_EQ(tracks[3], audio);
    EXPECT_EQ(tracks[4], pip);
}

TEST_F(TrackRepackFixture, EqualStartsKeepTheirCollectionOrder) {
    // The collection walks the tracks from the last: z (last track) before y before x.
    const auto x = filterBox(2, 3), y = filterBox(2, 3), z = filterBox(2, 3);
    TrackRepack::TrackList tracks{track(ZQTrackTypeText, {x}), track(ZQTrackTypeText, {y}),
                                  track(ZQTrackTypeText, {z})};
    TrackRepack::repack(tracks, ZQTrackTypeText);
    ASSERT_EQ(tracks.size(), 3);
    EXPECT_EQ(tracks[0]->trackItems().first(), z);
    EXPECT_EQ(tracks[1]->trackItems().first(), y);
    EXPECT_EQ(tracks[2]->trackItems().first(), x);
}

TEST_F(TrackRepackFixture, AnEmptyTypeKeepsOneEmptyTrack) {
    TrackRepack::TrackList tracks{track(ZQTrackTypeVideo, {}), track(ZQTrackTypeText, {}),
                                  track(ZQTrackTypeText, {})};
    const auto result = TrackRepack::repack(tracks, ZQTrackTypeText);
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(result.tracks.size(), 1);
    EXPECT_TRUE(tracks[1]->trackItems().isEmpty());
}

TEST_F(TrackRepackFixture, MuteFollowsTheFirstItemsOfMutedTracks) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> first, second;  // items of two audio tracks
        bool firstMuted, secondMuted;
        std::vector<bool> expected;  // per re-packed track
    };
    const Case cases[] = {
        {"a muted track's clips moved apart", {{0, 5}, {3, 8}}, {}, true, false, {true, true}},
        {"a muted track's clips moved together", {{0, 5}}, {{5, 8}}, true, true, {true}},
        {"an unmuted clip joins a muted first clip", {{0, 5}}, {{5, 9}}, true, false, {true}},
        {"unmuted stays unmuted", {{0, 5}, {3, 8}}, {{9, 10}}, false, false, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto itemsOf = [](const std::vector<std::pair<double, double>>& spans) {
            QList<ZQTrackModel::ItemPtr> items;
            for (const auto& [from, to] : spans) items.append(filterBox(from, to));
            return items;
        };
        const auto origin = track(ZQTrackTypeAudio, itemsOf(c.first), c.firstMuted);
        TrackRepack::TrackList tracks{track(ZQTrackTypeVideo, {}), origin,
                                      track(ZQTrackTypeAudio, itemsOf(c.second), c.secondMuted)};
        // A drag of the origin's last clip lifts it onto its own track first, when the origin holds two.
        if (origin->trackItems().size() > 1) {
            const auto lifted = TrackRepack::lift(tracks, origin, origin->trackItems().last());
            ASSERT_TRUE(lifted);
            EXPECT_EQ(lifted->Mute(), c.firstMuted);
            EXPECT_EQ(tracks.indexOf(lifted), 1);
        }
        const auto result = TrackRepack::repack(tracks, ZQTrackTypeAudio);
        std::vector<bool> mutes;
        for (const auto& t : result.tracks) mutes.push_back(t->Mute());
        EXPECT_EQ(mutes, c.expected);
    }
}

TEST_F(TrackRepackFixture, LiftRefusesAnItemNotOnTheTrack) {
    const auto origin = track(ZQTrackTypeText, {filterBox(0, 1)});
    TrackRepack::TrackList tracks{origin};
    EXPECT_FALSE(TrackRepack::lift(tracks, origin, filterBox(0, 1)));
    EXPECT_FALSE(TrackRepack::lift(tracks, track(ZQTrackTypeText, {}), origin->trackItems().first()));
    EXPECT_EQ(tracks.size(), 1);
}

// --- the video clip's strip ----------------------------------------------------------------------------

TEST(VideoStripLayoutTest, KindsGiveTheirTiles) {
    struct Case {
        VideoStripLayout::Kind kind;
        double width, height;
        bool waveform;
    };
    const Case cases[] = {{VideoStripLayout::Kind::WithSound, 112, 42, true},
                          {VideoStripLayout::Kind::Silent, 134.4, 63, false},
                          {VideoStripLayout::Kind::PictureInPicture, 112, 50.4, false}};
    for (const Case& c : cases) {
        VideoStripLayout::Input in;
        in.kind = c.kind;
        in.viewHeight = 62;
        in.visibleWidth = 1000;
        in.rangeDuration = 30;
        in.sourceDuration = 60;
        const auto layout = VideoStripLayout::layout(in);
        EXPECT_DOUBLE_EQ(layout.strip.height(), c.height);
        EXPECT_DOUBLE_EQ(layout.strip.width(), double(layout.showCount) * c.width);
        EXPECT_EQ(layout.imageMaxCount, int64_t(std::ceil(720 / c.width)));
        EXPECT_EQ(layout.showCount, int64_t(std::ceil(360 / c.width)));
        EXPECT_EQ(layout.waveformShown, c.waveform);
        EXPECT_EQ(layout.waveform, QRectF(0, 0, 720, 62));
    }
}

TEST(VideoStripLayoutTest, AClipStartingLeftOfTheViewStartsItsStripAtTheEdge) {
    VideoStripLayout::Input in;
    in.viewHeight = 62;
    in.visibleLeft = 64 + 120;  // 10 s into the timeline at timeScale 1
    in.visibleWidth = 300;
    in.startTime = 4;
    in.rangeStart = 2;
    in.rangeDuration = 20;
    in.sourceDuration = 40;
    const auto layout = VideoStripLayout::layout(in);
    EXPECT_DOUBLE_EQ(layout.offset, 72);
    EXPECT_DOUBLE_EQ(layout.showTimeStart, 8);
    EXPECT_EQ(layout.showCount, 2);  // min(ceil(300 / 112), ceil(168 / 112))
    EXPECT_DOUBLE_EQ(layout.waveform.x(), -24);
    // Wholly left of the window: no tiles.
    in.visibleLeft = 64 + 12 * 30;
    EXPECT_EQ(VideoStripLayout::layout(in).showCount, 0);
}

TEST(VideoStripLayoutTest, TileSourceTimesAtSpeed) {
    // A 24-second file; the clip's range starts 2 s (timeline time) in; timeScale 1, 112-point tiles.
    struct Case {
        double speed;
        int64_t imageMaxCount;
        double tile0, tile1;  // seconds into the file
    };
    const Case cases[] = {
        {0.5, 6, 1, 5},   // 48 s at speed: 576 points, 8 s a tile
        {1.0, 3, 2, 10},  // 288 points, 8 s a tile
        {2.0, 2, 4, 16},  // 12 s at speed: 144 points, 6 s a tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        VideoStripLayout::Input in;
        in.viewHeight = 62;
        in.visibleWidth = 2000;
        in.rangeStart = 2;
        in.rangeDuration = 24 / c.speed - 2;
        in.sourceDuration = 24;
        in.speed = c.speed;
        const auto layout = VideoStripLayout::layout(in);
        EXPECT_DOUBLE_EQ(layout.maxWidth, 24 / c.speed * 12);  // divided by the speed once
        EXPECT_EQ(layout.imageMaxCount, c.imageMaxCount);
        EXPECT_DOUBLE_EQ(VideoStripLayout::tileSourceTime(layout, in, 0), c.tile0);
        EXPECT_DOUBLE_EQ(VideoStripLayout::tileSourceTime(layout, in, 1), c.tile1);
    }
}

TEST(VideoStripLayoutTest, MissingMediaHasNoTilesAndNoWaveform) {
    for (double duration : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        VideoStripLayout::Input in;
        in.viewHeight = 62;
        in.visibleWidth = 1000;
        in.rangeDuration = 4;
        in.sourceDuration = duration;
        const auto layout = VideoStripLayout::layout(in);
        EXPECT_FALSE(layout.hasSource());
        EXPECT_EQ(layout.imageMaxCount, 0);
        EXPECT_EQ(layout.showCount, 0);
        EXPECT_FALSE(layout.waveformShown);
        EXPECT_EQ(VideoStripLayout::tileSourceTime(layout, in, 1), 0);
    }
}

// --- the video clip's edge trims -------------------------------------------------------------------------

TEST(VideoClipTrimTest, EdgesStopAtTheSourcesEnds) {
    // timeScale 1; a 20-second source; the clip uses 4 s to 10 s and sits at x 120 on the main row.
    const QRectF frame(120, 0, 72, 62);
    auto state = VideoClipTrim::make(frame, 48, 240, false);
    EXPECT_DOUBLE_EQ(state.maxRightWidth, 120);
    // Left edge pulled outward by 100 points: it stops at the source's start (120 + 48 points wide).
    ASSERT_TRUE(VideoClipTrim::movedLeftFrame(state, QRectF(20, 0, 172, 62)));
    EXPECT_EQ(state.frame, QRectF(120, 0, 120, 62));
    EXPECT_DOUBLE_EQ(state.waveX, 0);
    // Right edge pulled 500 points: it stops at the source's end.
    state = VideoClipTrim::make(frame, 48, 240, false);
    const auto write = VideoClipTrim::movedRightEnd(state, QRectF(120, 0, 572, 62), 20);
    ASSERT_TRUE(write);
    EXPECT_DOUBLE_EQ(state.frame.width(), 192);
    EXPECT_DOUBLE_EQ(state.maxRightWidth, 0);
    EXPECT_FALSE(write->startTimeUnits);
    EXPECT_EQ(write->rangeStartUnits, 2400);
    EXPECT_EQ(write->rangeDurationUnits, 9600);
    // A left trim inward by 24 points: the range starts 2 s later, the start time stays.
    state = VideoClipTrim::make(frame, 48, 240, false);
    const auto left = VideoClipTrim::movedLeftEnd(state, QRectF(120, 0, 48, 62), 1.0, 20);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->startTimeUnits, 6000);
    EXPECT_EQ(left->rangeStartUnits, 3600);
    EXPECT_EQ(left->rangeDurationUnits, 2400);
}

TEST(VideoClipTrimTest, APictureInPictureLeftEdgeStopsAtTheSourcesRowPosition) {
    // The source starts 48 points before the clip at x 120: at x 72 on the row.
    auto state = VideoClipTrim::make(QRectF(120, 0, 72, 48), 48, 240, true);
    ASSERT_TRUE(VideoClipTrim::movedLeftFrame(state, QRectF(40, 0, 152, 48)));
    EXPECT_EQ(state.frame, QRectF(72, 0, 120, 48));
    EXPECT_DOUBLE_EQ(state.waveX, 0);
}

TEST(VideoClipTrimTest, AClipWithoutSourceNeitherMovesNorWrites) {
    const QRectF frame(0, 0, 48, 62);
    auto state = VideoClipTrim::make(frame, 0, 0, false);
    EXPECT_FALSE(VideoClipTrim::movedLeftFrame(state, QRectF(0, 0, 20, 62)));
    EXPECT_FALSE(VideoClipTrim::movedFrame(state, QRectF(0, 0, 90, 62)));
    EXPECT_FALSE(VideoClipTrim::movedLeftEnd(state, QRectF(0, 0, 20, 62), 1.0, 0));
    EXPECT_FALSE(VideoClipTrim::movedRightEnd(state, QRectF(0, 0, 90, 62), 0));
    EXPECT_EQ(state.frame, frame);
}
