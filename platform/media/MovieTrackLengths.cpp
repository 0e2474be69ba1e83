#include "platform/media/MovieTrackLengths.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/macros.h>
}

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace media::ff {

namespace {

constexpr uint64_t kLargestMovieBox = uint64_t(64) << 20;

uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// A number the file gives as unsigned, as a length: none when it does not fit a signed 64-bit number.
std::optional<int64_t> asLength(uint64_t value) {
    if (value > uint64_t(INT64_MAX)) return std::nullopt;
    return int64_t(value);
}

// The boxes inside bytes [from, to) of `box`, each as (type, first byte of its contents, end). Stops at
// the first box whose size is smaller than its header or runs past `to`.
template <typename F>
void forEachBox(const QByteArray& box, qsizetype from, qsizetype to, F&& f) {
    while (to - from >= 8) {
        uint64_t size = bigEndian(box, from, 4);
        qsizetype header = 8;
        if (size == 1) {
            if (to - from < 16) return;
            size = bigEndian(box, from + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = uint64_t(to - from);
        }
        if (size < uint64_t(header) || size > uint64_t(to - from)) return;
        f(box.mid(from + 4, 4), from + header, from + qsizetype(size));
        from += qsizetype(size);
    }
}

// What an edit list presents: the sum of its edits that show media (an empty edit only delays the
// track). None when the list is cut short or its sum does not fit.
std::optional<int64_t> editedLength(const QByteArray& moov, qsizetype at, qsizetype end) {
    if (end - at < 8) return std::nullopt;
    const bool wide = moov[at] == 1;
    const qsizetype entry = wide ? 20 : 12;
    const uint64_t count = bigEndian(moov, at + 4, 4);
    if (count > uint64_t((end - at - 8) / entry)) return std::nullopt;
    int64_t sum = 0;
    for (qsizetype i = 0; i < qsizetype(count); ++i) {
        const qsizetype e = at + 8 + i * entry;
        const int64_t start =
            wide ? int64_t(bigEndian(moov, e + 8, 8)) : int64_t(int32_t(bigEndian(moov, e + 4, 4)));
        if (start == -1) continue;
        const std::optional<int64_t> duration = asLength(bigEndian(moov, e, wide ? 8 : 4));
        if (!duration || __builtin_add_overflow(sum, *duration, &sum)) return std::nullopt;
    }
    return sum;
}

// A track's ID and presented length: the sum of its edits, or, without a usable edit list, its track
// header's duration.
MovieTrackLengths::Track trackLength(const QByteArray& moov, qsizetype from, qsizetype to) {
    MovieTrackLengths::Track track;
    int64_t header = -1;
    std::optional<int64_t> edits;
    forEachBox(moov, from, to, [&](const QByteArray& type, qsizetype at, qsizetype end) {
        if (type == "tkhd" && end - at >= 24) {
            const bool wide = moov[at] == 1;
            if (wide && end - at < 36) return;
            track.id = int64_t(bigEndian(moov, at + (wide ? 20 : 12), 4));
            header = asLength(bigEndian(moov, at + (wide ? 28 : 20), wide ? 8 : 4)).value_or(-1);
        } else if (type == "edts") {
            forEachBox(moov, at, end, [&](const QByteArray& inner, qsizetype listAt, qsizetype listEnd) {
                if (inner == "elst") edits = editedLength(moov, listAt, listEnd);
            });
        }
    });
    track.presented = edits && *edits > 0 ? *edits : header;
    return track;
}

// Where a movie box lies in the file: its contents' first byte and their size.
struct MovieBox {
    int64_t contents = 0;
    uint64_t size = 0;
};

// Finds the movie box among the top-level boxes of `io` (a file of `fileSize` bytes). Each step moves
// forward by a box that lies wholly within the file, so the walk ends at the file's end at the latest.
std::optional<MovieBox> findMovieBox(AVIOContext* io, int64_t fileSize) {
    std::optional<MovieBox> renamed;  // a "free" or "hoov" box holding a movie header
    for (int64_t at = 0; fileSize - at >= 8;) {
        if (avio_seek(io, at, SEEK_SET) < 0) break;
        const uint64_t left = uint64_t(fileSize - at);
        uint64_t size = avio_rb32(io);
        const uint32_t type = avio_rb32(io);
        uint64_t header = 8;
        if (size == 1) {
            if (left < 16) break;
            size = avio_rb64(io);
            header = 16;
        } else if (size == 0) {
            size = left;
        }
        if (size < header || size > left) break;
        const MovieBox box{at + int64_t(header), size - header};
        if (type == MKBETAG('m', 'o', 'o', 'v')) return box;
        if (!renamed && (type == MKBETAG('f', 'r', 'e', 'e') || type == MKBETAG('h', 'o', 'o', 'v')) &&
            box.size >= 8) {
            avio_skip(io, 4);
            if (avio_rb32(io) == MKBETAG('m', 'v', 'h', 'd')) renamed = box;
        }
        at += int64_t(size);
    }
    return renamed;
}

QByteArray readMovieBox(AVIOContext* io) {
    QByteArray moov;
    const std::optional<MovieBox> box = findMovieBox(io, avio_size(io));
    if (box && box->size > 0 && box->size <= kLargestMovieBox &&
        avio_seek(io, box->contents, SEEK_SET) >= 0) {
        moov.resize(qsizetype(box->size));
        const int read = avio_read(io, reinterpret_cast<unsigned char*>(moov.data()), int(box->size));
        moov.resize(read > 0 ? read : 0);
    }
    return moov;
}

}  // namespace

int64_t MovieTrackLengths::presentedLength(unsigned index, int streamId) const {
    if (index >= tracks.size() || tracks[index].id != int64_t(uint32_t(streamId))) return -1;
    return tracks[index].presented;
}

MovieTrackLengths readMovieTrackLengths(AVIOContext* io) {
    MovieTrackLengths lengths;
    const QByteArray moov = readMovieBox(io);
    forEachBox(moov, 0, moov.size(), [&](const QByteArray& type, qsizetype at, qsizetype end) {
        if (type == "mvhd" && end - at >= 20) {
            const bool wide = moov[at] == 1;
            if (end - at < (wide ? 24 : 16)) return;
            const uint64_t scale = bigEndian(moov, at + (wide ? 20 : 12), 4);
            lengths.foundMovieHeader = true;
            lengths.movieTimescale = scale <= uint64_t(INT32_MAX) ? int64_t(scale) : 0;
        } else if (type == "trak") {
            lengths.tracks.push_back(trackLength(moov, at, end));
        }
    });
    return lengths;
}

}  // namespace media::ff
