// Helpers of the GPU bridge tests: starting the engine through the bridge once per process (or ending the
// test without an X display), deterministic RGBA pictures as engine bytes and as QImages, and comparisons.
#pragma once

#include <QImage>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <vector>

namespace bridgetest {

// Starts the engine through ZQOpenGLTransitionHelper::initDraw once for this process; false without an
// X display (and a test failure when it does not start although one is there).
bool startEngine();

#define REQUIRE_BRIDGE_ENGINE()                                                                 \
    do {                                                                                        \
        if (!bridgetest::startEngine()) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem()); \
    } while (0)

// width x height opaque RGBA bytes, rows packed, from a seed.
std::vector<uint8_t> noiseRgba(int width, int height, uint32_t seed);
// The same bytes as a picture (Format_ARGB32_Premultiplied).
QImage toImage(const std::vector<uint8_t>& rgba, int width, int height);
// A picture's pixels as packed RGBA bytes, top row first.
std::vector<uint8_t> toRgba(const QImage& image);
// Largest difference of one byte; sizes must match.
int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace bridgetest
