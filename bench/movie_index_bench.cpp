// movie_index_bench — the asset reader fed MPEG-4 files whose movie index is damaged in every way listed
// here, starting from movies it makes itself (2 s, 30 pictures a second, a tone) whose pictures' media
// header gives no time scale, so each load repairs their timing from the movie box:
//   - every box of the file given a 32-bit size of 0, 1, 7, 8, one less or more than its own, its
//     remaining room and one past it, 2^31 - 1, 2^31 and 2^32 - 1, and 64-bit sizes around those and
//     around 2^63;
//   - every 32-bit word at the start of the movie, track, media and edit-list headers and of the sample
//     tables given 0, 1, 2^31 - 1, 2^31 and 2^32 - 1 (counts, scales, durations, IDs, versions);
//   - every box renamed free, hoov, moov, trak or mdat;
//   - the file cut at each box's start, header and end, and every 61 bytes through the index;
//   - seeded random bytes written over the index.
// For each movie: how many files it tried, how many loaded and were refused, how many loaded with a
// picture track outside 1 to 240 pictures a second (repaired ones, and ones whose damaged media header
// gives a time scale of its own), and the slowest load. Build it in the sanitizer tree too
// (-DVT_BUILD_BENCH=ON) to run every load under ASan+UBSan. Labels of the odd loads go to stderr.
//   movie_index_bench [--random N] [--outcomes] [--write LABEL PATH]
// (--outcomes names each file and how its load ended on stderr, to compare two builds)
// (--write saves the file of that label, as stderr names it, to PATH instead of loading anything)
#include "bench/BenchSupport.h"
#include "platform/media/Asset.h"

#include "Mp4Boxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <random>
#include <vector>

using namespace media;
namespace mp4 = testsupport::mp4;

