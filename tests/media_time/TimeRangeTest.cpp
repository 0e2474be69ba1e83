/*
 * Pins down the arithmetic of half-open time ranges: validity, end points, containment,
 * intersection and union, equality, clamping and mapping from one range to another. Most tests run
 * a table of cases that mixes timescales such as 600, 1000 and 44100, so a result that is only
 * nearly right fails. Invalid and empty ranges are checked beside the ordinary ones, because their
 * results differ: invalid input spreads, while an empty range is still valid.
 */
#include "TimeTestSupport.h"
#include "platform/media/TimeRange.h"

#include <gtest/gtest.h>

using media::Time;
using media::TimeRange;

namespace {

using timetest::T;
// Start and duration share one timescale here; mixed timescales go through TimeRange::make. The
// second argument is a duration, not an end: R(600, 300, 600) runs from 1 s to 1.5 s.
TimeRange R(int64_t start, int64_t duration, int32_t ts) {
    return TimeRange::make(T(start, ts), T(duration, ts));
}

}  // namespace

TEST(TimeRange, ValidityAndEmptiness) {
    EXPECT_FALSE(TimeRange().isValid());
    EXPECT_FALSE(TimeRange::invalid().isValid());
    EXPECT_TRUE(TimeRange::zero().isValid());
    EXPECT_TRUE(TimeRange::zero().isEmpty());
    EXPECT_TRUE(R(600, 0, 600).isEmpty());
    EXPECT_FALSE(R(600, 1, 600).isEmpty());
    // A range needs a duration that is not negative and a valid start; negative infinity counts as
    // a negative duration.
    EXPECT_FALSE(R(0, -1, 600).isValid());
    EXPECT_FALSE(TimeRange::make(T(0, 600), Time::invalid()).isValid());
    EXPECT_FALSE(TimeRange::make(Time::invalid(), T(1, 600)).isValid());
    EXPECT_FALSE(TimeRange::make(T(0, 600), Time::negativeInfinity()).isValid());
    // An infinite duration is allowed and makes the range open-ended, so even the largest finite
    // time lies inside it.
    const TimeRange open = TimeRange::make(T(0, 600), Time::positiveInfinity());
    EXPECT_TRUE(open.isValid());
    EXPECT_TRUE(open.end().isPositiveInfinity());
    EXPECT_TRUE(open.containsTime(T(INT64_MAX, 1)));
    EXPECT_TRUE(TimeRange::make(T(0, 600), Time::indefinite()).isIndefinite());
}

TEST(TimeRange, EndAndFromTimeToTimeAtMixedTimescales) {
    struct Case {
        TimeRange r;
        Time end;
    };
    // The mixed cases need a common timescale: 1/600 + 1/1000 is 5/3000 + 3/3000 = 8/3000, and 1 s
    // plus one sample is 44101/44100, the same instant as 441010/441000.
    const Case cases[] = {
        {R(600, 300, 600), T(900, 600)},
        {R(1000, 1, 1000), T(1001, 1000)},
        {R(44100, 22050, 44100), T(66150, 44100)},
        {TimeRange::make(T(1, 600), T(1, 1000)), T(8, 3000)},
        {TimeRange::make(T(1000, 1000), T(1, 44100)), T(441010, 441000)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.end(), c.end) << c.r;
        EXPECT_EQ(TimeRange::fromTimeToTime(c.r.start, c.end), c.r) << c.r;
    }
    // An end that is invalid or lies before the start gives an invalid range, not one with a
    // negative duration.
    EXPECT_FALSE(TimeRange::fromTimeToTime(T(5, 1), Time::invalid()).isValid());
    EXPECT_FALSE(TimeRange::fromTimeToTime(T(5, 1), T(4, 1)).isValid());
    EXPECT_FALSE(TimeRange::invalid().end().isValid());
}

