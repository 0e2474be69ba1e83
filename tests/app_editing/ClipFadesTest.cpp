// The fades a clip keeps once it is made shorter, the rule the panels' fade sliders and the timeline's
// trims, splits and speed changes share: both fades end 10 ms inside the clip, the fade in kept where it
// can be, the fade out given up first, none over 5 s, nothing negative whatever the length.
#include "app/project/ClipFades.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FitCase {
    const char* what;
    double clipSeconds, in, out;
    double keptIn, keptOut;
};

const FitCase kFits[] = {
    {"fades that fit stay", 10.0, 0.5, 4.0, 0.5, 4.0},
    {"no fades", 3.0, 0.0, 0.0, 0.0, 0.0},
    {"the fade out gives way first", 4.0, 0.5, 4.0, 0.5, 3.49},
    {"a fade in longer than the clip takes it all", 3.0, 4.0, 4.0, 2.99, 0.0},
    {"a fade out alone ends inside the clip", 2.0, 0.0, 4.0, 0.0, 1.99},
    {"no fade is longer than 5 s", 20.0, 8.0, 9.0, 5.0, 5.0},
    {"a clip of 10 ms or less keeps none", 0.01, 1.0, 1.0, 0.0, 0.0},
    {"a clip of no length keeps none", 0.0, 1.0, 1.0, 0.0, 0.0},
    {"a clip of unknown length keeps none", std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0, 0.0, 0.0},
};

TEST(ClipFades, AShorterClipKeepsTheFadesThatFitIt) {
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(c.what);
        const ClipFades::Fades kept = ClipFades::fitted(c.clipSeconds, c.in, c.out);
        EXPECT_NEAR(kept.in, c.keptIn, 1e-9);
        EXPECT_NEAR(kept.out, c.keptOut, 1e-9);
        if (c.clipSeconds > 0) {
            EXPECT_LT(kept.in + kept.out, c.clipSeconds);
        }
    }
}

TEST(ClipFades, TheLongestFadeLeavesRoomForTheOtherAndTheSliderEnd) {
    EXPECT_NEAR(ClipFades::limit(4.0, 0.5), 3.49, 1e-9);
    EXPECT_NEAR(ClipFades::limit(30.0, 0.0), ClipFades::kLongest, 1e-9);
    EXPECT_EQ(ClipFades::limit(1.0, 2.0), 0.0) << "never negative";
    EXPECT_NEAR(ClipFades::limit(4.0, -1.0), 3.99, 1e-9) << "a negative other fade counts as none";
    EXPECT_EQ(ClipFades::limit(4.0, std::numeric_limits<double>::infinity()), 0.0);
}

}  // namespace
