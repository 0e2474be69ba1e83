// engine_export_bench — the engine's export, driven as the application drives it (ZQAVBuilder with the
// timeline items, ZQAssetExport at the sources' size, the highest-quality x264 settings):
//
//   1. A 20 s 30 fps timeline (1280x720 unless --size says otherwise) — two H.264 clips, the first
//      dissolving into the second over 2 s, a text layer and background music — exported by the engine,
//      then the same cut rendered by the ffmpeg tool (xfade, drawtext, amix) with the same x264 settings,
//      in the same run: wall time, frames per second, peak memory, and the ratio of the two times. The
//      header states what each side runs
//      (the engine's x264 settings, the tool's whole command line); after the runs the options x264
//      recorded in each file are printed, and whether they are the same (1) or not (0): the two encoders
//      did the same work only when they are. With --runs N the two run N times in turn
//      (engine, tool, engine, tool ...) and the ratios are taken pair by pair: the fastest pair's figures
//      and the median and lowest ratios are printed, steadier on a shared machine than one pair.
//   2. Scale: the same kind of timeline (clips alternating every 10 s, each dissolving into the next) of
//      1, 5 and 10 minutes, each exported in a process of its own so that its peak memory is its own; the
//      peak should not grow with the film's length.
//
//   engine_export_bench [--size 1920x1080] [--runs N] [--minutes 1,5,10] [--no-scale] [--no-compare]
//                       [--no-gpu] [work folder]
//   engine_export_bench --one SECONDS [--size WxH] [--no-gpu] [work folder]   (one export, used above)
//
// The OpenGL effects engine is started as the application starts it (it needs a display: xvfb-run -a
// engine_export_bench on a machine without one); --no-gpu leaves it off.
//
// The engine's wall time runs from the export request to its completion; the time from the start of the
// export session is printed beside it. The timeline is settled when the export is asked for, so the
// session starts at the request and the preview player is not played beside it (a settled export leaves
// out the warm-up's play). The
// processor time of the session and of the tool are printed too: on a machine whose cores are shared with
// other work, the wall times follow the share each gets, the processor times what each costs.
#include "EngineBenchTimeline.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "platform/media/MediaWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace enginebench;
using benchsupport::Measured;
using benchsupport::figure;
using benchsupport::runMeasured;

namespace {

struct EngineExport {
    bool ok = false;
    double wallSeconds = 0;
    double sessionSeconds = 0;  // from the start of the export session
    double sessionCpuSeconds = 0;  // the process's processor time over the same span
    double filmSeconds = 0;
    QString error;
};

QString sizeText(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Builds the timeline of `totalSeconds` and exports it to `out` at `size`.
EngineExport exportTimeline(const Inputs& inputs, int totalSeconds, const QSize& size, const QString& out) {
    EngineExport result;
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    result.filmSeconds = buildTimeline(builder, inputs, totalSeconds);

    bool finished = false;
    core::Error error;
    ZQAssetExport exporter;
    QElapsedTimer timer, session;
    timer.start();
    exporter.asyncExportWithOutputPath(out, sizeText(size), {}, [&](const core::Error& e) {
        error = e;
        finished = true;
    });
    runUntil([&] { return exporter.exportSession() != nullptr || finished; }, 60);
    session.start();
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    runUntil([&] { return finished; }, 24 * 3600);
    getrusage(RUSAGE_SELF, &after);
    result.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    result.sessionSeconds = double(session.nsecsElapsed()) / 1e9;
    result.sessionCpuSeconds = benchsupport::cpuSeconds(after) - benchsupport::cpuSeconds(before);
    result.ok = error.isNull();
    result.error = error.toString();
    runFor(0.3);  // the builder is put back after the report
    return result;
}

// The ffmpeg tool's rendering of the 20 s cut: A, then B cross-faded in over 2 s, the text over
// [1, 19) s, the clips' sound cross-faded likewise and mixed with the music.
QStringList ffmpegCut(const Inputs& inputs, const QString& out) {
    const int offset = kClipSeconds - kFadeSeconds;
    QString text;
    if (!drawtextFont().isEmpty())
        text = QStringLiteral(",drawtext=fontfile=%1:text='Veltrane':fontsize=72:fontcolor=white:"
                              "x=(w-text_w)/2:y=(h-text_h)/2:enable='between(t,1,19)'")
                   .arg(drawtextFont());
    const QString graph = QStringLiteral("[0:v][1:v]xfade=transition=fade:duration=%1:offset=%2%3[v];"
                                         "[0:a][1:a]acrossfade=d=%1[ab];[ab][2:a]amix=inputs=2:duration=first[a]")
                              .arg(kFadeSeconds)
                              .arg(offset)
                              .arg(text);
    return QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", inputs.clipA, "-i",
                       inputs.clipB,   "-i",        inputs.music, "-filter_complex", graph, "-map", "[v]",
                       "-map",         "[a]"} +
           media::X264Settings::highestQuality().ffmpegArguments() +
           QStringList{"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", out};
}

// What the engine's writer hands x264 (MediaWriter, the highest-quality settings), as one line.
QString engineEncoderText() {
    const media::X264Settings x264 = media::X264Settings::highestQuality();
    QString text = QStringLiteral("libx264 preset=%1 crf=%2 profile=%3 threads=%4 rc-lookahead=%5")
                       .arg(x264.preset)
                       .arg(x264.crf)
                       .arg(x264.profile)
                       .arg(x264.threads)
                       .arg(x264.lookahead);
    if (!x264.x264Params().isEmpty()) text += QStringLiteral(" x264-params=") + x264.x264Params();
    return text + QStringLiteral(" yuv420p, aac 192 kb/s, faststart");
}

QByteArray x264OptionsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? media::X264Settings::optionsRecordedIn(file.readAll())
                                          : QByteArray();
}

