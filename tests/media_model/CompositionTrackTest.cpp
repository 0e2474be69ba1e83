/*
 * Checks the edits of a composition track (insert, insert empty, remove, scale) and the lookup of
 * a segment by track time. The fixture opens a clip and gives each test a fresh composition with
 * one video track. An edit returns an empty optional on success and an error when refused, and the
 * tests then compare the track's segments with tables written in seconds. Beside those tables,
 * expectConsistent checks that the segments run from zero without gaps or overlaps, so gaps in the
 * content have to appear as empty segments.
 */
#include "ModelTestSupport.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using media::Composition;
using media::CompositionTrack;
using media::CompositionTrackSegment;
using media::MediaType;
using media::Time;
using media::TimeRange;

namespace {

using modeltest::S;
using modeltest::R;

// What a segment should be; a negative source start marks an empty segment.
struct Expected {
    // The speed is the source duration over the target duration: 2 s of source in 1 s of target
    // plays at double speed. The source duration is not read for an empty segment.
    double targetStart, targetDuration, sourceStart, sourceDuration;
};

// Builds the text shown when a check fails, one line per segment, such as "[1 +0.5] empty" for an
// empty half second at 1 s.
std::string describe(const std::vector<CompositionTrackSegment>& segments) {
    std::ostringstream os;
    for (const auto& s : segments) {
        os << "[" << s.target.start.seconds() << " +" << s.target.duration.seconds() << "]";
        if (s.isEmpty())
            os << " empty\n";
        else
            os << " <- [" << s.source.start.seconds() << " +" << s.source.duration.seconds() << "]\n";
    }
    return os.str();
}

// The invariants every edit must keep, checked independently of the track's own check.
void expectConsistent(const CompositionTrack& track) {
    // Walks the segments carrying the end of the previous one, which must equal the next start
    // exactly. No tolerance is given, so even a tiny gap from rounding fails. A track without
    // segments must end at zero.
    Time expectedStart = Time::zero();
    for (const auto& s : track.segments()) {
        EXPECT_EQ(s.target.start, expectedStart) << describe(track.segments());
        EXPECT_GT(s.target.duration, Time::zero()) << describe(track.segments());
        if (!s.isEmpty()) {
            EXPECT_TRUE(s.source.isValid());
            EXPECT_GT(s.source.duration, Time::zero());
            EXPECT_GE(s.source.start, Time::zero());
        }
        expectedStart = s.target.end();
    }
    EXPECT_EQ(track.end(), expectedStart);
    EXPECT_EQ(track.timeRange(), TimeRange::make(Time::zero(), expectedStart));
}

void expectSegments(const CompositionTrack& track, const std::vector<Expected>& expected) {
    const auto& segments = track.segments();
    // A wrong count leaves this helper at once, since the loop indexes both lists by the same
    // number. The calling test carries on.
    ASSERT_EQ(segments.size(), expected.size()) << describe(segments);
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& s = segments[i];
        const Expected& e = expected[i];
        // Times are compared within a nanosecond because the tables hold doubles, and values such
        // as 1.0 / 3 are not exact in them.
        EXPECT_NEAR(s.target.start.seconds(), e.targetStart, 1e-9) << "segment " << i << "\n"
                                                                   << describe(segments);
        EXPECT_NEAR(s.target.duration.seconds(), e.targetDuration, 1e-9) << "segment " << i << "\n"
                                                                         << describe(segments);
        EXPECT_EQ(s.isEmpty(), e.sourceStart < 0) << "segment " << i << "\n" << describe(segments);
        // Source times are compared when both sides have one; a mismatch in emptiness was already
        // reported above.
        if (!s.isEmpty() && e.sourceStart >= 0) {
            EXPECT_NEAR(s.source.start.seconds(), e.sourceStart, 1e-9) << "segment " << i << "\n"
                                                                       << describe(segments);
            EXPECT_NEAR(s.source.duration.seconds(), e.sourceDuration, 1e-9) << "segment " << i << "\n"
                                                                             << describe(segments);
        }
    }
}

class CompositionTrackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        asset = media::Asset::forUrl(testsupport::fixture("clip_av.mp4"));
        // A fatal failure in SetUp keeps the test body from running, so an unreadable clip is
        // reported here with its reason and not as a string of failed edits.
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        // The IDs are read from the clip, so the tests do not depend on how the file numbers its
        // tracks. If there were no such track, value(0) would give a default one instead of
        // failing.
        videoID = asset->tracksWithMediaType(MediaType::Video).value(0).trackID();
        audioID = asset->tracksWithMediaType(MediaType::Audio).value(0).trackID();
        composition = Composition::create();
        video = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    }

    std::shared_ptr<const media::Asset> asset;
    int videoID = 0, audioID = 0;
    std::shared_ptr<Composition> composition;
    std::shared_ptr<CompositionTrack> video;
};

}  // namespace

