// How fast, and in how much memory, the keyed unarchiver refuses expansion files: binary property lists
// whose containers refer many times over to the next level, so that a small file would expand into a
// tree of millions of nodes. Each shape is refused by the structure check before libplist builds
// anything. For comparison, the time libplist takes to build the tree of the 6 x 11 file that the
// previous fixed budget let through.
//
// Prints one `name: value` line per shape (its levels, fanout and file size), then the headline figures.
// A shape counts as refused when the error names its expansion.
#include "platform/core/KeyedUnarchiver.h"
#include "tests/core_archive/ExpansionPlist.h"

#include <plist/plist.h>

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Shape {
    int levels, fanout;
    qsizetype padding;
};

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The median of `runs` timings of `work`, in milliseconds.
template <class Work>
double medianMilliseconds(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const std::vector<Shape> shapes = {
        {6, 11, 0}, {6, 11, 260}, {6, 11, 64 << 10}, {6, 11, 1 << 20}, {6, 11, 8 << 20},   {12, 3, 0},
        {20, 2, 0}, {3, 130, 0},  {2, 1500, 0},      {4, 37, 0},       {2, 1400, 1 << 20},
    };
    const core::ArchiveClassRegistry registry;
    const double startMegabytes = peakMegabytes();
    double slowest = 0;
    int refused = 0;
    for (const Shape& shape : shapes) {
        const QByteArray data = archivetest::expansionPlist(shape.levels, shape.fanout, shape.padding);
        bool wasRefused = true;
        const double ms = medianMilliseconds(5, [&] {
            const core::UnarchivingResult r = core::KeyedUnarchiver::unarchive(data, registry);
            wasRefused = wasRefused && r.error.message.contains(QLatin1String("expand"));
        });
        refused += wasRefused ? 1 : 0;
        slowest = std::max(slowest, ms);
        std::printf("refusal_ms_%dx%d_%lldB: %.3f%s\n", shape.levels, shape.fanout, (long long)data.size(),
                    ms, wasRefused ? "" : " (not refused)");
    }
    std::printf("expansion_files_refused: %d of %zu\n", refused, shapes.size());
    std::printf("expansion_refusal_max_ms: %.3f\n", slowest);
    std::printf("expansion_refusal_peak_growth_mb: %.1f\n", peakMegabytes() - startMegabytes);

    // What building the 6 x 11 tree costs when nothing refuses it.
    const QByteArray attack = archivetest::expansionPlist(6, 11);
    const double before = peakMegabytes();
    const double parseMs = medianMilliseconds(1, [&] {
        plist_t tree = nullptr;
        plist_from_bin(attack.constData(), uint32_t(attack.size()), &tree);
        plist_free(tree);
    });
    std::printf("unguarded_libplist_parse_ms_6x11: %.1f\n", parseMs);
    std::printf("unguarded_libplist_peak_growth_mb: %.1f\n", peakMegabytes() - before);
    return refused == int(shapes.size()) ? 0 : 1;
}
