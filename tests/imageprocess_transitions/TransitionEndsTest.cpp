// The 59 built-in transitions as a whole: the id range, both ends and the middle of every id, and the
// edge cases of their geometry. Each test loops over the ids inside one process (every process starts
// Mesa once). Pictures are 100 x 60 opaque noise unless a case says otherwise; tolerance 0 where the
// shader returns a texel unchanged, 1 to 2 where the GPU mixes or interpolates.
#include "TransitionSupport.h"

#include "ImageProcess/ZQShaderSources.h"

#include <cmath>
#include <numbers>
#include <set>

using namespace transitiontest;

namespace {


// Transitions whose start is not exactly input 0, and which pixels their geometry still makes certain
// at p = 0.
// Every other id is input 0 at p = 0 and input 1 at p = 1 at every pixel.
Expectation startOf(int id, const Picture& from) {
    switch (id) {
        case 29:  // page curl: the cylinder (axis at -0.16) already holds the far corner at p = 0
            return [&from](int x, int y) -> std::vector<Rgba> {
                const double a = 100.0 * std::numbers::pi / 180.0;
                const double yf = -std::sin(a) * u(from, x) + std::cos(a) * v(from, y) + 0.89;
                const bool flat = yf - (-0.16) > 1.0 / (2.0 * std::numbers::pi) + 0.01;
                if (!flat) return {};
                return {from.at(x, y)};
            };
        case 40:  // soft radial wipe: the 1-radian blend ahead of the front (at -1.25 pi) reaches past -pi
            return [&from](int x, int y) -> std::vector<Rgba> {
                const double angle = std::atan2(v(from, y) - 0.5, u(from, x) - 0.5);
                if (angle - (-1.25 * std::numbers::pi) < 1.02) return {};
                return {from.at(x, y)};
            };
        case 44:  // ripple: the offset (point - centre) x (sin 0 + 0.5) / 30 magnifies input 0 by 1/60
            return [&from](int x, int y) -> std::vector<Rgba> {
                const double s = u(from, x), t = v(from, y);
                return {rounded(sample(from, s + (s - 0.5) / 60.0, t + (t - 0.5) / 60.0))};
            };
        default:
            return [&from](int x, int y) -> std::vector<Rgba> { return {from.at(x, y)}; };
    }
}

int pixelsDifferingFrom(const Picture& a, const Picture& b, int threshold) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (gltest::difference(a.at(x, y), b.at(x, y)) > threshold) ++count;
    return count;
}

}  // namespace

TEST(TransitionTable, HasASourceForEveryIdFrom1To59AndNoneOutside) {
    EXPECT_EQ(get_transition_source(0), nullptr);
    EXPECT_EQ(get_transition_source(60), nullptr);
    EXPECT_EQ(get_transition_source(0xFFFFFFFFu), nullptr);
    std::set<const char*> sources;
    for (uint32_t id = 1; id <= 59; ++id) {
        const char* source = get_transition_source(id);
        EXPECT_NE(source, nullptr) << "transition " << id << " has no source";
        sources.insert(source);
    }
    EXPECT_EQ(sources.size(), 59u) << "two ids share a source";

    REQUIRE_ENGINE();
    EXPECT_EQ(ZQOpenglCreateTransition(0), nullptr);
    EXPECT_EQ(ZQOpenglCreateTransition(60), nullptr);
    Picture from = Picture::noise(8, 8, 1), to = Picture::noise(8, 8, 2), out(8, 8, {1, 2, 3, 4});
    EXPECT_EQ(ZQOpenglEffect1(0, out.data(), 8, 8, from.data(), to.data(), 1.0f, 0.5f), 0);
    EXPECT_EQ(ZQOpenglEffect1(60, out.data(), 8, 8, from.data(), to.data(), 1.0f, 0.5f), 0);
    EXPECT_EQ(out.at(3, 3), (Rgba{1, 2, 3, 4})) << "a refused id wrote the output";
}

// Every id builds, starts on input 0, ends on input 1 and is neither at half time. Transitions 32, 42
// and 46 are exactly input 0 at p = 0, 32 and 48 exactly input 1 at p = 1: tolerance 0 covers them.
TEST(EveryTransition, StartsOnInput0EndsOnInput1AndIsNeitherHalfway) {
    REQUIRE_ENGINE();
    // The larger size puts pixel centres close to the lines where shapes meet at the ends.
    const Picture from = Picture::noise(kWidth, kHeight, 1), largeFrom = Picture::noise(320, 180, 1);
    const Picture to = Picture::noise(kWidth, kHeight, 2), largeTo = Picture::noise(320, 180, 2);
    Transitions transitions;
    for (int id = 1; id <= 59; ++id) {
        SCOPED_TRACE("transition " + std::to_string(id));
        if (transitions.handle(id) == nullptr) continue;

        for (const auto& [a, b] : {std::pair{&from, &to}, std::pair{&largeFrom, &largeTo}}) {
            const Picture start = transitions.render(id, *a, *b, 0.0);
            const int tolerance = id == 44 ? 2 : 0;
            const int checked = expectPixels(start, startOf(id, *a), tolerance, "p = 0");
            EXPECT_GT(checked, a->width * a->height / 2) << "too few pixels are certain at p = 0";

            const Picture end = transitions.render(id, *a, *b, 1.0);
            expectPixels(
                end, [&](int x, int y) { return std::vector<Rgba>{b->at(x, y)}; }, 0, "p = 1");
        }

        // Half time: at least a twentieth of the picture is visibly unlike each input. The melting bars
        // run at 1 + 2 pos(bar) >= 2 for nearly every bar, so their melt is over by half time: a quarter.
        const double half = id == 17 ? 0.25 : 0.5;
        const Picture middle = transitions.render(id, from, to, half);
        EXPECT_GE(pixelsDifferingFrom(middle, from, 10), kWidth * kHeight / 20)
            << "the middle is still input 0";
        EXPECT_GE(pixelsDifferingFrom(middle, to, 10), kWidth * kHeight / 20)
            << "the middle is already input 1";
    }
}

