// deinterlace_bench — what deinterlacing costs an export: makes a 1080i25 clip (two fields 1/50 s apart
// woven into each frame, coded interlaced and flagged so) and the same woven pictures coded and flagged
// progressive, then for each decodes every frame and exports it at 1920x1080, and prints the wall and CPU
// times of both and their ratios.
//
//   deinterlace_bench [work folder]      (default: a temporary folder, removed afterwards)
#include "bench/BenchSupport.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/ExportSession.h"
#include "platform/media/VideoComposition.h"
#include "platform/media/VideoDecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>

using namespace media;

namespace {

constexpr int kSeconds = 4;

struct Cost {
    double wall = -1;
    double cpu = -1;
};

double selfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return benchsupport::cpuSeconds(usage);
}

// Decodes every frame at full size; answers the cost and the number of frames.
Cost decodeAll(const QString& path, int& frames) {
    frames = 0;
    QElapsedTimer timer;
    timer.start();
    const double cpu = selfCpuSeconds();
    VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
    if (!opened.decoder) return {};
    for (auto r = opened.decoder->nextFrame(); r.error.isNull(); r = opened.decoder->nextFrame()) ++frames;
    return {timer.elapsed() / 1000.0, selfCpuSeconds() - cpu};
}

// Exports the clip alone at its own size and frame rate.
Cost exportClip(const QString& path, const QString& out) {
    auto asset = Asset::load(path);
    auto composition = Composition::create();
    auto track = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    if (track->insertTimeRange(TimeRange::make(Time::zero(), Time::make(kSeconds, 1)),
                               asset->tracksWithMediaType(MediaType::Video).value(0), Time::zero()))
        return {};
    auto videoComposition = VideoComposition::create();
    videoComposition->setFrameDuration(Time::make(1, 25));
    videoComposition->setRenderSize(QSize(1920, 1080));
    QElapsedTimer timer;
    timer.start();
    const double cpu = selfCpuSeconds();
    ExportSession session(CompositionReader::create(composition, videoComposition, nullptr));
    session.setOutputPath(out);
    session.setRenderSize(QSize(1920, 1080));
    session.exportAsynchronously({});
    while (session.status() == ExportSession::Status::Waiting ||
           session.status() == ExportSession::Status::Exporting)
        QThread::msleep(5);
    if (session.status() != ExportSession::Status::Completed) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(session.error().message));
        return {};
    }
    return {timer.elapsed() / 1000.0, selfCpuSeconds() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString interlaced = dir + "/bench_1080i.mp4", progressive = dir + "/bench_1080p.mp4";
    // A test pattern with a bar crossing it at 1200 px/s, at 50 pictures a second woven into 25 frames.
    const QStringList source = {
        "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1920x1080:rate=50:duration=%1").arg(kSeconds),
        "-f", "lavfi", "-i", "color=c=white:size=64x1080:rate=50"};
    const QString weave =
        "[0][1]overlay=x='mod(1200*t\\,1856)':y=0:shortest=1,tinterlace=mode=interleave_top";
    const QStringList x264 = {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"};
    if (!benchsupport::ffmpeg(source + QStringList{"-filter_complex", weave + ",setfield=tff"} + x264 +
                              QStringList{"-flags", "+ildct+ilme", "-field_order", "tt", interlaced}) ||
        !benchsupport::ffmpeg(source + QStringList{"-filter_complex", weave + ",setfield=prog"} + x264 +
                              QStringList{"-field_order", "progressive", progressive})) {
        std::fprintf(stderr, "cannot make the inputs\n");
        return 1;
    }

    int progressiveFrames = 0, interlacedFrames = 0;
    // The first run loads the libraries; it is not counted.
    decodeAll(progressive, progressiveFrames);
    const Cost progressiveDecode = decodeAll(progressive, progressiveFrames);
    const Cost interlacedDecode = decodeAll(interlaced, interlacedFrames);
    const Cost progressiveExport = exportClip(progressive, dir + "/bench_out_p.mp4");
    const Cost interlacedExport = exportClip(interlaced, dir + "/bench_out_i.mp4");
    if (progressiveDecode.wall < 0 || interlacedDecode.wall < 0 || progressiveExport.wall < 0 ||
        interlacedExport.wall < 0)
        return 1;

    std::printf("frames_progressive: %d\n", progressiveFrames);
    std::printf("frames_interlaced: %d\n", interlacedFrames);
    std::printf("decode_progressive_wall_seconds: %.3f\n", progressiveDecode.wall);
    std::printf("decode_interlaced_wall_seconds: %.3f\n", interlacedDecode.wall);
    std::printf("decode_progressive_cpu_seconds: %.3f\n", progressiveDecode.cpu);
    std::printf("decode_interlaced_cpu_seconds: %.3f\n", interlacedDecode.cpu);
    std::printf("decode_interlaced_to_progressive_wall_ratio: %.2f\n",
                interlacedDecode.wall / progressiveDecode.wall);
    std::printf("export_progressive_wall_seconds: %.3f\n", progressiveExport.wall);
    std::printf("export_interlaced_wall_seconds: %.3f\n", interlacedExport.wall);
    std::printf("export_progressive_cpu_seconds: %.3f\n", progressiveExport.cpu);
    std::printf("export_interlaced_cpu_seconds: %.3f\n", interlacedExport.cpu);
    std::printf("export_interlaced_to_progressive_wall_ratio: %.2f\n",
                interlacedExport.wall / progressiveExport.wall);
    return 0;
}