// --one SECONDS: one export; prints its figures for the parent.
int runOne(const QString& dir, int totalSeconds, const QSize& size, bool gpu) {
    const bool gpuOn = startEngine(gpu);
    Inputs inputs;
    if (!makeInputs(dir, size, totalSeconds, inputs)) {
        std::fprintf(stderr, "engine_export_bench: cannot make the inputs\n");
        return 1;
    }
    const EngineExport run =
        exportTimeline(inputs, totalSeconds, size, dir + QStringLiteral("/engine_%1.mp4").arg(totalSeconds));
    if (!run.ok) {
        std::fprintf(stderr, "engine_export_bench: export failed: %s\n", qPrintable(run.error));
        releaseEngine();
        return 1;
    }
    std::printf("gpu_effects: %d\n", gpuOn ? 1 : 0);
    std::printf("film_seconds: %.2f\n", run.filmSeconds);
    std::printf("wall_seconds: %.2f\n", run.wallSeconds);
    std::printf("session_seconds: %.2f\n", run.sessionSeconds);
    std::printf("session_cpu_seconds: %.2f\n", run.sessionCpuSeconds);
    std::printf("frames_per_second: %.1f\n", run.filmSeconds * kFrameRate / run.wallSeconds);
    std::printf("peak_memory_mb: %.0f\n", peakMegabytes(RUSAGE_SELF));
    std::fflush(stdout);
    releaseEngine();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("VT_AUDIO_SINK", "silent");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    int one = 0;
    int runs = 1;
    QSize size(1280, 720);
    bool scale = true, compare = true, gpu = true;
    QList<int> minutes{1, 5, 10};
    QString dir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--one" && i + 1 < args.size()) {
            one = args[++i].toInt();
        } else if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList sides = args[++i].split('x');
            size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize();
            if (size.isEmpty() || size.width() % 2 != 0 || size.height() % 2 != 0) {
                std::fprintf(stderr, "engine_export_bench: --size takes even sides such as 1920x1080\n");
                return 2;
            }
        } else if (args[i] == "--runs" && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == "--minutes" && i + 1 < args.size()) {
            minutes.clear();
            for (const QString& m : args[++i].split(',')) minutes << m.toInt();
        } else if (args[i] == "--no-scale") {
            scale = false;
        } else if (args[i] == "--no-compare") {
            compare = false;
        } else if (args[i] == "--no-gpu") {
            gpu = false;
        } else {
            dir = args[i];
        }
    }
    QTemporaryDir temp;
    if (dir.isEmpty()) dir = temp.path();
    if (one > 0) return runOne(dir, one, size, gpu);
    const QStringList childOptions =
        QStringList{"--size", sizeText(size)} + (gpu ? QStringList() : QStringList{"--no-gpu"});

    if (compare) {
        const int total = 2 * kClipSeconds;
        Inputs inputs;
        if (!makeInputs(dir, size, total, inputs)) {
            std::fprintf(stderr, "engine_export_bench: cannot make the inputs\n");
            return 1;
        }
        struct Pair {
            Measured engine, tool;
            double wall = 0, session = 0;
        };
        const QString toolOutput = dir + "/ffmpeg_cut.mp4";
        const QStringList toolArguments = ffmpegCut(inputs, toolOutput);
        std::printf("export_engine_encoder: %s\n", qPrintable(engineEncoderText()));
        std::printf("export_ffmpeg_command: %s %s\n", VT_FFMPEG_TOOL, qPrintable(toolArguments.join(' ')));
        std::fflush(stdout);
        std::vector<Pair> pairs;
        for (int run = 0; run < runs; ++run) {
            // The engine in a process of its own too, so the two peaks compare like with like.
            Pair pair;
            pair.engine = runMeasured(QCoreApplication::applicationFilePath(),
                                      QStringList{"--one", QString::number(total), dir} + childOptions);
            if (!pair.engine.ok) {
                std::fprintf(stderr, "engine_export_bench: the engine export failed (wait status %d)\n",
                             pair.engine.status);
                return 1;
            }
            pair.tool = runMeasured(QStringLiteral(VT_FFMPEG_TOOL), toolArguments);
            if (!pair.tool.ok) {
                std::fprintf(stderr, "engine_export_bench: the ffmpeg tool failed\n");
                return 1;
            }
            pair.wall = figure(pair.engine.output, "wall_seconds");
            pair.session = figure(pair.engine.output, "session_seconds");
            pairs.push_back(pair);
        }
        std::vector<double> ratios, sessionRatios;
        for (const Pair& pair : pairs) {
            ratios.push_back(pair.wall / pair.tool.wallSeconds);
            sessionRatios.push_back(pair.session / pair.tool.wallSeconds);
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
        };
        // The pair with the fastest ffmpeg run: the quietest moment of the machine.
        const Pair& best = *std::min_element(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
            return a.tool.wallSeconds < b.tool.wallSeconds;
        });
        const double frames = figure(best.engine.output, "film_seconds") * kFrameRate;
        const QByteArray tag = sizeText(size).toLatin1();
        const QByteArray engineOptions = x264OptionsOf(dir + QStringLiteral("/engine_%1.mp4").arg(total));
        const QByteArray toolOptions = x264OptionsOf(toolOutput);
        std::printf("export_engine_x264_options: %s\n", engineOptions.constData());
        std::printf("export_ffmpeg_x264_options: %s\n", toolOptions.constData());
        std::printf("export_x264_options_same: %d\n",
                    !engineOptions.isEmpty() && engineOptions == toolOptions);
        std::printf("export_size: %s\n", tag.constData());
        std::printf("export_runs: %d\n", runs);
        std::printf("export_gpu_effects: %.0f\n", figure(best.engine.output, "gpu_effects"));
        std::printf("export_film_seconds: %.2f\n", figure(best.engine.output, "film_seconds"));
        std::printf("export_engine_wall_seconds: %.2f\n", best.wall);
        std::printf("export_engine_session_seconds: %.2f\n", best.session);
        std::printf("export_engine_frames_per_second: %.1f\n", frames / best.wall);
        std::printf("export_engine_session_cpu_seconds: %.2f\n", figure(best.engine.output, "session_cpu_seconds"));
        std::printf("export_engine_peak_memory_mb: %.0f\n", best.engine.peakMegabytes);
        std::printf("export_ffmpeg_wall_seconds: %.2f\n", best.tool.wallSeconds);
        std::printf("export_ffmpeg_frames_per_second: %.1f\n", frames / best.tool.wallSeconds);
        std::printf("export_ffmpeg_cpu_seconds: %.2f\n", best.tool.cpuSeconds);
        std::printf("export_ffmpeg_peak_memory_mb: %.0f\n", best.tool.peakMegabytes);
        std::printf("export_engine_to_ffmpeg_ratio: %.2f\n", median(ratios));
        std::printf("export_engine_to_ffmpeg_ratio_min: %.2f\n", *std::min_element(ratios.begin(), ratios.end()));
        std::printf("export_engine_session_to_ffmpeg_ratio: %.2f\n", median(sessionRatios));
        std::printf("export_engine_session_to_ffmpeg_ratio_min: %.2f\n",
                    *std::min_element(sessionRatios.begin(), sessionRatios.end()));
        std::fflush(stdout);
    }

    if (scale) {
        for (int m : minutes) {
            if (m <= 0) continue;
            const Measured run =
                runMeasured(QCoreApplication::applicationFilePath(),
                            QStringList{"--one", QString::number(m * 60), dir} + childOptions);
            if (!run.ok) {
                std::fprintf(stderr, "engine_export_bench: the %d minute export failed\n", m);
                return 1;
            }
            const double wall = figure(run.output, "wall_seconds");
            std::printf("scale_%dmin_wall_seconds: %.2f\n", m, wall);
            std::printf("scale_%dmin_seconds_per_film_minute: %.2f\n", m, wall / m);
            std::printf("scale_%dmin_frames_per_second: %.1f\n", m, figure(run.output, "frames_per_second"));
            std::printf("scale_%dmin_peak_memory_mb: %.0f\n", m, run.peakMegabytes);
            std::fflush(stdout);
        }
    }
    return 0;
}