// The progress is iTime / iDuration clamped to 0..1, and a chain entry of the transition kind renders the
// same source through the process-wide cache as a handle does.
TEST(EveryTransition, TakesItsProgressFromTimeOverDurationAlsoInAChain) {
    REQUIRE_ENGINE();
    const Picture from = Picture::noise(kWidth, kHeight, 3);
    const Picture to = Picture::noise(kWidth, kHeight, 4);
    Transitions transitions;
    for (int id : {1, 14, 29, 48, 58}) {
        SCOPED_TRACE("transition " + std::to_string(id));
        const Picture atOne = transitions.render(id, from, to, 0.3, 1.0f);
        const Picture atFour = transitions.render(id, from, to, 0.3, 4.0f);  // time 1.2 of 4 s
        EXPECT_LE(gltest::maxDifference(atOne, atFour), 1);

        Picture beyond(kWidth, kHeight), before(kWidth, kHeight);
        ZQOpenglHandle handle = transitions.handle(id);
        ASSERT_EQ(ZQOpenglTransitionFilter(handle, beyond.data(), kWidth, kHeight, 4, from.data(), to.data(),
                                           2.0f, 7.0f),
                  1);
        ASSERT_EQ(ZQOpenglTransitionFilter(handle, before.data(), kWidth, kHeight, 4, from.data(), to.data(),
                                           2.0f, -1.0f),
                  1);
        EXPECT_EQ(gltest::maxDifference(beyond, to), 0) << "time past the duration is the end";
        EXPECT_EQ(gltest::maxDifference(before, transitions.render(id, from, to, 0.0)), 0)
            << "a negative time is the start";

        ZQGLEffectEntry entry{};
        entry.id = uint32_t(id);
        entry.kind = ZQGL_EFFECT_TRANSITION;
        entry.duration = 1.0f;
        entry.time = 0.3f;
        ZQGLEffectEntry* entries[] = {&entry};
        Picture chained(kWidth, kHeight);
        ASSERT_EQ(ZQOpenglEffect(entries, 1, chained.data(), kWidth, kHeight, from.data(), to.data()), 1);
        EXPECT_LE(gltest::maxDifference(chained, atOne), 1);
    }
}

// Wipes 56 to 59 split the picture along a straight hard edge at the fraction p of the width or height,
// also on an odd size where no pixel centre lies on the edge's line; the windmill (38) is all input 1
// once p exceeds 3.1415/4, and not yet just before.
TEST(TransitionEdges, HardEdgesSitWhereTheProgressPutsThem) {
    REQUIRE_ENGINE();
    Transitions transitions;
    for (auto [width, height] : {std::pair{kWidth, kHeight}, std::pair{37, 23}}) {
        const Picture from = Picture::noise(width, height, 5);
        const Picture to = Picture::noise(width, height, 6);
        for (double p : {0.2, 0.5, 0.83}) {
            struct Wipe {
                int id;
                std::function<bool(double, double)> showsInput1;
            };
            const Wipe wipes[] = {
                {56, [p](double, double t) { return t <= p; }},
                {57, [p](double s, double) { return 1.0 - s <= p; }},
                {58, [p](double s, double) { return s <= p; }},
                {59, [p](double, double t) { return 1.0 - t <= p; }},
            };
            for (const Wipe& wipe : wipes) {
                const Picture out = transitions.render(wipe.id, from, to, p);
                expectPixels(
                    out,
                    [&](int x, int y) {
                        const bool second = wipe.showsInput1(u(out, x), v(out, y));
                        return std::vector<Rgba>{second ? to.at(x, y) : from.at(x, y)};
                    },
                    0,
                    "wipe " + std::to_string(wipe.id) + " " + std::to_string(width) + "x" +
                        std::to_string(height) + " at p = " + std::to_string(p));
            }
        }
    }

    const Picture from = Picture::noise(kWidth, kHeight, 7);
    const Picture to = Picture::noise(kWidth, kHeight, 8);
    EXPECT_EQ(gltest::maxDifference(transitions.render(38, from, to, 3.1415 / 4 + 0.002), to), 0);
    EXPECT_GT(pixelsDifferingFrom(transitions.render(38, from, to, 3.1415 / 4 - 0.05), to, 10), 0);
}
