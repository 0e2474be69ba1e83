// Timing helpers of the effects-engine benchmarks: a deterministic test picture, and the time of an effect
// beside its floor - a copy through the same upload, draw and read-back - measured in alternating rounds
// (floor, effect, floor, effect ...) so that a change in the machine's load between rounds reaches both.
// A shared machine makes single figures noisy; the ratio of each round's pair is steadier.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace glbench {

using Render = std::function<bool()>;

struct Calls {
    double fastestMs = -1.0;  // the quickest call: what the render costs when nothing else gets in its way
    double medianMs = -1.0;
};

inline double median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Times single calls after one warm-up call: at least `minCalls` and `minMs` milliseconds of them.
// Negative figures when a call fails.
inline Calls timeRenders(const Render& render, int minCalls = 3, double minMs = 40.0) {
    using Clock = std::chrono::steady_clock;
    if (!render()) return {};
    std::vector<double> times;
    double elapsed = 0.0;
    while (int(times.size()) < minCalls || elapsed < minMs) {
        const auto start = Clock::now();
        if (!render()) return {};
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        elapsed += times.back();
    }
    return {*std::min_element(times.begin(), times.end()), median(times)};
}

// An effect beside its floor. On a loaded machine the fastest calls are the steadiest figures (load only
// ever adds time), so the ratio is taken between the fastest effect and the fastest floor over all rounds;
// the median ratio of the rounds is given beside it.
struct Paired {
    double effectMs = -1.0;  // fastest call
    double floorMs = -1.0;   // fastest call
    double ratio = -1.0;     // effectMs / floorMs
    double medianRatio = -1.0;
};

inline Paired timePaired(const Render& effect, const Render& floor, int rounds = 7) {
    std::vector<double> effects, floors, ratios;
    for (int round = 0; round < rounds; ++round) {
        const Calls f = timeRenders(floor);
        const Calls e = timeRenders(effect);
        if (f.fastestMs <= 0.0 || e.fastestMs <= 0.0) return {};
        floors.push_back(f.fastestMs);
        effects.push_back(e.fastestMs);
        ratios.push_back(e.medianMs / f.medianMs);
    }
    const double fastestEffect = *std::min_element(effects.begin(), effects.end());
    const double fastestFloor = *std::min_element(floors.begin(), floors.end());
    return {fastestEffect, fastestFloor, fastestEffect / fastestFloor, median(ratios)};
}

inline void printPaired(const char* name, const Paired& timing) {
    std::printf("%s_ms: %.3f\n%s_floor_ms: %.3f\n%s_ratio: %.2f\n%s_median_ratio: %.2f\n", name, timing.effectMs, name,
                timing.floorMs, name, timing.ratio, name, timing.medianRatio);
    std::fflush(stdout);
}

// Whether an effect of this name is to be timed: every one when no names were given on the command line,
// otherwise those whose name starts with one of them ("filter_10", "transition_31_640x360").
inline bool selected(const std::string& name, int argc, char** argv) {
    if (argc <= 1) return true;
    for (int i = 1; i < argc; ++i)
        if (name.rfind(argv[i], 0) == 0) return true;
    return false;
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
