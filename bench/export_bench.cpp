// export_bench — exports two 10 s 1280x720 30 fps clips with audio, cross-faded over 2 s by a trivial
// compositor, with the "highest quality" settings; then has the ffmpeg tool do the same work (xfade +
// acrossfade, the same x264 settings) and prints both wall times, their ratio and the peak memory.
//
//   export_bench [work folder]      (default: a temporary folder, removed afterwards)
#include "bench/BenchSupport.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/AudioMixInputParameters.h"
#include "platform/media/Composition.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/ExportSession.h"
#include "platform/media/MediaWriter.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoCompositionInstruction.h"
#include "platform/media/VideoCompositor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>

using namespace media;

namespace {

// Makes two test clips, joins them in a composition with a cross-fade, and times its export
// against an ffmpeg run that produces the equivalent file. The stages run strictly in order:
// inputs, composition, timed export, timed ffmpeg run, figures. These two constants feed the track
// placement, the volume ramps, the compositor and the ffmpeg filter graph, so both contenders fade
// at the same moment. The length in the lavfi source strings is written out separately and has to
// be changed along with them. A failing stage prints a message and returns 1, and the figures are
// printed only when both runs succeed.
constexpr int kClipSeconds = 10, kFadeSeconds = 2;

using benchsupport::CrossFadeCompositor;
using benchsupport::ffmpeg;
using benchsupport::peakMegabytes;



}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // Both contenders read these same two files, so neither gains from easier input.
    const QString a = dir + "/bench_a.mp4", b = dir + "/bench_b.mp4";
    const QStringList clip = {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"};
    if (!ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=10", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2"} + clip + QStringList{a}) ||
        !ffmpeg(QStringList{"-f", "lavfi", "-i", "smptehdbars=size=1280x720:rate=30:duration=10", "-f", "lavfi", "-i",
                            "sine=frequency=660:sample_rate=44100:duration=10", "-ac", "2"} + clip + QStringList{b})) {
        std::fprintf(stderr, "cannot make the inputs\n");
        return 1;
    }

    // The composition: clip B starts 2 s before clip A ends, on its own tracks.
    auto assetA = Asset::forUrl(a), assetB = Asset::forUrl(b);
    auto composition = Composition::create();
    // With 10 s clips and a 2 s fade, B starts at 8 s and the result lasts 18 s.
    const Time clipLength = Time::make(kClipSeconds, 1), bStart = Time::make(kClipSeconds - kFadeSeconds, 1);
    const TimeRange whole = TimeRange::make(Time::zero(), clipLength);
    // The track IDs are a contract with the code below: 3 and 4 are named by the audio ramps, 1
    // and 2 by the video instruction.
    struct Placement {
        std::shared_ptr<const Asset> asset;
        MediaType type;
        int trackID;
        Time at;
    } placements[] = {{assetA, MediaType::Video, 1, Time::zero()}, {assetB, MediaType::Video, 2, bStart},
                      {assetA, MediaType::Audio, 3, Time::zero()}, {assetB, MediaType::Audio, 4, bStart}};
    for (const Placement& p : placements) {
        auto track = composition->addMutableTrackWithMediaType(p.type, p.trackID);
        // The whole clip goes in at its own offset, so the tracks of A cover 0 to 10 s and those
        // of B 8 to 18 s. An error stops the run before anything is timed.
        if (auto error = track->insertTimeRange(whole, p.asset->tracksWithMediaType(p.type).value(0), p.at)) {
            std::fprintf(stderr, "cannot build the composition: %s\n", qPrintable(error->message));
            return 1;
        }
    }
    // The fade covers 8 s to 10 s, exactly the stretch where both clips are present.
    const TimeRange fade = TimeRange::make(bStart, Time::make(kFadeSeconds, 1));
    auto fadeOut = AudioMixInputParameters::create(3);
    fadeOut->setVolumeRampFromStartVolume(1, 0, fade);
    auto fadeIn = AudioMixInputParameters::create(4);
    fadeIn->setVolumeRampFromStartVolume(0, 1, fade);
    auto audioMix = AudioMix::create();
    audioMix->setInputParameters({fadeOut, fadeIn});
    auto videoComposition = VideoComposition::create();
    videoComposition->setFrameDuration(Time::make(1, 30));
    videoComposition->setRenderSize(QSize(1280, 720));
    auto instruction = VideoCompositionInstruction::create();
    // The compositor needs a frame from each video track to blend them, so both IDs are listed
    // here.
    instruction->setRequiredSourceTrackIDs(QList<int>{1, 2});
    videoComposition->setInstructions({instruction});
    // The factory builds a new compositor on each call and passes it the fade's start and length
    // in seconds, here 8 and 2.
    videoComposition->setCustomVideoCompositorFactory([] { return std::make_shared<CrossFadeCompositor>(kClipSeconds - kFadeSeconds, kFadeSeconds); });

    QElapsedTimer timer;
    // Started before the reader and session are created, so their set-up counts as part of the
    // export time.
    timer.start();
    ExportSession session(CompositionReader::create(composition, videoComposition, audioMix));
    session.setOutputPath(dir + "/bench_ours.mp4");
    session.setRenderSize(QSize(1280, 720));
    session.exportAsynchronously({});
    // This wait runs no Qt events, so a status change that relied on this thread's event loop
    // would never arrive. Polling every 5 ms adds only about that much to the measured time.
    while (session.status() == ExportSession::Status::Waiting || session.status() == ExportSession::Status::Exporting)
        QThread::msleep(5);
    const double ours = timer.elapsed() / 1000.0;
    // Read before the ffmpeg run, so the figure covers this process up to the end of the export.
    const double oursPeak = peakMegabytes(RUSAGE_SELF);
    if (session.status() != ExportSession::Status::Completed) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(session.error().message));
        return 1;
    }

    timer.restart();
    // Both %1 markers take the first argument, giving duration=2, offset=8 and d=2. The offset is
    // where the fade begins in the first input, matching the start of clip B above.
    const QString graph = QStringLiteral("[0:v][1:v]xfade=transition=fade:duration=%1:offset=%2[v];"
                                         "[0:a][1:a]acrossfade=d=%1[a]")
                              .arg(kFadeSeconds)
                              .arg(kClipSeconds - kFadeSeconds);
    if (!ffmpeg(QStringList{"-i", a, "-i", b, "-filter_complex", graph, "-map", "[v]", "-map", "[a]"} +
                X264Settings::highestQuality().ffmpegArguments() +
                QStringList{"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", dir + "/bench_ffmpeg.mp4"})) {
        std::fprintf(stderr, "the ffmpeg tool failed\n");
        return 1;
    }
    // This includes starting the ffmpeg process, just as the export time includes its own set-up.
    const double theirs = timer.elapsed() / 1000.0;

    std::printf("export_wall_seconds: %.2f\n", ours);
    std::printf("ffmpeg_wall_seconds: %.2f\n", theirs);
    // Above 1 the export is the slower one: 6 s against 4 s prints 1.50.
    std::printf("export_to_ffmpeg_ratio: %.2f\n", ours / theirs);
    std::printf("export_peak_memory_mb: %.0f\n", oursPeak);
    // Child usage counts only processes that have ended and been waited for, so it is read after
    // the ffmpeg run.
    std::printf("ffmpeg_peak_memory_mb: %.0f\n", peakMegabytes(RUSAGE_CHILDREN));
    return 0;
}
