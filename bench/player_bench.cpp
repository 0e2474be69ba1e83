// player_bench — playback and seeking of media::Player on the silent sink, with inputs it makes itself:
//   1. a 640x360 30 fps timeline of two testsrc2 clips with sound (x264 medium) cross-faded over 2 s,
//      played for 20 s of real time: frames presented and frames dropped;
//   2. 50 random exact seeks in a 60 s 640x360 clip with a key frame every 10 s: median and 95th
//      percentile time from the seek to its frame on display.
// Run it on two cores as the goal states: taskset -c 0,1 player_bench [--seeks-only] [work folder]
// (--seeks-only leaves out the playback part; inputs already in the work folder are used again).
#include "bench/BenchSupport.h"
#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoCompositor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace media;

namespace {

// Makes its test clips with ffmpeg where they are missing, then drives media::Player in two
// separate rounds. The playback round joins two clips in crossFadeItem, counts frames in the
// player's frame handler and compares the count with the frames the player's own clock has passed.
// The seek round opens the long clip as it is and hands the time of each seek to percentile. Both
// rounds keep the main thread's event loop turning while they wait.
constexpr int kClipSeconds = 12, kFadeSeconds = 2;
// Two 12 s clips that overlap by 2 s make a 22 s timeline, so 20 s of play covers the whole fade
// and stops before the end.
constexpr double kPlaySeconds = 20;

using benchsupport::CrossFadeCompositor;
using benchsupport::ffmpeg;


// Blocks the caller but keeps events flowing through a nested loop, where a plain sleep would hold
// up timers and queued calls on this thread.
void runEventLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Gives each file tracks of its own, because the clips overlap: a fills 0 to 12 s and b fills 10
// to 22 s. Times count in 1/600 s, so a 30 fps frame is exactly 20 units.
std::shared_ptr<PlayerItem> crossFadeItem(const QString& a, const QString& b) {
    auto composition = Composition::create();
    const Time clip = Time::make(kClipSeconds * 600, 600);
    const Time second = Time::make((kClipSeconds - kFadeSeconds) * 600, 600);
    int trackID = 1;
    for (const auto& [path, at] : {std::pair{a, Time::zero()}, std::pair{b, second}}) {
        auto asset = Asset::forUrl(path);
        for (MediaType type : {MediaType::Video, MediaType::Audio}) {
            const auto tracks = asset->tracksWithMediaType(type);
            if (tracks.isEmpty()) continue;
            // Video tracks ask for IDs 1 and 2, audio tracks for 11 and 12, so they do not
            // collide.
            composition->addMutableTrackWithMediaType(type, trackID + (type == MediaType::Audio ? 10 : 0))
                ->insertTimeRange(TimeRange::make(Time::zero(), clip), asset, tracks.first().trackID(), at);
        }
        ++trackID;
    }
    auto video = VideoComposition::create();
    video->setRenderSize(QSize(640, 360));
    video->setFrameDuration(Time::make(1, 30));
    video->setCustomVideoCompositorFactory([] { return std::make_shared<CrossFadeCompositor>(kClipSeconds - kFadeSeconds, kFadeSeconds); });
    return PlayerItem::create(composition, video);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const auto lo = size_t(std::floor(rank)), hi = size_t(std::ceil(rank));
    return values[lo] + (values[hi] - values[lo]) * (rank - double(lo));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("VT_AUDIO_SINK", "silent");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool seeksOnly = args.removeAll(QStringLiteral("--seeks-only")) > 0;
    QTemporaryDir temp;
    const QString dir = args.isEmpty() ? temp.path() : args.first();
    const QString a = dir + "/play_a.mp4", b = dir + "/play_b.mp4", longClip = dir + "/seek_60s.mp4";
    const QString clipSeconds = QString::number(kClipSeconds);
    const QStringList x264 = {"-c:v", "libx264", "-preset", "medium", "-pix_fmt", "yuv420p"};
    const auto made = [](const QString& path, const QStringList& arguments) {
        return QFile::exists(path) || ffmpeg(arguments);
    };
    // For the long clip, -g and -keyint_min of 300 at 30 fps set the key frames 10 s apart, and
    // -sc_threshold 0 keeps scene cuts from adding more.
    if (!made(a, QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=" + clipSeconds,
                            "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=" + clipSeconds} +
                x264 + QStringList{"-c:a", "aac", "-shortest", a}) ||
        !made(b, QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=" + clipSeconds,
                            "-f", "lavfi", "-i",
                            "sine=frequency=660:sample_rate=44100:duration=" + clipSeconds, "-vf", "hflip"} +
                x264 + QStringList{"-c:a", "aac", "-shortest", b}) ||
        !made(longClip, QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=60"} + x264 +
                QStringList{"-g", "300", "-keyint_min", "300", "-sc_threshold", "0", longClip})) {
        std::fprintf(stderr, "player_bench: could not make the inputs with %s\n", VT_FFMPEG_TOOL);
        return 1;
    }

    // 1. Playback.
    if (!seeksOnly) {
        auto player = Player::create(crossFadeItem(a, b));
        if (player->status() != Player::Status::ReadyToPlay) {
            std::fprintf(stderr, "player_bench: %s\n", qPrintable(player->error().toString()));
            return 1;
        }
        int presented = 0;
        bool playing = false;
        player->setFrameHandler([&](const PlayerFrame&) {
            // The flag keeps out the still frame shown during the half second before play().
            if (playing) ++presented;
        });
        runEventLoopFor(0.5);  // the first frame
        const double start = player->currentTime().seconds();
        playing = true;
        player->play();
        runEventLoopFor(kPlaySeconds);
        player->pause();
        playing = false;
        const double end = player->currentTime().seconds();
        // Counts the frame boundaries passed at 30 fps: 0 s to 20.01 s gives 600. The tiny
        // addition keeps a time on a boundary from losing a frame when the product comes out a
        // hair too low.
        const int due = int(std::floor(end * 30 + 1e-6)) - int(std::floor(start * 30 + 1e-6));
        std::printf("player_seconds_played: %.2f\n", end - start);
        std::printf("player_frames_presented: %d\n", presented);
        // With 600 due and 590 presented, 10 were dropped; the count can also include the starting
        // frame, hence the floor of 0.
        std::printf("player_frames_dropped: %d\n", std::max(0, due - presented));
    }

    // 2. Exact seeks.
    {
        auto player = Player::create(PlayerItem::create(Asset::forUrl(longClip)));
        runEventLoopFor(0.5);
        std::mt19937 random(20240601);
        std::uniform_int_distribution<int> frame(0, 60 * 30 - 1);
        std::vector<double> millis;
        for (int i = 0; i < 50; ++i) {
            bool done = false;
            QElapsedTimer timer;
            timer.start();
            // The next seek is not sent until this one calls back, so the seeks do not overlap.
            player->seekToTime(Time::make(frame(random), 30), [&](bool) { done = true; });
            while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            millis.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("player_seek_median_ms: %.1f\n", percentile(millis, 0.5));
        std::printf("player_seek_p95_ms: %.1f\n", percentile(millis, 0.95));
    }
    return 0;
}
