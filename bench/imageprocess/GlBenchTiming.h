// Timing helpers of the effects-engine benchmarks: a deterministic test picture, and the time of an effect
// beside its floor - a copy through the same upload, draw and read-back - measured in alternating rounds
// (floor, effect, floor, effect ...) so that a change in the machine's load between rounds reaches both.
// A shared machine makes single figures noisy; the ratio of each round's pair is steadier.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace glbench {

using Render = std::function<bool()>;

// Milliseconds per call: one warm-up call, then at least `minCalls` calls and `minMs` milliseconds.
// -1 when a call fails.
inline double timeRenders(const Render& render, int minCalls = 3, double minMs = 60.0) {
    using Clock = std::chrono::steady_clock;
    if (!render()) return -1.0;
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0.0;
    while (calls < minCalls || elapsed < minMs) {
        if (!render()) return -1.0;
        ++calls;
        elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return elapsed / calls;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Paired {
    double effectMs = -1.0;  // median over the rounds
    double floorMs = -1.0;   // median over the rounds
    double ratio = -1.0;     // median of the rounds' effect / floor
};

inline Paired timePaired(const Render& effect, const Render& floor, int rounds = 5) {
    std::vector<double> effects, floors, ratios;
    for (int round = 0; round < rounds; ++round) {
        const double f = timeRenders(floor);
        const double e = timeRenders(effect);
        if (f <= 0.0 || e <= 0.0) return {};
        floors.push_back(f);
        effects.push_back(e);
        ratios.push_back(e / f);
    }
    return {median(effects), median(floors), median(ratios)};
}

// width x height RGBA pixels of pseudo-random colour, opaque.
inline std::vector<uint8_t> picture(int width, int height, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t state = seed;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = i % 4 == 3 ? 255 : uint8_t(state >> 24);
    }
    return pixels;
}

}  // namespace glbench
