// reverse_bench — the memory of writing a video backwards (ZQAssetExport::reverseVideo) from sources with
// many or large frames a second: 1920x1080 at 240 fps and 3840x2160 at 60 fps, each a short H.264 clip made
// with the ffmpeg tool. Each reverse runs in a process of its own so that its peak memory is its own; the
// figures are that peak and the wall time, beside the peak of the ffmpeg tool decoding the same source and
// encoding it forwards with the same x264 settings (the floor that decoder and encoder alone need).
//
//   reverse_bench [--seconds S] [--budget-mb MB] [work folder]
//   reverse_bench --one SOURCE OUTPUT [--budget-mb MB]   (one reverse, used by the runs above)
//
// --budget-mb sets the decoded frames the reverse may hold at once (default: the engine's own); a budget
// of 4096 shows what holding whole seconds costs.
#include "bench/BenchSupport.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "platform/media/MediaWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

using benchsupport::ffmpeg;
using benchsupport::figure;
using benchsupport::peakMegabytes;

struct Source {
    const char* name;
    const char* size;
    int rate;
};
const Source kSources[] = {{"1080p240", "1920x1080", 240}, {"4k60", "3840x2160", 60}};

// One reverse of the whole of `source` into `output`; answers 0 on success.
int runOne(const QString& source, const QString& output, size_t budget) {
    bool done = false, ok = false;
    QString error;
    QElapsedTimer timer;
    timer.start();
    ZQAssetExport::reverseVideo(
        QUrl::fromLocalFile(source),
        media::TimeRange::make(media::Time::zero(), media::Asset::forUrl(source)->duration()), output,
        [&](bool success, const core::Error& e, float progress) {
            if (success || !e.isNull() || progress >= 1.0f) {
                done = true;
                ok = success;
                error = e.toString();
            }
        },
        budget);
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done) QThread::msleep(2);
    }
    if (!ok) {
        std::fprintf(stderr, "reverse_bench: the reverse failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("wall_seconds: %.2f\n", double(timer.nsecsElapsed()) / 1e9);
    std::printf("peak_memory_mb: %.0f\n", peakMegabytes(RUSAGE_SELF));
    return 0;
}

const char kUsage[] =
    "usage: reverse_bench [--seconds S] [--budget-mb MB] [work folder]\n"
    "       reverse_bench --one SOURCE OUTPUT [--budget-mb MB]\n"
    "Reverses a 1080p 240 fps and a 4K 60 fps clip of S seconds (default 1.5), each in a process of its\n"
    "own, and prints the wall time and peak memory of each beside the ffmpeg tool's. The clips are made\n"
    "in the work folder (a temporary one by default) and kept there for the next run.\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    size_t budget = ZQAssetExport::kReverseFrameBudgetBytes;
    double seconds = 1.5;
    QString dir;
    QStringList one;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--budget-mb" && i + 1 < args.size())
            budget = size_t(args[++i].toULongLong()) << 20;
        else if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == "--one" && i + 2 < args.size())
            one = QStringList{args[i + 1], args[i + 2]}, i += 2;
        else if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (args[i].startsWith('-') || !dir.isEmpty()) {
            // An option it does not know, one missing its value, or a second folder: not a folder to fill.
            std::fprintf(stderr, "reverse_bench: unexpected argument \"%s\"\n%s", qPrintable(args[i]),
                         kUsage);
            return 2;
        } else {
            dir = args[i];
        }
    }
    if (!one.isEmpty()) return runOne(one[0], one[1], budget);

    QTemporaryDir temp;
    if (dir.isEmpty()) dir = temp.path();
    std::printf("frame_budget_mb: %zu\n", budget >> 20);
    for (const Source& source : kSources) {
        const QString input = dir + QStringLiteral("/reverse_%1.mp4").arg(QLatin1String(source.name));
        if (!QFile::exists(input) &&
            !ffmpeg(QStringList{"-f", "lavfi", "-i",
                                QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3")
                                    .arg(QLatin1String(source.size))
                                    .arg(source.rate)
                                    .arg(seconds),
                                "-c:v", "libx264", "-preset", "ultrafast", "-g", QString::number(source.rate),
                                "-pix_fmt", "yuv420p", input})) {
            std::fprintf(stderr, "reverse_bench: cannot make %s\n", source.name);
            return 1;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            QStringList{"--one", input, dir + "/reversed.mp4", "--budget-mb", QString::number(budget >> 20)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "reverse_bench: the %s reverse failed\n", source.name);
            return 1;
        }
        const QByteArray output = child.readAllStandardOutput();
        std::printf("reverse_%s_frames: %.0f\n", source.name, seconds * source.rate);
        std::printf("reverse_%s_wall_seconds: %.2f\n", source.name, figure(output, "wall_seconds"));
        std::printf("reverse_%s_peak_memory_mb: %.0f\n", source.name, figure(output, "peak_memory_mb"));
        std::fflush(stdout);
        // The same decode and encode by the ffmpeg tool, forwards: what the codecs alone hold.
        const benchsupport::Measured tool = benchsupport::runMeasured(
            QStringLiteral(VT_FFMPEG_TOOL),
            QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", input} +
                media::X264Settings::highestQuality().ffmpegArguments() + QStringList{dir + "/forwards.mp4"});
        if (tool.ok) {
            std::printf("reverse_%s_ffmpeg_encode_peak_memory_mb: %.0f\n", source.name, tool.peakMegabytes);
            std::fflush(stdout);
        }
    }
    return 0;
}
