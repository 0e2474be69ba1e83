// Helpers of the effects-engine tests: starting the engine (or ending the test when it cannot start),
// small RGBA pictures, and running a built-in filter over one.
#pragma once

#include "ImageProcess/ZQImageProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gltest {

// True when an X display is there to start the engine on.
bool haveDisplay();
// Starts the engine once for this process. False (and a test failure) when it does not start although a
// display is there; false without a failure when there is no display.
bool startEngine();
// Why startEngine() answered false: the display, or the window system's own reason.
std::string whyNotStarted();

#define REQUIRE_ENGINE()                                                          \
    do {                                                                          \
        if (!gltest::startEngine()) VT_END_TEST_WITHOUT_OPENGL(gltest::whyNotStarted()); \
    } while (0)

// Largest difference of one channel that the effect tests accept: the GPU's rounding.
inline constexpr int kTolerance = 1;

using Rgba = std::array<int, 4>;

// width x height RGBA pixels, 4 bytes each, rows packed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Picture() = default;
    Picture(int w, int h, Rgba fill = {0, 0, 0, 0});
    // Deterministic pseudo-random content (opaque unless `randomAlpha`).
    static Picture noise(int w, int h, uint32_t seed, bool randomAlpha = false);

    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba colour);
    uint8_t* data() { return pixels.data(); }
    const uint8_t* data() const { return pixels.data(); }
};

// Largest difference of one channel between two pictures of one size.
int maxDifference(const Picture& a, const Picture& b);
// Largest difference between a pixel and a colour.
int difference(Rgba a, Rgba b);

// Runs built-in filter `id` through its own handle; fails the test when a step fails.
Picture applyFilter(ZQGL_FILTER id, const Picture& in, float duration, float time);

std::string describe(Rgba colour);

}  // namespace gltest
