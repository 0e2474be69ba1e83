// Times the 59 built-in transitions at 640x360 and 1280x720, each render including the upload of both
// inputs and the read-back of its output, beside its floor: the default copy shader through the same path
// (both inputs uploaded, one draw, one read-back). Transition and floor are timed in alternating rounds.
// Effect and floor are timed in alternating rounds. Prints `name: value` lines: the fastest render and the
// fastest floor in milliseconds, their ratio and the median of the rounds' ratios. Needs an X display (run
// under xvfb-run -a). Arguments, when given, are name
// prefixes of the transitions to time (`transition_31`).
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
        const std::vector<uint8_t> from = glbench::picture(w, h, 12345);
        const std::vector<uint8_t> to = glbench::picture(w, h, 54321);
        std::vector<uint8_t> out(from.size());

        ZQOpenglHandle copy = ZQOpenglCreateByFragment("");
        const glbench::Render floor = [&] {
            return ZQOpenglFilterChannels(copy, out.data(), w, h, 4, from.data(), w, h, 4, to.data(), w, h, 4) == 1;
        };
        std::printf("floor_%s_ms: %.3f\n", tag.c_str(), glbench::timeRenders(floor, 10, 300).fastestMs);

        for (ZQGL_TRANSITION id = 1; id <= 59; ++id) {
            char name[64];
            std::snprintf(name, sizeof name, "transition_%02u_%s", id, tag.c_str());
            if (!glbench::selected(name, argc, argv)) continue;
            ZQOpenglHandle transition = ZQOpenglCreateTransition(id);
            // Half time, where most transitions do the most work.
            const auto timing = glbench::timePaired(
                [&] {
                    return ZQOpenglTransitionFilter(transition, out.data(), w, h, 4, from.data(), to.data(), 2.0f,
                                                    1.0f) == 1;
                },
                floor);
            ZQOpenglDestroyTransition(transition);
            glbench::printPaired(name, timing);
        }
        ZQOpenglDestroy(copy);
    }
    ZQImageProcessDeinitialize();
    return 0;
}