TEST_F(CompositionTrackTest, EditSequenceKeepsTheTrackConsistentAfterEveryStep) {
    // `segments` lists the whole track as it should stand after the edit, not just what the edit
    // changed.
    struct Step {
        const char* what;
        std::function<std::optional<core::Error>(CompositionTrack&)> edit;
        std::vector<Expected> segments;
    };
    // Builds an insert to be run later. The range and time are captured by value because these
    // parameters are gone by the time the step runs.
    auto insert = [this](TimeRange source, Time at) {
        return [=, this](CompositionTrack& t) { return t.insertTimeRange(source, asset, videoID, at); };
    };
    const double E = -1;  // empty segment
    // The steps share one track, so each starts from the result of the one before, and changing a
    // step means recomputing the tables after it. In the third step, inserting 2 s at 2 s splits
    // the first clip into source 0 to 2 and 2 to 4; the second half moves to 4 s and the next clip
    // from 4 to 6 s. Removing inside a stretched segment follows its speed: 1 s of source lasts
    // 1.5 s there, so cutting 0.5 s of track skips 1/3 s of source.
    const std::vector<Step> steps = {
        {"first clip", insert(R(0, 4), S(0)), {{0, 4, 0, 4}}},
        {"append at the end", insert(R(10, 3), S(4)), {{0, 4, 0, 4}, {4, 3, 10, 3}}},
        {"insert splits a segment and pushes later ones",
         insert(R(20, 2), S(2)),
         {{0, 2, 0, 2}, {2, 2, 20, 2}, {4, 2, 2, 2}, {6, 3, 10, 3}}},
        {"insert an empty range",
         [](CompositionTrack& t) { return t.insertEmptyTimeRange(R(1, 0.5)); },
         {{0, 1, 0, 1}, {1, 0.5, E, 0}, {1.5, 1, 1, 1}, {2.5, 2, 20, 2}, {4.5, 2, 2, 2}, {6.5, 3, 10, 3}}},
        {"remove across the empty range and part of a clip",
         [](CompositionTrack& t) { return t.removeTimeRange(R(1, 1.5)); },
         {{0, 1, 0, 1}, {1, 2, 20, 2}, {3, 2, 2, 2}, {5, 3, 10, 3}}},
        {"scale one segment to double speed",
         [](CompositionTrack& t) { return t.scaleTimeRange(R(1, 2), S(1)); },
         {{0, 1, 0, 1}, {1, 1, 20, 2}, {2, 2, 2, 2}, {4, 3, 10, 3}}},
        {"scale across two segments to half speed",
         [](CompositionTrack& t) { return t.scaleTimeRange(R(3, 2), S(3)); },
         {{0, 1, 0, 1}, {1, 1, 20, 2}, {2, 1, 2, 1}, {3, 1.5, 3, 1}, {4.5, 1.5, 10, 1}, {6, 2, 11, 2}}},
        {"insert past the end fills the gap",
         insert(R(0, 1), S(10)),
         {{0, 1, 0, 1},
          {1, 1, 20, 2},
          {2, 1, 2, 1},
          {3, 1.5, 3, 1},
          {4.5, 1.5, 10, 1},
          {6, 2, 11, 2},
          {8, 2, E, 0},
          {10, 1, 0, 1}}},
        {"remove past the end takes only what is there",
         [](CompositionTrack& t) { return t.removeTimeRange(R(7, 40)); },
         {{0, 1, 0, 1}, {1, 1, 20, 2}, {2, 1, 2, 1}, {3, 1.5, 3, 1}, {4.5, 1.5, 10, 1}, {6, 1, 11, 1}}},
        {"remove inside a half-speed segment keeps its speed",
         [](CompositionTrack& t) { return t.removeTimeRange(R(3.5, 0.5)); },
         {{0, 1, 0, 1},
          {1, 1, 20, 2},
          {2, 1, 2, 1},
          {3, 0.5, 3, 1.0 / 3},
          {3.5, 0.5, 3 + 2.0 / 3, 1.0 / 3},
          {4, 1.5, 10, 1},
          {5.5, 1, 11, 1}}},
        {"empty range at the start",
         [](CompositionTrack& t) { return t.insertEmptyTimeRange(R(0, 0.25)); },
         {{0, 0.25, E, 0},
          {0.25, 1, 0, 1},
          {1.25, 1, 20, 2},
          {2.25, 1, 2, 1},
          {3.25, 0.5, 3, 1.0 / 3},
          {3.75, 0.5, 3 + 2.0 / 3, 1.0 / 3},
          {4.25, 1.5, 10, 1},
          {5.75, 1, 11, 1}}},
        {"remove everything", [](CompositionTrack& t) { return t.removeTimeRange(R(0, 100)); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::optional<core::Error> error = step.edit(*video);
        // The message is evaluated only on failure, when the error is present, so dereferencing it
        // here is valid.
        EXPECT_FALSE(error) << error->toString().toStdString();
        expectConsistent(*video);
        // The track's own check must accept what the independent check above accepted.
        EXPECT_FALSE(CompositionTrack::checkSegments(video->segments()));
        expectSegments(*video, step.segments);
    }
}

TEST_F(CompositionTrackTest, MixedTimescalesStayExact) {
    ASSERT_FALSE(video->insertTimeRange(R(0, 4), asset, videoID, S(0)));
    // One second of source at 44100 inserted 1.001 s in.
    const TimeRange source = TimeRange::make(Time::make(22050, 44100), Time::make(44100, 44100));
    // The insert lands inside the 4 s segment at a time that 44100 does not divide into evenly. It
    // must split that segment into three in total, with the tail resuming at source 1.001 s
    // exactly and the end at 4 + 1 = 5 s.
    ASSERT_FALSE(video->insertTimeRange(source, asset, videoID, Time::make(1001, 1000)));
    expectConsistent(*video);
    ASSERT_EQ(video->segments().size(), 3u);
    EXPECT_EQ(video->segments()[0].target.end(), Time::make(1001, 1000));
    EXPECT_EQ(video->segments()[1].source, source);
    EXPECT_EQ(video->segments()[2].source.start, Time::make(1001, 1000));
    EXPECT_EQ(video->end(), Time::make(5, 1));
    // A third of a second at a 1000 timescale does not divide evenly; the boundaries still meet.
    ASSERT_FALSE(
        video->scaleTimeRange(TimeRange::make(Time::make(1, 1), Time::make(2, 1)), Time::make(1, 3)));
    expectConsistent(*video);
    // The 2 s from 1 to 3 s shrink to 1/3 s, so the end is 5 - 2 + 1/3 = 10/3 s.
    EXPECT_EQ(video->end(), Time::make(10, 3));
    // Scaling from 1 s cuts the first segment there, and that boundary must be an exact time, not
    // a rounded one.
    EXPECT_FALSE(video->segments()[0].target.end().hasBeenRounded());
}

TEST_F(CompositionTrackTest, RefusedEditsChangeNothing) {
    ASSERT_FALSE(video->insertTimeRange(R(0, 2), asset, videoID, S(0)));
    // Slowing the first second leaves two segments, [0, 2) from source 0 to 1 and [2, 3) from
    // source 1 to 2, so a refused edit has a split and a changed speed that it could disturb.
    ASSERT_FALSE(video->scaleTimeRange(R(0, 1), S(2)));
    // `auto` makes this a copy of the list, so it keeps the old state whatever the edits do to the
    // track.
    const auto before = video->segments();
    struct Case {
        const char* what;
        std::function<std::optional<core::Error>()> edit;
    };
    // A range that starts before zero is refused as a whole, not trimmed: removing 2 s from -1 s
    // must leave the first second in place. This differs from a range that runs past the end,
    // which a removal accepts and cuts short.
    const Case cases[] = {
        {"no asset", [&] { return video->insertTimeRange(R(0, 1), nullptr, videoID, S(0)); }},
        {"audio into a video track", [&] { return video->insertTimeRange(R(0, 1), asset, audioID, S(0)); }},
        {"no such source track", [&] { return video->insertTimeRange(R(0, 1), asset, 99, S(0)); }},
        {"empty source range", [&] { return video->insertTimeRange(R(0, 0), asset, videoID, S(0)); }},
        {"invalid source range",
         [&] { return video->insertTimeRange(TimeRange::invalid(), asset, videoID, S(0)); }},
        {"infinite source range",
         [&] {
             return video->insertTimeRange(TimeRange::make(S(0), Time::positiveInfinity()), asset, videoID,
                                           S(0));
         }},
        {"negative insertion time", [&] { return video->insertTimeRange(R(0, 1), asset, videoID, S(-1)); }},
        {"invalid insertion time",
         [&] { return video->insertTimeRange(R(0, 1), asset, videoID, Time::invalid()); }},
        {"empty range of no length", [&] { return video->insertEmptyTimeRange(R(1, 0)); }},
        {"empty range at a negative time", [&] { return video->insertEmptyTimeRange(R(-1, 1)); }},
        {"remove an invalid range", [&] { return video->removeTimeRange(TimeRange::invalid()); }},
        {"remove from a negative time", [&] { return video->removeTimeRange(R(-1, 2)); }},
        {"scale to zero", [&] { return video->scaleTimeRange(R(0, 1), S(0)); }},
        {"scale to indefinite", [&] { return video->scaleTimeRange(R(0, 1), Time::indefinite()); }},
        {"scale an empty range", [&] { return video->scaleTimeRange(R(1, 0), S(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<core::Error> error = c.edit();
        // An accepted edit stops the test here: there would be no error to read below, and later
        // cases would start from a changed track.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, media::compositionErrorDomain());
        EXPECT_FALSE(error->message.isEmpty());
        // The sizes must match before the segments are compared by index.
        ASSERT_EQ(video->segments().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(video->segments()[i].target, before[i].target);
            EXPECT_EQ(video->segments()[i].source, before[i].source);
        }
    }
}

TEST_F(CompositionTrackTest, EditsThatTouchNothingSucceedWithoutChange) {
    // Unlike refused edits, these return no error. A removal of zero length is allowed, while an
    // insert or a scale of zero length is refused.
    ASSERT_FALSE(video->insertTimeRange(R(0, 2), asset, videoID, S(0)));
    EXPECT_FALSE(video->removeTimeRange(R(5, 1)));       // past the end
    EXPECT_FALSE(video->removeTimeRange(R(1, 0)));       // empty
    EXPECT_FALSE(video->scaleTimeRange(R(3, 1), S(2)));  // past the end
    expectSegments(*video, {{0, 2, 0, 2}});
}

TEST_F(CompositionTrackTest, SegmentForTrackTime) {
    ASSERT_FALSE(video->insertTimeRange(R(0, 2), asset, videoID, S(0)));
    // The empty second separates two clips, so the track reads clip, empty, clip, at indexes 0, 1
    // and 2.
    ASSERT_FALSE(video->insertEmptyTimeRange(R(2, 1)));
    ASSERT_FALSE(video->insertTimeRange(R(10, 2), asset, videoID, S(3)));
    ASSERT_FALSE(video->scaleTimeRange(R(3, 2), S(1)));  // [3, 4) plays source 10..12 at double speed
    // An index of -1 means that no segment covers the time. An empty segment still has an index
    // and lacks just the source time.
    struct Case {
        Time time;
        int index;
        double sourceTime;  // < 0: none
    };
    // A segment includes its start but not its end, so 2 s belongs to the empty segment, 3 s to
    // the second clip and 4 s, the track's end, to none. At 3.999 s the double speed gives source
    // 10 + 0.999 * 2 = 11.998 s.
    const Case cases[] = {
        {S(0), 0, 0},
        {Time::make(1, 44100), 0, 1.0 / 44100},
        {Time::make(1999, 1000), 0, 1.999},
        {S(2), 1, -1},
        {S(2.5), 1, -1},
        {S(3), 2, 10},
        {S(3.5), 2, 11},
        {Time::make(3999, 1000), 2, 11.998},
        {S(4), -1, -1},
        {S(-0.001), -1, -1},
        {Time::invalid(), -1, -1},
        {Time::positiveInfinity(), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString());
        EXPECT_EQ(video->segmentIndexForTrackTime(c.time), c.index);
        const auto segment = video->segmentForTrackTime(c.time);
        // Both lookups must agree on whether there is a segment; where there is none, nothing is
        // left to compare.
        ASSERT_EQ(segment.has_value(), c.index >= 0);
        if (!segment) continue;
        EXPECT_EQ(segment->isEmpty(), c.sourceTime < 0);
        if (c.sourceTime >= 0) {
            EXPECT_NEAR(segment->sourceTimeForTargetTime(c.time).seconds(), c.sourceTime, 1e-9);
        }
    }
}

TEST_F(CompositionTrackTest, InsertFromAnAssetTrackUsesThePooledAsset) {
    auto audio = composition->addMutableTrackWithMediaType(MediaType::Audio, 2);
    const media::AssetTrack track = asset->tracksWithMediaType(MediaType::Audio).value(0);
    // The track is still empty, so inserting at 0.5 s first fills the half second before it with
    // an empty segment, and the clip becomes the second one.
    ASSERT_FALSE(audio->insertTimeRange(R(0, 1), track, S(0.5)));
    ASSERT_EQ(audio->segments().size(), 2u);
    EXPECT_TRUE(audio->segments()[0].isEmpty());
    // Only an asset track was passed in, yet the segment must hold the very asset object the
    // fixture opened, not another one for the same file.
    EXPECT_EQ(audio->segments()[1].asset, asset);
    EXPECT_EQ(audio->segments()[1].sourceTrackID, audioID);
    // A video track of the asset does not go into an audio track.
    EXPECT_TRUE(audio->insertTimeRange(R(0, 1), asset->tracksWithMediaType(MediaType::Video).value(0), S(0)));
}