namespace {

struct Crafted {
    QString label;
    QByteArray bytes;
};

// Every box from `from` to `to` of `file`, going into the boxes that hold others.
void collectBoxes(const QByteArray& file, qsizetype from, qsizetype to, QList<mp4::Box>& boxes) {
    for (qsizetype at = from; at + 8 <= to;) {
        mp4::Box box{at, qsizetype(mp4::get32(file, at)), 8};
        if (box.size == 1 && at + 16 <= to) {
            box.size = qsizetype(qFromBigEndian<quint64>(file.constData() + at + 8));
            box.header = 16;
        } else if (box.size == 0) {
            box.size = to - at;
        }
        if (box.size < box.header || box.size > to - at) return;
        boxes.append(box);
        const QByteArray type = file.mid(at + 4, 4);
        if (mp4::isContainer(type) || type == "dinf" || type == "udta")
            collectBoxes(file, at + 8, at + box.size, boxes);
        at += box.size;
    }
}

QString typeAt(const QByteArray& file, const mp4::Box& box) {
    return QString::fromLatin1(file.mid(box.at + 4, 4).toHex()) + "(" +
           QString::fromLatin1(file.mid(box.at + 4, 4)) + ")";
}

std::vector<Crafted> craftAll(const QByteArray& base, const QString& name, int randomCount) {
    std::vector<Crafted> out;
    const auto movie = mp4::find(base, "moov");
    QList<mp4::Box> boxes;
    collectBoxes(base, 0, base.size(), boxes);
    const qsizetype fileSize = base.size();
    auto add = [&](const QString& label, QByteArray bytes) {
        out.push_back({name + ": " + label, std::move(bytes)});
    };

    for (const mp4::Box& box : boxes) {
        const QString where = QStringLiteral("%1 at %2").arg(typeAt(base, box)).arg(box.at);
        const quint64 room = quint64(fileSize - box.at);
        const quint64 narrow[] = {0,
                                  1,
                                  7,
                                  8,
                                  quint64(box.size) - 1,
                                  quint64(box.size) + 1,
                                  room,
                                  room + 1,
                                  0x7FFFFFFFu,
                                  0x80000000u,
                                  0xFFFFFFFFu};
        for (quint64 size : narrow) {
            QByteArray f = base;
            mp4::put32(f, box.at, quint32(size));
            add(QStringLiteral("%1 size %2").arg(where).arg(size), f);
        }
        const quint64 wide[] = {0,
                                1,
                                8,
                                15,
                                16,
                                quint64(box.size),
                                quint64(box.size) + 8,
                                room,
                                room + 1,
                                0xFFFFFFFFu,
                                (quint64(1) << 63) - 1,
                                quint64(1) << 63,
                                (quint64(1) << 63) + 7,
                                (quint64(1) << 63) + 8,
                                ~quint64(0)};
        if (box.at + 16 <= fileSize)
            for (quint64 size : wide) {
                QByteArray f = base;
                mp4::put32(f, box.at, 1);
                qToBigEndian<quint64>(size, f.data() + box.at + 8);
                add(QStringLiteral("%1 64-bit size %2").arg(where).arg(size), f);
            }
        for (const char* type : {"free", "hoov", "moov", "trak", "mdat"}) {
            QByteArray f = base;
            f.replace(box.at + 4, 4, type);
            add(QStringLiteral("%1 named %2").arg(where, type), f);
        }
        for (qsizetype cut : {box.at, box.at + 4, box.at + box.header, box.at + box.size - 1})
            if (cut > 0 && cut < fileSize)
                add(QStringLiteral("%1 cut at %2").arg(where).arg(cut), base.left(cut));
        // The words of the headers and tables the reader and FFmpeg take counts, scales and lengths from.
        const QByteArray type = base.mid(box.at + 4, 4);
        if (mp4::isContainer(type) || type == "mdat" || type == "ftyp" || type == "free") continue;
        for (qsizetype at = box.at + box.header; at + 4 <= box.at + std::min<qsizetype>(box.size, 52);
             at += 4)
            for (quint32 value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
                QByteArray f = base;
                mp4::put32(f, at, value);
                add(QStringLiteral("%1 word at +%2 = %3").arg(where).arg(at - box.at).arg(value), f);
            }
    }
    for (qsizetype cut = movie->at; cut < movie->at + movie->size; cut += 61)
        add(QStringLiteral("cut at %1").arg(cut), base.left(cut));

    std::mt19937 random(20240611);
    const quint8 specials[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    for (int n = 0; n < randomCount; ++n) {
        QByteArray f = base;
        const int writes = 1 + int(random() % 8);
        for (int w = 0; w < writes; ++w) {
            const qsizetype at = movie->at + qsizetype(random() % quint32(movie->size));
            f[at] = char(random() % 2 ? specials[random() % 5] : quint8(random()));
        }
        add(QStringLiteral("random %1").arg(n), f);
    }
    return out;
}

// The movie: `video` with the media header of its pictures saying 0 ticks a second; with its sound, the
// sound's edit list presents its first second only.
QByteArray damagedTimescale(const QString& path, bool withSound) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    const auto movieHeader = mp4::find(bytes, "moov/mvhd");
    const auto pictures = mp4::find(bytes, "moov/trak/mdia/mdhd", 0);
    if (!movieHeader || !pictures) return {};
    mp4::put32(bytes, pictures->at + 20, 0);
    if (withSound) {
        const auto soundEdits = mp4::find(bytes, "moov/trak/edts/elst", 1);
        if (soundEdits) mp4::put32(bytes, soundEdits->at + 16, mp4::get32(bytes, movieHeader->at + 20));
    }
    return bytes;
}

// Whether the media header of the first track, where a walk by path finds it, still says 0 ticks a
// second: its pictures are then timed by the repair, not by a time scale the damage wrote.
bool picturesStillWithoutTimescale(const QByteArray& bytes) {
    const auto header = mp4::find(bytes, "moov/trak/mdia/mdhd", 0);
    if (!header || header->header != 8 || header->at + header->size > bytes.size()) return false;
    const bool wide = bytes[header->at + 8] == 1;
    const qsizetype scaleAt = header->at + (wide ? 28 : 20);
    return scaleAt + 4 <= header->at + header->size && mp4::get32(bytes, scaleAt) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int randomCount = 1000;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--random"); i >= 0 && i + 1 < args.size())
        randomCount = args[i + 1].toInt();
    const bool outcomes = args.contains("--outcomes");
    QString writeLabel, writePath;
    if (const qsizetype i = args.indexOf("--write"); i >= 0 && i + 2 < args.size()) {
        writeLabel = args[i + 1];
        writePath = args[i + 2];
    }

    QTemporaryDir dir;
    const QString sourced = dir.filePath("av.mp4"), indexFirst = dir.filePath("av_first.mp4"),
                  silent = dir.filePath("pictures.mp4");
    const QStringList input{"-f",   "lavfi", "-i",   "testsrc=size=160x120:rate=30",
                            "-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=44100",
                            "-t",   "2",     "-c:v", "libx264",
                            "-g",   "15",    "-c:a", "aac",
                            "-b:a", "64k"};
    if (!benchsupport::ffmpeg(input + QStringList{sourced}) ||
        !benchsupport::ffmpeg(input + QStringList{"-movflags", "+faststart", indexFirst}) ||
        !benchsupport::ffmpeg(input + QStringList{"-an", silent})) {
        std::fprintf(stderr, "cannot make the movies\n");
        return 1;
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } movies[] = {
        {"index_last", damagedTimescale(sourced, true)},
        {"index_first", damagedTimescale(indexFirst, true)},
        {"pictures_only", damagedTimescale(silent, false)},
    };
    int total = 0;
    double slowestOverall = 0;
    for (const auto& movie : movies) {
        if (movie.bytes.isEmpty()) {
            std::fprintf(stderr, "cannot read %s\n", movie.name);
            return 1;
        }
        const std::vector<Crafted> crafted =
            craftAll(movie.bytes, QString::fromLatin1(movie.name), randomCount);
        if (!writeLabel.isEmpty()) {
            for (const Crafted& c : crafted) {
                QFile out(writePath);
                if (c.label == writeLabel)
                    return out.open(QIODevice::WriteOnly) && out.write(c.bytes) == c.bytes.size() ? 0 : 1;
            }
            continue;
        }
        int readable = 0, refused = 0, implausible = 0, implausibleRepaired = 0;
        double slowest = 0;
        QString slowestLabel;
        for (size_t i = 0; i < crafted.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("crafted_%1_%2.mp4").arg(movie.name).arg(i));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(crafted[i].bytes) != crafted[i].bytes.size())
                return 1;
            out.close();
            QElapsedTimer timer;
            timer.start();
            const auto asset = Asset::load(path);
            const double ms = timer.nsecsElapsed() / 1e6;
            QFile::remove(path);
            if (ms > slowest) {
                slowest = ms;
                slowestLabel = crafted[i].label;
            }
            if (outcomes) {
                std::fprintf(stderr, "outcome %s: %s", qPrintable(crafted[i].label),
                             asset->isReadable() ? "loaded" : "refused");
                for (const AssetTrack& video : asset->tracksWithMediaType(MediaType::Video))
                    std::fprintf(stderr, " %.3f s at %.3f/s", video.timeRange().duration.seconds(),
                                 video.nominalFrameRate());
                std::fprintf(stderr, "\n");
            }
            if (!asset->isReadable()) {
                ++refused;
                continue;
            }
            ++readable;
            for (const AssetTrack& video : asset->tracksWithMediaType(MediaType::Video)) {
                const double rate = video.nominalFrameRate();
                if (rate < 1 || rate > 240) {
                    const bool repaired = picturesStillWithoutTimescale(crafted[i].bytes);
                    ++(repaired ? implausibleRepaired : implausible);
                    std::fprintf(stderr, "%s: %.3f pictures a second over %.3f s (%s)\n",
                                 qPrintable(crafted[i].label), rate, video.timeRange().duration.seconds(),
                                 repaired ? "repaired" : "a time scale in the media header");
                }
            }
        }
        total += int(crafted.size());
        slowestOverall = std::max(slowestOverall, slowest);
        std::printf("%s_files: %zu\n", movie.name, crafted.size());
        std::printf("%s_loaded: %d\n", movie.name, readable);
        std::printf("%s_refused: %d\n", movie.name, refused);
        std::printf("%s_repaired_pictures_outside_1_to_240_per_second: %d\n", movie.name,
                    implausibleRepaired);
        std::printf("%s_other_pictures_outside_1_to_240_per_second: %d\n", movie.name, implausible);
        std::printf("%s_slowest_load_ms: %.1f\n", movie.name, slowest);
        std::fprintf(stderr, "%s slowest: %s\n", movie.name, qPrintable(slowestLabel));
    }
    if (!writeLabel.isEmpty()) {
        std::fprintf(stderr, "no file labelled %s\n", qPrintable(writeLabel));
        return 1;
    }
    std::printf("files: %d\n", total);
    std::printf("slowest_load_ms: %.1f\n", slowestOverall);
    return 0;
}
