// Timeline caches: the waveform reader on a 10-minute stereo mp3 and a 10-minute 1280x720 mp4 with AAC,
// each beside the ffmpeg tool decoding the same sound to nothing (ratio = reader ÷ tool); a visible strip
// of 16 thumbnails of a 1080p clip with a 10 s key-frame interval on a cold cache (time to the last tile);
// and a cache miss until its file is written (ms per frame). Makes its own inputs.
#include "BenchSupport.h"
#include "TimelineBenchSupport.h"

#include "Veltrane/Edit/ZQAssetThumb.h"
#include "app/timeline/ZQImageManger.h"
#include "platform/core/WorkerPool.h"
#include "platform/media/Asset.h"
#include "platform/media/WaveformReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

using benchsupport::line;
using benchsupport::msOf;

void compareReader(const char* label, const QString& path) {
    // The better of two runs each, so the page cache treats both alike.
    double reader = 1e300, tool = 1e300;
    for (int run = 0; run < 2; ++run) {
        reader = std::min(reader, msOf([&] { media::WaveformReader::decode(path, media::WaveformReader::kPointCount); }));
        tool = std::min(tool, msOf([&] { benchsupport::ffmpeg({"-i", path, "-vn", "-f", "null", "-"}); }));
    }
    line(qPrintable(QStringLiteral("waveform_%1_ms").arg(label)), reader);
    line(qPrintable(QStringLiteral("ffmpeg_null_%1_ms").arg(label)), tool);
    line(qPrintable(QStringLiteral("waveform_%1_ratio").arg(label)), reader / tool);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mp3 = home.filePath("music.mp3");
    const QString mp4 = home.filePath("movie.mp4");
    const QString hd = home.filePath("hd.mp4");
    const bool made =
        benchsupport::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=600", "-ac", "2",
                              "-c:a", "libmp3lame", "-b:a", "192k", mp3}) &&
        benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=600", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=48000:duration=600", "-ac", "2", "-c:v", "libx264",
                              "-preset", "ultrafast", "-c:a", "aac", "-shortest", mp4}) &&
        benchsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=90", "-c:v", "libx264",
                              "-preset", "ultrafast", "-g", "300", "-keyint_min", "300", "-sc_threshold", "0", hd});
    if (!made) {
        std::fprintf(stderr, "could not make the inputs\n");
        return 1;
    }
    compareReader("mp3", mp3);
    compareReader("mp4", mp4);

    // A visible strip: 16 tiles, 5 s apart, none cached yet.
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(hd));
    int arrived = 0;
    const double strip = msOf([&] {
        for (int i = 0; i < 16; ++i)
            ZQImageManger::getImageFilePath(hd, float(i * 5 + 2), thumb, [&](const QImage&) { ++arrived; });
        waitFor([&] { return arrived == 16; });
    });
    line("strip_16_tiles_cold_ms", strip);
    line("strip_tiles_arrived", arrived);

    // Misses one at a time, each until its 120-point file is on disk.
    const int misses = 10;
    int written = 0;
    const double total = msOf([&] {
        for (int i = 0; i < misses; ++i) {
            const float t = float(i * 7 + 1.3);
            const QString file = ZQImageManger::cacheFilePath(hd, t);
            ZQImageManger::getImageFilePath(hd, t, thumb, [](const QImage&) {});
            if (waitFor([&] { return QFile::exists(file); })) ++written;
        }
    });
    line("miss_to_written_file_ms_per_frame", total / misses);
    line("miss_files_written", written);
    core::WorkerPool::global().waitUntilIdle();
    return 0;
}
