// Times every built-in filter and the three background fills at 640x360 and 1280x720, each render
// including the upload of its input and the read-back of its output, beside the floor: the same through
// the default copy shader (one upload, one one-texture draw, one read-back). Prints `name: value` lines:
// milliseconds per render and the ratio to the floor. Needs an X display (run under xvfb-run -a).
#include "ImageProcess/ZQImageProcess.h"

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

std::vector<uint8_t> picture(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = i % 4 == 3 ? 255 : uint8_t(state >> 24);
    }
    return pixels;
}

void print(const std::string& name, double ms, double floorMs) {
    std::printf("%s_ms: %.3f\n%s_ratio: %.2f\n", name.c_str(), ms, name.c_str(), floorMs > 0 ? ms / floorMs : 0.0);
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
        const std::vector<uint8_t> in = picture(w, h);
        std::vector<uint8_t> out(in.size());

        ZQOpenglHandle copy = ZQOpenglCreateByFragment("");
        const double floorMs = timeRenders(
            [&] { return ZQOpenglFilter(copy, out.data(), w, h, 4, in.data(), 4.0f, 1.0f) == 1; });
        ZQOpenglDestroy(copy);
        std::printf("floor_%s_ms: %.3f\n", tag.c_str(), floorMs);

        for (ZQGL_FILTER id = 1; id <= 28; ++id) {
            ZQOpenglHandle filter = ZQOpenglCreateFilter(id);
            const double ms = timeRenders(
                [&] { return ZQOpenglFilter(filter, out.data(), w, h, 4, in.data(), 4.0f, 1.0f) == 1; });
            ZQOpenglDestroyFilter(filter);
            char name[64];
            std::snprintf(name, sizeof name, "filter_%02u_%s", id, tag.c_str());
            print(name, ms, floorMs);
        }
        // The fills put the landscape frame into a portrait output of the same pixel count.
        for (int kind = 0; kind <= 2; ++kind) {
            ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(kind);
            const double ms = timeRenders([&] {
                return ZQOpenglRenderBlurBackground(fill, out.data(), h, w, 4, in.data(), w, h) == 1;
            });
            ZQOpenglDestroyBlurBackground(fill);
            print("background_kind" + std::to_string(kind) + "_" + tag, ms, floorMs);
        }
    }
    ZQImageProcessDeinitialize();
    return 0;
}
