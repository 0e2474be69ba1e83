// Where the time of the frosted glass filter goes, at 640x360 and 1280x720: variants of its own built-in
// source (its four-row form, drawn as the filter is), each timed beside the copy floor in alternating
// rounds like imageprocess_bench:
//   filter        the built-in source as it stands;
//   chains_only   the offset chains and the sample places, no texture read (what the reads sit on);
//   taps_8, taps_16   8 and 16 filtered reads a pixel in place of 32 (with `filter`, their steps give
//                 one read's cost, beside the floor);
//   nearest_32    32 unfiltered reads (texelFetch of the texel under each place) in place of the filtered
//                 ones: what a read costs without its four-texel blend.
// Prints `name: value` lines per variant and size: `frosted_parts_<variant>_<size>_median_ratio` (the
// median over the rounds of the variant's time over the floor's) and `..._ms` (its fastest render).
// Needs an X display (run under xvfb-run -a).
#include "GlBenchTiming.h"
#include "ImageProcess/ZQImageProcess.h"
#include "ImageProcess/ZQShaderSources.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kFilteredRead = "texture(iChannel[0], corner[m] + span * vec2(x[m], r[m]))";
const char* const kLoop = "for (int i = 0; i < 32; ++i) {\n        r = fract";

// `source` with every `from` replaced by `to`; empty when `from` is not in it.
std::string replaced(std::string source, const std::string& from, const std::string& to) {
    size_t at = source.find(from);
    if (at == std::string::npos) return {};
    for (; at != std::string::npos; at = source.find(from, at + to.size())) source.replace(at, from.size(), to);
    return source;
}

struct Variant {
    const char* name;
    int reads;
    const char* read;  // in place of the filtered read; null keeps it
};

}  // namespace

int main() {
    if (ZQImageProcessInitialize("openGlLog.log") != 1) {
        std::fprintf(stderr, "the effects engine did not start (no X display?)\n");
        return 1;
    }
    const std::string filter = get_filter_source(9);
    const Variant variants[] = {
        {"filter", 32, nullptr},
        {"chains_only", 32, "vec4(corner[m] + span * vec2(x[m], r[m]), 0.0, 0.0)"},
        {"taps_8", 8, nullptr},
        {"taps_16", 16, nullptr},
        {"nearest_32", 32, "texelFetch(iChannel[0], ivec2((corner[m] + span * vec2(x[m], r[m])) * iResolution.xy), 0)"},
    };
    const int sizes[2][2] = {{640, 360}, {1280, 720}};
    int failures = 0;
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        const std::vector<uint8_t> in = glbench::picture(w, h, 12345);
        std::vector<uint8_t> out(in.size());
        ZQOpenglHandle copy = ZQOpenglCreateByFragment("");
        const glbench::Render floor = [&] {
            return ZQOpenglFilter(copy, out.data(), w, h, 4, in.data(), 4.0f, 1.0f) == 1;
        };
        for (const Variant& v : variants) {
            std::string source = filter;
            if (v.read != nullptr) source = replaced(source, kFilteredRead, v.read);
            if (v.reads != 32 && !source.empty())
                source = replaced(source, kLoop, replaced(kLoop, "32", std::to_string(v.reads)));
            const std::string name = std::string("frosted_parts_") + v.name + "_" + tag;
            ZQOpenglHandle handle = source.empty() ? nullptr : ZQOpenglCreateByFragment(source.c_str());
            if (handle == nullptr) {
                std::fprintf(stderr, "%s: the variant could not be made from the filter's source\n", name.c_str());
                ++failures;
                continue;
            }
            const auto timing = glbench::timePaired(
                [&] { return ZQOpenglFilter(handle, out.data(), w, h, 4, in.data(), 4.0f, 1.0f) == 1; }, floor);
            ZQOpenglDestroy(handle);
            std::printf("%s_ms: %.3f\n%s_median_ratio: %.2f\n", name.c_str(), timing.effectMs, name.c_str(),
                        timing.medianRatio);
            std::fflush(stdout);
        }
        ZQOpenglDestroy(copy);
    }
    ZQImageProcessDeinitialize();
    return failures == 0 ? 0 : 1;
}
