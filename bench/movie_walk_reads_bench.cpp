// movie_walk_reads_bench — what a movie's load reads of a long recording in fragments: 600 s of 320x180
// pictures at 10 a second (lossless, so each fragment's media data is larger than FFmpeg's 32 KB buffer)
// with sound, a key picture and so a fragment every half second (1,200), made here with the ffmpeg tool. For
// the walk over the box headers at the top of the file that tells a whole movie from a cut one, and for the
// whole load of the asset: how many read calls the process made
// (/proc/self/io syscr) and how many bytes they returned (rchar, from the page cache or the disk alike; a
// network mount pays for each). The walk is measured as the asset reads (the 4 KB page where each header
// starts, through a reader that reads just that) and, for comparison, through a reader with FFmpeg's usual
// 32 KB buffer, which fills the whole buffer at each page. And for the walk as the asset reads: how many 4 KB
// pages of the file its reads span, counted for each read (what storage that keeps nothing reads for it).
//   movie_walk_reads_bench
#include "bench/BenchSupport.h"
#include "platform/media/Asset.h"
#include "platform/media/FFmpegInput.h"
#include "platform/media/MovieTrackLengths.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <functional>

namespace {

struct Reads {
    long long calls = 0;
    long long bytes = 0;
};

// The read calls and bytes of this process so far.
Reads readsSoFar() {
    Reads reads;
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return reads;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscr: ")) reads.calls = line.mid(7).toLongLong();
        if (line.startsWith("rchar: ")) reads.bytes = line.mid(7).toLongLong();
    }
    return reads;
}

Reads between(const Reads& before, const Reads& after) {
    return {after.calls - before.calls, after.bytes - before.bytes};
}

// What `work` reads, less what reading the figures reads.
Reads readsOf(const std::function<void()>& work) {
    const Reads before = readsSoFar();
    const Reads measuring = between(before, readsSoFar());
    const Reads start = readsSoFar();
    work();
    const Reads all = between(start, readsSoFar());
    return {all.calls - measuring.calls, all.bytes - measuring.bytes};
}

// The boxes named "moof" at the top of the file.
int fragmentsIn(const QByteArray& file) {
    int count = 0;
    for (qsizetype at = 0; at + 8 <= file.size();) {
        const quint64 size = qFromBigEndian<quint32>(file.constData() + at);
        if (size < 8) break;
        count += file.mid(at + 4, 4) == "moof";
        at += qsizetype(size);
    }
    return count;
}

// The 4 KB pages of the file at `path` that the reads of the walk over its box headers span, summed over
// its reads (through a reader that reads what it is asked, as the asset's does); -1 when it cannot read.
long long pagesTheWalkReads(const QString& path) {
    struct Reader {
        QFile file;
        long long pages = 0;
    } reader;
    reader.file.setFileName(path);
    if (!reader.file.open(QIODevice::ReadOnly)) return -1;
    const auto read = [](void* opaque, uint8_t* to, int size) -> int {
        auto* r = static_cast<Reader*>(opaque);
        const qint64 at = r->file.pos();
        const qint64 n = r->file.read(reinterpret_cast<char*>(to), size);
        if (n <= 0) return AVERROR_EOF;
        r->pages += (at + n - 1) / 4096 - at / 4096 + 1;
        return int(n);
    };
    const auto seek = [](void* opaque, int64_t offset, int whence) -> int64_t {
        auto* r = static_cast<Reader*>(opaque);
        if (whence == AVSEEK_SIZE) return r->file.size();
        return whence == SEEK_SET && r->file.seek(offset) ? offset : -1;
    };
    auto* buffer = static_cast<unsigned char*>(av_malloc(4096));
    AVIOContext* io = avio_alloc_context(buffer, 4096, 0, &reader, read, nullptr, seek);
    if (!io) return -1;
    io->direct = 1;
    const bool cut = media::ff::fileEndsInsideTheMovie(io);
    av_freep(&io->buffer);
    avio_context_free(&io);
    return cut ? -1 : reader.pages;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("recording.mp4");
    if (!benchsupport::ffmpeg({"-f",        "lavfi",
                               "-i",        "testsrc2=size=320x180:rate=10:duration=600",
                               "-f",        "lavfi",
                               "-i",        "sine=frequency=440:sample_rate=44100:duration=600",
                               "-c:v",      "libx264",
                               "-preset",   "ultrafast",
                               "-qp",       "0",
                               "-g",        "5",
                               "-c:a",      "aac",
                               "-b:a",      "32k",
                               "-movflags", "+frag_keyframe+delay_moov",
                               path})) {
        std::fprintf(stderr, "cannot make the recording\n");
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const int fragments = fragmentsIn(file.readAll());
    const qint64 size = file.size();
    file.close();

    // Once before measuring: the first call loads FFmpeg's libraries, which reads them.
    media::ff::readMovieStructure(path);
    bool cut = true;
    const Reads walk = readsOf([&] { cut = media::ff::readMovieStructure(path).endsInsideTheMovie; });
    bool cutBuffered = true;
    const Reads buffered = readsOf([&] {
        AVIOContext* io = nullptr;
        if (avio_open2(&io, QFile::encodeName(path).constData(), AVIO_FLAG_READ, nullptr, nullptr) < 0)
            return;
        cutBuffered = media::ff::fileEndsInsideTheMovie(io);
        avio_closep(&io);
    });
    const long long pages = pagesTheWalkReads(path);
    std::shared_ptr<const media::Asset> asset;
    const Reads load = readsOf([&] { asset = media::Asset::load(path); });
    if (cut || cutBuffered || pages < 0 || !asset->isReadable() || asset->isCutShort()) {
        std::fprintf(stderr, "the whole recording read as cut short or unreadable\n");
        return 1;
    }
    std::printf("file_megabytes: %.1f\n", double(size) / 1e6);
    std::printf("fragments: %d\n", fragments);
    std::printf("duration_seconds: %.1f\n", asset->duration().seconds());
    std::printf("header_walk_read_calls: %lld\n", walk.calls);
    std::printf("header_walk_read_bytes: %lld\n", walk.bytes);
    std::printf("header_walk_pages_read: %lld\n", pages);
    std::printf("header_walk_with_32k_buffer_read_calls: %lld\n", buffered.calls);
    std::printf("header_walk_with_32k_buffer_read_bytes: %lld\n", buffered.bytes);
    std::printf("asset_load_read_calls: %lld\n", load.calls);
    std::printf("asset_load_read_bytes: %lld\n", load.bytes);
    return 0;
}
