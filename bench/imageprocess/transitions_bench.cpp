// Times the 59 built-in transitions at 640x360 and 1280x720, each render including the upload of both
// inputs and the read-back of its output, beside the floor: the default copy shader over one input (one
// upload, one one-texture draw, one read-back), as imageprocess_bench measures it. Prints `name: value`
// lines: milliseconds per render and the ratio to the floor. Needs an X display (run under xvfb-run -a).
#include "ImageProcess/ZQImageProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds per call: two warm-up calls, then at least 10 calls and 0.3 s.
double timeRenders(const std::function<bool()>& render) {
    if (!render() || !render()) return -1.0;
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0.0;
    while (calls < 10 || elapsed < 300.0) {
        if (!render()) return -1.0;
        ++calls;
        elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return elapsed / calls;
}

std::vector<uint8_t> picture(int width, int height, uint32_t seed) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t state = seed;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = i % 4 == 3 ? 255 : uint8_t(state >> 24);
    }
    return pixels;
}

}  // namespace

int main() {
    if (ZQImageProcessInitialize("openGlLog.log") != 1) {
        std::fprintf(stderr, "the effects engine did not start (no X display?)\n");
        return 1;
    }
    const int sizes[2][2] = {{640, 360}, {1280, 720}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        const std::vector<uint8_t> from = picture(w, h, 12345);
        const std::vector<uint8_t> to = picture(w, h, 54321);
        std::vector<uint8_t> out(from.size());

        // The floor is taken as the better of two runs, so that a busy machine at one moment does not
        // skew every ratio.
        ZQOpenglHandle copy = ZQOpenglCreateByFragment("");
        auto floorRun = [&] {
            return timeRenders(
                [&] { return ZQOpenglFilter(copy, out.data(), w, h, 4, from.data(), 4.0f, 1.0f) == 1; });
        };
        const double floorMs = std::min(floorRun(), floorRun());
        ZQOpenglDestroy(copy);
        std::printf("floor_%s_ms: %.3f\n", tag.c_str(), floorMs);

        for (ZQGL_TRANSITION id = 1; id <= 59; ++id) {
            ZQOpenglHandle transition = ZQOpenglCreateTransition(id);
            // Half time, where most transitions do the most work.
            const double ms = timeRenders([&] {
                return ZQOpenglTransitionFilter(transition, out.data(), w, h, 4, from.data(), to.data(), 2.0f,
                                                1.0f) == 1;
            });
            ZQOpenglDestroyTransition(transition);
            std::printf("transition_%02u_%s_ms: %.3f\ntransition_%02u_%s_ratio: %.2f\n", id, tag.c_str(), ms,
                        id, tag.c_str(), floorMs > 0 ? ms / floorMs : 0.0);
        }
    }
    ZQImageProcessDeinitialize();
    return 0;
}
