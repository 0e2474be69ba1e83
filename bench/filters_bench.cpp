// Named filters and transitions benchmark: milliseconds per call (the fastest of several) at 640x360 (the
// preview) and 1280x720, with the process pinned to one core and on all the cores it may use, in turn
// over several rounds. Prints `name: value` lines per filter and size: both times and the speed-up.
// An argument limits the run to the cases whose names contain it ("colorControls", "transition.").
#include "platform/graphics/NamedFilters.h"
#include "platform/graphics/NamedTransitions.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace gf = graphics::filters;
namespace gt = graphics::transitions;

namespace {

// Times a table of image filters and transitions on synthetic pictures and prints how much each
// gains from running on more cores. For each size, main makes two repeatable pictures from
// different seeds and builds the table of cases, whose lambdas hide the differing parameters
// behind one signature. Each case that passes the name filter is then measured in rounds that
// switch the CPU affinity between one core and the full set. The fastest time under each affinity
// is kept, and their quotient is the speed-up. The original affinity mask has to be read before
// the first switch, since it is what later rounds restore.
QImage picture(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // Each row is fetched by its own pointer because a QImage row may be padded. The pixels
        // are opaque, so their premultiplied values equal the plain ones.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask wraps each channel into 0 to 255: at x = 100, y = 0 with seed 7, red is 307 &
        // 255 = 51, green 7 and blue 100. Blue ignores the seed, so two pictures of one size
        // differ only in red and green.
        for (int x = 0; x < w; ++x) row[x] = qRgb((x * 3 + seed) & 255, (y * 5 + seed) & 255, (x ^ y) & 255);
    }
    return image;
}

// The fastest of several calls after one warm-up call (tables, page faults): on a shared machine load only
// ever adds time, so the fastest call is the steadiest figure.
double fastestMs(const std::function<QImage()>& run) {
    run();
    // Larger than any real time, so the first timed call replaces it.
    double fastest = 1e30;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // At least 3 calls run however slow they are, and at most 8 however quick. Between those
    // limits a new call starts only within the 100 ms: a 40 ms filter gets 3 calls, a 20 ms one
    // about 5, a 5 ms one all 8.
    for (int calls = 0; calls < 3 || (calls < 8 && std::chrono::steady_clock::now() < deadline); ++calls) {
        const auto start = std::chrono::steady_clock::now();
        // Holding the result in a variable puts its release after the clock is read, so freeing
        // the image is not timed.
        const QImage out = run();
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // A null result is reported on stderr, apart from the figures on stdout, and the run goes
        // on.
        if (out.isNull()) std::fprintf(stderr, "null result\n");
    }
    return fastest;
}

// With 3 to 8 timed calls a round, each printed time is the best of 15 to 40 calls.
constexpr int kRounds = 5;

// The name serves both as the text the command-line argument is matched against and as part of the
// printed keys, so renaming a case changes both. Filters that need one picture ignore b.
struct Case {
    const char* name;
    std::function<QImage(const QImage& a, const QImage& b)> run;
};

