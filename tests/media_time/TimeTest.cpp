/*
 * Pins down rational time, a value over a timescale with flags for rounding and for the
 * non-numeric kinds. The tests go from construction through rescaling, addition, multiplication
 * and ordering to the printed form, mostly as tables of worked cases. Two themes run through them:
 * a result that loses precision must carry the rounded flag, and a result too large for an int64
 * must become coarser or infinite instead of wrapping. Equality compares instants, so tests that
 * care about the representation check value and timescale separately.
 */
#include "TimeTestSupport.h"
#include "platform/media/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using media::RoundingMethod;
using media::Time;

namespace {

using timetest::T;

// Same value and timescale, not merely the same instant.
void expectIdentical(const Time& actual, const Time& expected) {
    EXPECT_EQ(actual.value, expected.value) << actual << " vs " << expected;
    EXPECT_EQ(actual.timescale, expected.timescale) << actual << " vs " << expected;
    // The rounded flag is masked out on both sides, because expected values are written as
    // literals; callers check that flag themselves.
    EXPECT_EQ(actual.flags & ~Time::kHasBeenRounded, expected.flags & ~Time::kHasBeenRounded)
        << actual << " vs " << expected;
}

}  // namespace

TEST(Time, ConstantsAndPredicates) {
    EXPECT_FALSE(Time().isValid());
    EXPECT_FALSE(Time::invalid().isValid());
    EXPECT_TRUE(Time::zero().isNumeric());
    EXPECT_EQ(Time::zero().seconds(), 0.0);
    EXPECT_TRUE(Time::positiveInfinity().isPositiveInfinity());
    EXPECT_TRUE(Time::negativeInfinity().isNegativeInfinity());
    EXPECT_TRUE(Time::indefinite().isIndefinite());
    EXPECT_FALSE(Time::indefinite().isNumeric());
    // A timescale has to be positive; zero and negative ones give an invalid time.
    EXPECT_FALSE(Time::make(1, 0).isValid());
    EXPECT_FALSE(Time::make(1, -600).isValid());
    EXPECT_EQ(media::kDefaultTimescale, 600);
    // NaN is unequal to itself, so these need isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Time::invalid().seconds()));
    EXPECT_TRUE(std::isnan(Time::indefinite().seconds()));
    EXPECT_EQ(Time::positiveInfinity().seconds(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Time::negativeInfinity().seconds(), -std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(T(-300, 600).seconds(), -0.5);
    EXPECT_DOUBLE_EQ(T(22050, 44100).seconds(), 0.5);
}

TEST(Time, MakeWithSecondsRoundsToNearestHalfAwayFromZero) {
    struct Case {
        double seconds;
        int32_t timescale;
        int64_t value;
        bool rounded;
    };
    // Halves are built from exactly representable doubles (0.375 s at 4 is 1.5 units).
    const Case cases[] = {
        {1.0, 600, 600, false},        {0.5, 600, 300, false},         {1.0 / 3.0, 600, 200, true},
        {-1.0 / 3.0, 600, -200, true}, {0.00249, 600, 1, true},        {0.375, 4, 2, true},
        {-0.375, 4, -2, true},         {0.1, 1000, 100, true},         {0.001, 1000, 1, true},
        {1.0, 44100, 44100, false},    {0.75 / 44100, 44100, 1, true}, {2.5, 1, 3, true},
        {-2.5, 1, -3, true},           {10.0, 600, 6000, false},       {0.0, 44100, 0, false},
    };
    // The flag reports whether the double was hit exactly, not whether the value looks round. 0.1
    // s at 1000 gives 100 and is still flagged, since no double is exactly a tenth; 0.5 s at 600
    // gives 300 unflagged. 0.00249 s at 600 is 1.494 units and becomes 1.
    for (const Case& c : cases) {
        const Time t = Time::makeWithSeconds(c.seconds, c.timescale);
        EXPECT_EQ(t.value, c.value) << c.seconds << " @" << c.timescale;
        EXPECT_EQ(t.timescale, c.timescale) << c.seconds;
        EXPECT_EQ(t.hasBeenRounded(), c.rounded) << c.seconds << " @" << c.timescale;
        EXPECT_TRUE(t.isNumeric());
    }
    EXPECT_FALSE(Time::makeWithSeconds(0.5, 600).hasBeenRounded());
    // NaN has no place on the time line and becomes invalid, while infinities keep their sign.
    EXPECT_FALSE(Time::makeWithSeconds(std::nan(""), 600).isValid());
    EXPECT_TRUE(Time::makeWithSeconds(INFINITY, 600).isPositiveInfinity());
    EXPECT_TRUE(Time::makeWithSeconds(-INFINITY, 600).isNegativeInfinity());
    EXPECT_EQ(Time::makeWithSeconds(0.25).timescale, 600);
}

TEST(Time, MakeWithSecondsHalvesTimescaleWhenValueOverflows) {
    // One halving to 500 would be enough here, as 5e18 units fit. The test asks for a smaller
    // timescale and a time within 1e4 s, not for a particular timescale.
    const Time t = Time::makeWithSeconds(1e16, 1000);  // 1e19 units do not fit an int64
    ASSERT_TRUE(t.isNumeric());
    EXPECT_LT(t.timescale, 1000);
    EXPECT_NEAR(t.seconds(), 1e16, 1e16 * 1e-12);
    // 1e30 s does not fit an int64 even at a timescale of 1, so no halving helps and the time
    // becomes infinite with the sign of the input.
    EXPECT_TRUE(Time::makeWithSeconds(1e30, 600).isPositiveInfinity());
    EXPECT_TRUE(Time::makeWithSeconds(-1e30, 600).isNegativeInfinity());
}

TEST(Time, ConvertScaleRoundingTable) {
    struct Case {
        int64_t value;
        int32_t from, to;
        RoundingMethod method;
        int64_t expected;
    };
    using R = RoundingMethod;
    // Negative values separate methods that agree on positive ones: -1.67 units gives -1 toward
    // zero and toward positive infinity, but -2 toward negative infinity.
    const Case cases[] = {
        // 1/600 s -> 1/1000 s: 1 unit is 1.666.. units.
        {1, 600, 1000, R::RoundHalfAwayFromZero, 2},
        {1, 600, 1000, R::RoundTowardZero, 1},
        {1, 600, 1000, R::RoundAwayFromZero, 2},
        {1, 600, 1000, R::RoundTowardPositiveInfinity, 2},
        {1, 600, 1000, R::RoundTowardNegativeInfinity, 1},
        {-1, 600, 1000, R::RoundHalfAwayFromZero, -2},
        {-1, 600, 1000, R::RoundTowardZero, -1},
        {-1, 600, 1000, R::RoundTowardPositiveInfinity, -1},
        {-1, 600, 1000, R::RoundTowardNegativeInfinity, -2},
        // exact halves: 3/1000 s at 500 is 1.5 units
        {3, 1000, 500, R::RoundHalfAwayFromZero, 2},
        {-3, 1000, 500, R::RoundHalfAwayFromZero, -2},
        {3, 1000, 500, R::RoundTowardZero, 1},
        // 44100 -> 600: one audio sample is 0.0136 units
        {44100, 44100, 600, R::RoundHalfAwayFromZero, 600},
        {1, 44100, 600, R::RoundHalfAwayFromZero, 0},
        {1, 44100, 600, R::RoundTowardPositiveInfinity, 1},
        {36, 44100, 600, R::RoundHalfAwayFromZero, 0},  // 0.4898
        {37, 44100, 600, R::RoundHalfAwayFromZero, 1},  // 0.5034
        {300, 600, 44100, R::RoundHalfAwayFromZero, 22050},
        // QuickTime: truncate when losing precision, away from zero when gaining, never -x to 0.
        {1, 44100, 600, R::QuickTime, 0},
        {-1, 44100, 600, R::QuickTime, -1},
        {1, 600, 1000, R::QuickTime, 2},
        {599, 1000, 600, R::QuickTime, 359},  // 359.4
    };
    // The result must have the requested timescale even where the value rounds to 0, as one sample
    // at 600 does.
    for (const Case& c : cases) {
        const Time t = T(c.value, c.from).convertScale(c.to, c.method);
        EXPECT_EQ(t.value, c.expected)
            << c.value << "/" << c.from << " -> " << c.to << " method " << static_cast<int>(c.method);
        EXPECT_EQ(t.timescale, c.to);
    }
    // 1 s is a whole number of units at 1000, so nothing is lost. 1/600 s is 1.67 units there and
    // gets flagged, and converting back to 600 does not clear the flag.
    EXPECT_FALSE(T(600, 600).convertScale(1000).hasBeenRounded());
    EXPECT_TRUE(T(1, 600).convertScale(1000).hasBeenRounded());
    EXPECT_TRUE(T(1, 600).convertScale(1000).convertScale(600).hasBeenRounded());
}

TEST(Time, ConvertScaleKeepsNonNumericAndRefusesBadTimescale) {
    EXPECT_TRUE(Time::positiveInfinity().convertScale(600).isPositiveInfinity());
    EXPECT_TRUE(Time::indefinite().convertScale(600).isIndefinite());
    EXPECT_FALSE(Time::invalid().convertScale(600).isValid());
    EXPECT_FALSE(T(1, 600).convertScale(0).isValid());
    // The caller has fixed the timescale, so an overflowing value cannot be saved by a coarser one
    // as in makeWithSeconds; it becomes infinity with its sign.
    EXPECT_TRUE(T(INT64_MAX / 2, 1).convertScale(600).isPositiveInfinity());
    EXPECT_TRUE(T(INT64_MIN / 2, 1).convertScale(600).isNegativeInfinity());
}

TEST(Time, AddAndSubtractAreExactAtTheLeastCommonMultiple) {
    struct Case {
        Time a, b;
        Time sum, difference;
    };
    // Results take the least common multiple of the timescales: 600 and 1000 meet at 3000, 600 and
    // 44100 at 88200, where the units are worth 147 and 2. A difference of zero keeps that
    // timescale too, hence 0/441000.
    const Case cases[] = {
        {T(600, 600), T(300, 600), T(900, 600), T(300, 600)},
        {T(1, 600), T(1, 1000), T(8, 3000), T(2, 3000)},
        {T(1000, 1000), T(44100, 44100), T(882000, 441000), T(0, 441000)},
        {T(1, 600), T(1, 44100), T(1 * 147 + 2, 88200), T(147 - 2, 88200)},
        {T(-600, 600), T(1, 1000), T(-2997, 3000), T(-3003, 3000)},
        {T(7, 1000), T(0, 1), T(7, 1000), T(7, 1000)},
    };
    for (const Case& c : cases) {
        const Time s = c.a + c.b;
        const Time d = c.a - c.b;
        // Value and timescale are compared, because plain equality would also accept the right
        // instant at another timescale.
        expectIdentical(s, c.sum);
        expectIdentical(d, c.difference);
        EXPECT_FALSE(s.hasBeenRounded()) << c.a << " + " << c.b;
        EXPECT_FALSE(d.hasBeenRounded()) << c.a << " - " << c.b;
        // Undoing the sum gives back the instant but perhaps at the common timescale, so equality
        // by instant is the right check here.
        EXPECT_EQ(s - c.b, c.a);
    }
}

TEST(Time, AddWithTimescalesBeyondTheLimitRoundsAndFlags) {
    // Two large coprime timescales: their LCM does not fit an int32.
    const Time a = T(1, 2147483647);
    // Each timescale fits an int32 alone, but their product is about 4.6e18. The sum falls back to
    // the largest timescale and drops a small fraction, which sets the flag.
    const Time b = T(1, 2147483629);
    const Time s = a + b;
    ASSERT_TRUE(s.isNumeric());
    EXPECT_EQ(s.timescale, media::kMaxTimescale);
    EXPECT_TRUE(s.hasBeenRounded());
    EXPECT_EQ(s.value, 2);  // (1/a + 1/b) * a = 2.0000000084
    // A sum beyond int64 halves the timescale until it fits.
    const Time big = T(INT64_MAX - 10, 600) + T(600, 600);
    ASSERT_TRUE(big.isNumeric());
    EXPECT_EQ(big.timescale, 300);
    EXPECT_TRUE(big.hasBeenRounded());
    // At timescale 1 there is nothing left to halve, so a sum beyond int64 becomes infinite.
    EXPECT_TRUE((T(INT64_MAX, 1) + T(INT64_MAX, 1)).isPositiveInfinity());
    EXPECT_TRUE((T(INT64_MIN, 1) - T(INT64_MAX, 1)).isNegativeInfinity());
    // The rounded flag travels through later arithmetic.
    EXPECT_TRUE((T(1, 600).convertScale(1000) + T(1, 1000)).hasBeenRounded());
}

TEST(Time, NonNumericArithmeticTable) {
    const Time inv = Time::invalid(), pinf = Time::positiveInfinity(), ninf = Time::negativeInfinity();
    const Time indef = Time::indefinite(), one = T(600, 600);
    enum Kind { Invalid, PInf, NInf, Indef };
    // Reduces a time to its class so that the table can compare invalid results too. A finite
    // result matches none of the first three tests and fails the check inside.
    auto kind = [](const Time& t) {
        if (!t.isValid()) return Invalid;
        if (t.isPositiveInfinity()) return PInf;
        if (t.isNegativeInfinity()) return NInf;
        EXPECT_TRUE(t.isIndefinite()) << t;
        return Indef;
    };
    struct Case {
        Time a, b;
        Kind sum, difference;
    };
    // The order of precedence: invalid beats everything, then infinity beats indefinite, and
    // indefinite beats a finite time. Infinities that cancel give invalid, as in pinf + ninf or
    // pinf - pinf. Subtracting flips the sign of the right operand, so one - pinf is negative
    // infinity.
    const Case cases[] = {
        {inv, one, Invalid, Invalid}, {one, inv, Invalid, Invalid}, {inv, pinf, Invalid, Invalid},
        {pinf, pinf, PInf, Invalid},  {ninf, ninf, NInf, Invalid},  {pinf, ninf, Invalid, PInf},
        {ninf, pinf, Invalid, NInf},  {pinf, one, PInf, PInf},      {one, pinf, PInf, NInf},
        {one, ninf, NInf, PInf},      {ninf, one, NInf, NInf},      {indef, one, Indef, Indef},
        {one, indef, Indef, Indef},   {indef, indef, Indef, Indef}, {pinf, indef, PInf, PInf},
        {indef, ninf, NInf, PInf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kind(c.a + c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(kind(c.a - c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST(Time, MultiplyByFloat64KeepsTimescaleAndRounds) {
    struct Case {
        Time t;
        double m;
        int64_t value;
    };
    // The timescale stays put, so the product is rounded to whole units with halves going away
    // from zero: 1 * 0.5 gives 1 and -1 * 0.5 gives -1, but 4 * 0.1 = 0.4 gives 0.
    const Case cases[] = {
        {T(600, 600), 2.0, 1200},  {T(600, 600), 0.5, 300},       {T(1, 600), 0.5, 1},  // 0.5 rounds away
        {T(-1, 600), 0.5, -1},     {T(1000, 1000), 1.0 / 3, 333}, {T(44100, 44100), 1.5, 66150},
        {T(900, 600), -1.0, -900}, {T(7, 1000), 0.0, 0},          {T(5, 600), 0.1, 1},  // 0.5 again
        {T(4, 600), 0.1, 0},
    };
    for (const Case& c : cases) {
        const Time r = c.t.multiplyByFloat64(c.m);
        EXPECT_EQ(r.value, c.value) << c.t << " * " << c.m;
        EXPECT_EQ(r.timescale, c.t.timescale);
    }
    EXPECT_FALSE(T(600, 600).multiplyByFloat64(2.0).hasBeenRounded());
    EXPECT_TRUE(T(1000, 1000).multiplyByFloat64(1.0 / 3).hasBeenRounded());
    EXPECT_FALSE(Time::invalid().multiplyByFloat64(2).isValid());
    EXPECT_FALSE(T(1, 600).multiplyByFloat64(std::nan("")).isValid());
    EXPECT_TRUE(Time::indefinite().multiplyByFloat64(2).isIndefinite());
    // A negative factor turns an infinity around, while indefinite stays indefinite.
    EXPECT_TRUE(Time::positiveInfinity().multiplyByFloat64(-2).isNegativeInfinity());
    EXPECT_TRUE(T(INT64_MAX / 2, 600).multiplyByFloat64(4).isNumeric());  // timescale halves
    EXPECT_NEAR(T(INT64_MAX / 2, 600).multiplyByFloat64(4).seconds(), 2.0 * INT64_MAX / 600, 1e4);
    // The same product that fits at 600 by halving the timescale has no room at 1 and becomes
    // infinite.
    EXPECT_TRUE(T(INT64_MAX / 2, 1).multiplyByFloat64(4).isPositiveInfinity());
    // A product far below one unit rounds to 0 and does not become invalid.
    EXPECT_EQ(T(6000, 600).multiplyByFloat64(1e-30).value, 0);
    EXPECT_EQ(T(3, 600).multiply(-4).value, -12);
}

TEST(Time, CompareIsATotalOrder) {
    // Strictly ascending.
    const Time ordered[] = {Time::negativeInfinity(),
                            T(INT64_MIN, 1),
                            T(-1, 600),
                            Time::zero(),
                            T(1, 44100),
                            T(1, 1000),
                            T(1, 600),
                            T(600, 600),
                            Time::indefinite(),
                            Time::positiveInfinity(),
                            Time::invalid()};
    // Comparing each pair in both orders, and each entry with itself, checks antisymmetry as well
    // as the ranking. The non-numeric kinds have fixed places: indefinite lies above finite times
    // and below positive infinity, and invalid comes last.
    const int n = static_cast<int>(std::size(ordered));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(Time::compare(ordered[i], ordered[j]), expected) << ordered[i] << " vs " << ordered[j];
        }
    }
    // Equal instants at different timescales.
    EXPECT_EQ(T(300, 600), T(500, 1000));
    // 22050/44100 and 1/2 are both half a second; equality must not depend on the timescale.
    EXPECT_EQ(T(22050, 44100), T(1, 2));
    EXPECT_EQ(Time::invalid(), Time::invalid());
    EXPECT_LT(T(599, 600), T(999, 1000));  // 0.99833 < 0.999
    EXPECT_GT(T(44101, 44100), T(1000, 1000));
    // Minimum and maximum follow the same order as compare. As invalid ranks last, the minimum of
    // invalid and 5 s is 5 s, so an invalid operand does not spread here as it does in addition.
    EXPECT_EQ(Time::minimum(T(1, 600), T(1, 1000)), T(1, 1000));
    EXPECT_EQ(Time::maximum(T(1, 600), T(1, 1000)), T(1, 600));
    EXPECT_TRUE(Time::maximum(Time::positiveInfinity(), T(5, 1)).isPositiveInfinity());
    EXPECT_EQ(Time::minimum(Time::invalid(), T(5, 1)), T(5, 1));
}

TEST(Time, AbsoluteValueAndDescription) {
    EXPECT_EQ(T(-300, 600).absoluteValue(), T(300, 600));
    EXPECT_TRUE(Time::negativeInfinity().absoluteValue().isPositiveInfinity());
    // The text shows the stored fraction unreduced, then the seconds to three decimals; an invalid
    // time prints a fixed word instead of numbers.
    EXPECT_EQ(T(300, 600).toString(), "{300/600 = 0.500}");
    EXPECT_EQ(Time::invalid().toString(), "{INVALID}");
}
