// engine_playback_bench — the engine's preview playback, driven as the application drives it: the
// builder's player (ZQAVBuilder::player()) plays a 20 s timeline of two H.264 clips, the first
// going into the second over 2 s (a CPU dissolve, or the GPU transition --transition names), with a text
// layer, background music and optionally a filter over the whole film (--filter), at the 16:9 play frame
// size (640x360), on the silent sink, for 20 s of real time, with the whole process held to two cores.
// Prints the frames due, presented and dropped, and the longest run of frames dropped in a row (and on
// stderr, where in the film each run of dropped frames fell).
//
//   engine_playback_bench [--cores N] [--source 1280x720] [--transition 101] [--filter 101] [--no-gpu]
//                         [work folder]
//
// The OpenGL effects engine is started as the application starts it (needs a display: xvfb-run -a).
//
// The inputs are 640x360 unless --source asks for another size (the compositor then scales each frame).
#include "EngineBenchTimeline.h"

#include "platform/media/Player.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sched.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace enginebench;

namespace {

// Holds this process (and every thread it starts later) to the first `cores` cores it may use.
// Answers how many it got.
int holdToCores(int cores) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &chosen);
        ++taken;
    }
    return sched_setaffinity(0, sizeof chosen, &chosen) == 0 ? taken : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so that every worker inherits the mask.
    int cores = 2;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--cores") cores = QByteArray(argv[i + 1]).toInt();
    const int held = holdToCores(cores);

    qputenv("VT_AUDIO_SINK", "silent");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QSize source(640, 360);
    Effects effects;
    QString dir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--cores" && i + 1 < args.size()) {
            ++i;
        } else if (args[i] == "--transition" && i + 1 < args.size()) {
            effects.transition = args[++i].toLongLong();
        } else if (args[i] == "--filter" && i + 1 < args.size()) {
            effects.filter = args[++i].toLongLong();
        } else if (args[i] == "--no-gpu") {
        } else if (args[i] == "--source" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            if (wh.size() == 2) source = QSize(wh[0].toInt(), wh[1].toInt());
        } else {
            dir = args[i];
        }
    }
    QTemporaryDir temp;
    if (dir.isEmpty()) dir = temp.path();

    constexpr int kTotalSeconds = 2 * kClipSeconds;
    constexpr double kPlaySeconds = 20;
    Inputs inputs;
    if (!makeInputs(dir, source, kTotalSeconds, inputs)) {
        std::fprintf(stderr, "engine_playback_bench: cannot make the inputs\n");
        return 1;
    }
    const bool gpuOn = startEngine(!app.arguments().contains("--no-gpu"));
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    buildTimeline(builder, inputs, kTotalSeconds, effects);
    auto engine = builder.player();
    auto player = engine->avplayer();
    if (!player || player->status() != media::Player::Status::ReadyToPlay) {
        std::fprintf(stderr, "engine_playback_bench: the timeline player is not ready\n");
        return 1;
    }

    int presented = 0;
    std::vector<int> shownFrames;
    bool playing = false;
    QSize shownSize;
    player->setFrameHandler([&](const media::PlayerFrame& frame) {
        if (!playing) return;
        ++presented;
        shownSize = frame.image.size();
        shownFrames.push_back(int(std::floor(frame.time.seconds() * kFrameRate + 1e-6)));
    });
    engine->seekToTime(media::Time::zero());
    runFor(0.5);  // the first frame
    const double start = player->currentTime().seconds();
    playing = true;
    engine->play();
    runFor(kPlaySeconds);
    engine->pause();
    playing = false;
    const double end = player->currentTime().seconds();
    // Frames due: those after the one shown at the start, up to the one of the end time (the last frame
    // of the film when playback reached its end).
    const int lastFrame = int(std::ceil(builder.composition()->duration().seconds() * kFrameRate - 1e-6)) - 1;
    const int due = std::min(int(std::floor(end * kFrameRate + 1e-6)), lastFrame) -
                    int(std::floor(start * kFrameRate + 1e-6));

    // The longest run of frames dropped in a row: a stall shows here even when the total is small.
    int longestRun = 0;
    QStringList gaps;  // where frames were dropped, for finding the cause (stderr)
    for (size_t i = 1; i < shownFrames.size(); ++i) {
        const int run = shownFrames[i] - shownFrames[i - 1] - 1;
        longestRun = std::max(longestRun, run);
        if (run > 0) gaps << QStringLiteral("%1 s (%2)").arg(shownFrames[i - 1] / double(kFrameRate), 0, 'f', 2).arg(run);
    }
    if (!gaps.isEmpty()) std::fprintf(stderr, "dropped after: %s\n", qPrintable(gaps.join(", ")));
    std::printf("playback_cores: %d\n", held);
    std::printf("playback_gpu_effects: %d\n", gpuOn ? 1 : 0);
    std::printf("playback_transition: %lld\n", (long long)effects.transition);
    std::printf("playback_filter: %lld\n", (long long)effects.filter);
    std::printf("playback_render_size: %dx%d\n", shownSize.width(), shownSize.height());
    std::printf("playback_seconds_played: %.2f\n", end - start);
    std::printf("playback_frames_due: %d\n", due);
    std::printf("playback_frames_presented: %d\n", presented);
    std::printf("playback_frames_dropped: %d\n", std::max(0, due - presented));
    std::printf("playback_longest_drop_run: %d\n", longestRun);
    releaseEngine();
    return 0;
}
