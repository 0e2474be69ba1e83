// Times every built-in filter and the three background fills at 640x360 and 1280x720, each render
// including the upload of its input and the read-back of its output, beside its floor: the default copy
// shader through the same path (a filter: one upload, one draw between two render targets, one read-back;
// a fill: the landscape frame uploaded, drawn into a portrait output of the same pixel count, read back).
// Effect and floor are timed in alternating rounds. Prints `name: value` lines: the fastest render and the
// fastest floor in milliseconds, their ratio and the median of the rounds' ratios. Needs an X display (run
// under xvfb-run -a). Arguments, when given, are name prefixes of the effects to time (`filter_10`).
#include "GlBenchTiming.h"
#include "ImageProcess/ZQImageProcess.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (ZQImageProcessInitialize("openGlLog.log") != 1) {
        std::fprintf(stderr, "the effects engine did not start (no X display?)\n");
        return 1;
    }
    const int sizes[2][2] = {{640, 360}, {1280, 720}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        const std::vector<uint8_t> in = glbench::picture(w, h, 12345);
        std::vector<uint8_t> out(in.size());

        ZQOpenglHandle copy = ZQOpenglCreateByFragment("");
        const glbench::Render filterFloor = [&] {
            return ZQOpenglFilter(copy, out.data(), w, h, 4, in.data(), 4.0f, 1.0f) == 1;
        };
        const glbench::Render fillFloor = [&] {
            return ZQOpenglFilterOneChannel(copy, out.data(), h, w, 4, in.data(), w, h, 4) == 1;
        };
        std::printf("floor_%s_ms: %.3f\n", tag.c_str(), glbench::timeRenders(filterFloor, 10, 300).fastestMs);

        for (ZQGL_FILTER id = 1; id <= 28; ++id) {
            char name[64];
            std::snprintf(name, sizeof name, "filter_%02u_%s", id, tag.c_str());
            if (!glbench::selected(name, argc, argv)) continue;
            ZQOpenglHandle filter = ZQOpenglCreateFilter(id);
            const auto timing = glbench::timePaired(
                [&] { return ZQOpenglFilter(filter, out.data(), w, h, 4, in.data(), 4.0f, 1.0f) == 1; }, filterFloor);
            ZQOpenglDestroyFilter(filter);
            glbench::printPaired(name, timing);
        }
        // The fills put the landscape frame into a portrait output of the same pixel count.
        for (int kind = 0; kind <= 2; ++kind) {
            const std::string name = "background_kind" + std::to_string(kind) + "_" + tag;
            if (!glbench::selected(name, argc, argv)) continue;
            ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(kind);
            const auto timing = glbench::timePaired(
                [&] { return ZQOpenglRenderBlurBackground(fill, out.data(), h, w, 4, in.data(), w, h) == 1; },
                fillFloor);
            ZQOpenglDestroyBlurBackground(fill);
            glbench::printPaired(name.c_str(), timing);
        }
        ZQOpenglDestroy(copy);
    }
    ZQImageProcessDeinitialize();
    return 0;
}