// Built anew for each size, because some cases depend on the picture's dimensions. The lambdas
// capture those values by copy, as they are called after this function has returned.
std::vector<Case> cases(int w, int h) {
    const QPointF centre(w / 2.0, h / 2.0);
    const QRectF extent(0, 0, w, h);
    return {
        {"colorControls", [](auto& a, auto&) { return gf::colorControls(a, 1.2f, 0.1f, 1.1f); }},
        {"hueAdjust", [](auto& a, auto&) { return gf::hueAdjust(a, -0.5f); }},
        {"exposureAdjust", [](auto& a, auto&) { return gf::exposureAdjust(a, 0.5f); }},
        {"gammaAdjust", [](auto& a, auto&) { return gf::gammaAdjust(a, 1.25f); }},
        {"highlightShadowAdjust", [](auto& a, auto&) { return gf::highlightShadowAdjust(a, 0.5f, 0.3f); }},
        {"vibrance", [](auto& a, auto&) { return gf::vibrance(a, 0.5f); }},
        {"sepiaTone", [](auto& a, auto&) { return gf::sepiaTone(a, 0.8f); }},
        {"temperatureAndTint",
         [](auto& a, auto&) {
             return gf::temperatureAndTint(a, {6500, 0}, {5000, 0});
         }},
        {"noiseReduction", [](auto& a, auto&) { return gf::noiseReduction(a); }},
        {"vignette", [](auto& a, auto&) { return gf::vignette(a, 0.8f, 1.0f); }},
        {"photoEffectProcess", [](auto& a, auto&) { return gf::photoEffectProcess(a); }},
        {"photoEffectMono", [](auto& a, auto&) { return gf::photoEffectMono(a); }},
        {"boxBlur", [](auto& a, auto&) { return gf::boxBlur(a); }},
        {"motionBlur", [](auto& a, auto&) { return gf::motionBlur(a); }},
        {"motionBlurAngled", [](auto& a, auto&) { return gf::motionBlur(a, 20, 0.7f); }},
        {"zoomBlur", [](auto& a, auto&) { return gf::zoomBlur(a); }},
        {"linearToSRGBToneCurve", [](auto& a, auto&) { return gf::linearToSRGBToneCurve(a); }},
        {"colorInvert", [](auto& a, auto&) { return gf::colorInvert(a); }},
        {"dotScreen", [](auto& a, auto&) { return gf::dotScreen(a); }},
        {"pixellate", [](auto& a, auto&) { return gf::pixellate(a); }},
        {"spotColor", [](auto& a, auto&) { return gf::spotColor(a); }},
        {"opTile", [](auto& a, auto&) { return gf::opTile(a); }},
        {"oldFilm", [](auto& a, auto&) { return gf::oldFilm(a); }},
        {"discBlur", [](auto& a, auto&) { return gf::discBlur(a); }},
        {"whitePointAdjust", [](auto& a, auto&) { return gf::whitePointAdjust(a, Qt::red); }},
        {"lightTunnel", [centre](auto& a, auto&) { return gf::lightTunnel(a, centre, 40, 15); }},
        {"droste",
         [centre](auto& a, auto&) {
             // At 640x360 the centre is (320, 180), so the two corner points are (220, 80) and
             // (420, 280), both inside the picture.
             return gf::droste(a, centre - QPointF(100, 100), centre + QPointF(100, 100), 2, 3, 0, 2);
         }},
        {"gaussianBlur", [](auto& a, auto&) { return gf::gaussianBlur(a); }},
        {"lanczosFillAndCrop",
         [w, h](auto& a, auto&) {
             // The input is first shrunk unevenly so that enlarging it overshoots in width:
             // 640x360 becomes 320x120, three times that is 960x360, and the crop cuts it back to
             // 640x360. The shrinking is inside the timed call too.
             return gf::crop(gf::lanczosScaleTransform(a.scaled(w / 2, h / 3), 3.0f), QRectF(0, 0, w, h));
         }},
        {"sourceOverCompositing", [](auto& a, auto& b) { return gf::sourceOverCompositing(a, b); }},
        {"transition.dissolve", [](auto& a, auto& b) { return gt::dissolve(a, b, 0.5); }},
        {"transition.copyMachine",
         [extent](auto& a, auto& b) {
             return gt::copyMachine(a, b, 0.5, extent, QColor::fromRgbF(0.6f, 1, 0.8f), 0, 20, 1);
         }},
        {"transition.pageCurl",
         [](auto& a, auto& b) { return gt::pageCurl(a, b, 0.5, b, float(-M_PI / 4)); }},
        {"transition.flash",
         [centre, extent](auto& a, auto& b) {
             return gt::flash(a, b, 0.5, centre, extent, QColor::fromRgbF(1, 0.8f, 0.6f), 2.58f, 0.5f, 1.38f,
                              0.85f);
         }},
        {"transition.mod",
         [centre](auto& a, auto& b) { return gt::mod(a, b, 0.5, centre, float(M_PI / 10), 30, 10); }},
        {"transition.swipe",
         [extent](auto& a, auto& b) {
             return gt::swipe(a, b, 0.5, extent, QColor::fromRgbF(0, 0, 0, 0), float(0.3 * M_PI), 80, 0);
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    cpu_set_t all;
    // This is the set of cores the process may use, which can be smaller than the machine's, for
    // example when started under taskset.
    sched_getaffinity(0, sizeof(all), &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Picks the lowest-numbered core from the allowed set. A fixed number such as 0 might lie
    // outside it, and pinning would then fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    const int cores = CPU_COUNT(&all);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (QSize size : {QSize(640, 360), QSize(1280, 720)}) {
        const QImage a = picture(size.width(), size.height(), 7),
                     b = picture(size.width(), size.height(), 91);
        for (const Case& c : cases(size.width(), size.height())) {
            // The match is a case-sensitive substring, so "Blur" selects boxBlur and gaussianBlur
            // among others while "blur" selects nothing. Without an argument the empty string
            // matches every case.
            if (!QString::fromLatin1(c.name).contains(only)) continue;
            // One core and all cores in turn, so that a change in the machine's load reaches both.
            double single = 1e30, many = 1e30;
            for (int round = 0; round < kRounds; ++round) {
                sched_setaffinity(0, sizeof(cpu_set_t), &one);
                single = std::min(single, fastestMs([&] { return c.run(a, b); }));
                sched_setaffinity(0, sizeof(cpu_set_t), &all);
                many = std::min(many, fastestMs([&] { return c.run(a, b); }));
            }
            const char* name = c.name;
            const int w = size.width(), h = size.height();
            // The core count is part of the key, so on 4 cores the second line ends in 4core_ms. A
            // case taking 12 ms on one core and 3 ms on all prints a speed-up of 4.00.
            std::printf("filters.%s.%dx%d.1core_ms: %.2f\nfilters.%s.%dx%d.%dcore_ms: %.2f\n"
                        "filters.%s.%dx%d.speedup: %.2f\n",
                        name, w, h, single, name, w, h, cores, many, name, w, h, single / many);
            // Flushed after each case so that finished figures show at once, even through a pipe,
            // and survive an interrupted run.
            std::fflush(stdout);
        }
    }
    sched_setaffinity(0, sizeof(cpu_set_t), &all);
    return 0;
}