TEST(TimeRange, ContainsTimeIncludesStartExcludesEnd) {
    const TimeRange r = R(600, 600, 600);  // [1 s, 2 s)
    struct Case {
        Time t;
        bool inside;
    };
    // The same instants recur at several timescales to show that the bounds are compared exactly:
    // 88199/44100 is one sample before 2 s and inside, 88200/44100 is 2 s itself and outside.
    const Case cases[] = {
        {T(600, 600), true},
        {T(1000, 1000), true},
        {T(44100, 44100), true},
        {T(1199, 600), true},
        {T(1999, 1000), true},
        {T(1200, 600), false},
        {T(2000, 1000), false},
        {T(88199, 44100), true},
        {T(88200, 44100), false},
        {T(599, 600), false},
        {T(44099, 44100), false},
        {Time::invalid(), false},
        {Time::positiveInfinity(), false},
        {Time::indefinite(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsTime(c.t), c.inside) << c.t;
    EXPECT_FALSE(R(600, 0, 600).containsTime(T(600, 600)));  // an empty range holds no time
    EXPECT_FALSE(TimeRange::invalid().containsTime(T(0, 1)));
}

TEST(TimeRange, ContainsRange) {
    const TimeRange r = R(1000, 2000, 1000);  // [1 s, 3 s)
    struct Case {
        TimeRange other;
        bool inside;
    };
    // An empty range at 3 s counts as contained although containsTime would refuse 3 s, since a
    // range is judged by its two ends and not by the times it holds.
    const Case cases[] = {
        {r, true},
        {R(600, 1200, 600), true},       // [1, 3) at 600
        {R(44100, 44100, 44100), true},  // [1, 2)
        {R(599, 601, 600), false},       // starts before
        {R(600, 1201, 600), false},      // ends after
        {R(1800, 0, 600), true},         // empty at the end
        {TimeRange::invalid(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsRange(c.other), c.inside) << c.other;
}

TEST(TimeRange, IntersectionAndUnion) {
    struct Case {
        TimeRange a, b;
        TimeRange intersection, unionRange;
    };
    const Case cases[] = {
        {R(0, 600, 600), R(300, 600, 600), R(300, 300, 600), R(0, 900, 600)},
        {R(0, 1000, 1000), R(300, 600, 600), R(300, 300, 600), R(0, 900, 600)},
        {R(0, 44100, 44100), R(500, 1000, 1000), R(500, 500, 1000), R(0, 1500, 1000)},
        {R(0, 600, 600), R(600, 600, 600), R(600, 0, 600), R(0, 1200, 600)},       // touching
        {R(0, 600, 600), R(1200, 600, 600), TimeRange::zero(), R(0, 1800, 600)},   // apart: gap included
        {R(0, 6000, 600), R(1200, 600, 600), R(1200, 600, 600), R(0, 6000, 600)},  // nested
    };
    // Both operations must give the same answer with the operands swapped. Ranges that touch
    // intersect in an empty range at the meeting point, while ranges that lie apart give the zero
    // range.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.intersection) << c.a << " & " << c.b;
        EXPECT_EQ(c.b.intersection(c.a), c.intersection) << c.b << " & " << c.a;
        EXPECT_EQ(c.a.unionWith(c.b), c.unionRange) << c.a << " | " << c.b;
        EXPECT_EQ(c.b.unionWith(c.a), c.unionRange) << c.b << " | " << c.a;
    }
    // An invalid operand makes the result invalid on either side; it is not treated as an empty
    // range.
    EXPECT_FALSE(R(0, 600, 600).intersection(TimeRange::invalid()).isValid());
    EXPECT_FALSE(TimeRange::invalid().unionWith(R(0, 600, 600)).isValid());
}

TEST(TimeRange, EqualityComparesInstantsNotRepresentations) {
    EXPECT_EQ(R(300, 600, 600), R(500, 1000, 1000));
    EXPECT_FALSE(R(300, 600, 600) == R(300, 601, 600));
    EXPECT_FALSE(R(300, 600, 600) == R(301, 600, 600));
}

TEST(TimeRange, ClampAndMapBetweenRanges) {
    // Clamping into [1 s, 2 s) returns the end itself for later times, so 5 s becomes 2 s, a time
    // the range does not contain. An empty range has nothing to clamp to and gives an invalid
    // time.
    const TimeRange r = R(600, 600, 600);
    EXPECT_EQ(r.clampTime(T(0, 1)), T(1, 1));
    EXPECT_EQ(r.clampTime(T(3, 2)), T(3, 2));
    EXPECT_EQ(r.clampTime(T(5, 1)), T(2, 1));
    EXPECT_FALSE(R(600, 0, 600).clampTime(T(1, 1)).isValid());

    // A 10 s source played at speed 2 over 5 s starting at 20 s.
    const TimeRange source = R(6000, 6000, 600);
    // Halving the offset from the source start and adding 20 s gives the mapped time: 11 s is 1 s
    // in, so it lands on 20.5 s, or 41/2.
    const TimeRange target = R(12000, 3000, 600);
    struct Case {
        Time t, mapped;
    };
    const Case cases[] = {
        {T(6000, 600), T(12000, 600)},
        {T(12000, 600), T(15000, 600)},
        {T(9000, 600), T(13500, 600)},
        {T(11, 1), T(41, 2)},
        {T(441000, 44100), T(20, 1)},
        {T(441001, 44100), T(1764001, 88200)},  // half a sample stays exact
        {T(441002, 44100), T(882001, 44100)},
    };
    // The way back is compared in seconds as doubles, so the mapping has to undo itself without
    // any drift.
    for (const Case& c : cases) {
        EXPECT_EQ(TimeRange::mapTimeFromRangeToRange(c.t, source, target), c.mapped) << c.t;
        EXPECT_EQ(TimeRange::mapTimeFromRangeToRange(c.mapped, target, source).seconds(), c.t.seconds())
            << c.mapped;
    }
    // A duration is scaled by the ratio of the lengths alone, with no start offset: 1 s of source
    // fills 0.5 s of target.
    EXPECT_EQ(TimeRange::mapDurationFromRangeToRange(T(1, 1), source, target), T(1, 2));
    EXPECT_EQ(TimeRange::mapDurationFromRangeToRange(T(1, 1), target, source), T(2, 1));
    // A source of zero length has no ratio to map by, so the result is invalid.
    EXPECT_FALSE(TimeRange::mapTimeFromRangeToRange(T(1, 1), R(0, 0, 600), target).isValid());
}
