#include "platform/media/MovieTrackLengths.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/macros.h>
}

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace media::ff {

namespace {

using Bytes = std::span<const uint8_t>;

// The most of the file's index this reader holds in memory.
constexpr uint64_t kLargestIndex = uint64_t(64) << 20;

uint64_t bigEndian(const uint8_t* bytes, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

// A number the file gives as unsigned, as a length: none when it does not fit a signed 64-bit number.
std::optional<int64_t> asLength(uint64_t value) {
    if (value > uint64_t(INT64_MAX)) return std::nullopt;
    return int64_t(value);
}

// Whether a duration field of `size` bytes holds all ones: the writer did not know the length (a live
// recording, a packager's), which is no claim of one.
bool isUnknownDuration(uint64_t value, int size) {
    return value == (size == 8 ? UINT64_MAX : uint64_t(UINT32_MAX));
}

// A duration field of `size` bytes at `bytes` as a length: none when it is unknown or does not fit.
std::optional<int64_t> durationAt(const uint8_t* bytes, int size) {
    const uint64_t value = bigEndian(bytes, size);
    if (isUnknownDuration(value, size)) return std::nullopt;
    return asLength(value);
}

// A box as FFmpeg reads its header: its type, the size of its header and the size of its contents.
struct BoxHeader {
    uint32_t type = 0;
    uint64_t header = 8;
    uint64_t contents = 0;
    bool runsPastRoom = false;  // the size it gives runs past `room`; its contents were cut there
    uint64_t size() const { return header + contents; }
};

// The box that starts with `head` (its first 16 bytes, or all of `room` when fewer), with `room` bytes
// left before its parent or the file ends. As FFmpeg reads it: a size of 0, or a 64-bit size of 8, runs
// to that end, and contents that run past it end there. None where FFmpeg stops walking: fewer than 8
// bytes left, a size smaller than its header, or a 64-bit size past INT64_MAX + 8 (FFmpeg keeps the size
// less 8 as a signed number and stops at a negative one).
std::optional<BoxHeader> readBoxHeader(const uint8_t* head, uint64_t room) {
    if (room < 8) return std::nullopt;
    BoxHeader box;
    box.type = uint32_t(bigEndian(head + 4, 4));
    const uint64_t size = bigEndian(head, 4);
    if (size == 1 && room >= 16) {
        box.header = 16;
        const uint64_t wide = bigEndian(head + 8, 8);
        if (wide == 8) {
            box.contents = room - 16;
        } else {
            if (wide < 16 || wide - 8 > uint64_t(INT64_MAX)) return std::nullopt;
            box.contents = wide - 16;
        }
    } else if (size == 0) {
        box.contents = room - 8;
    } else {
        if (size < 8) return std::nullopt;
        box.contents = size - 8;
    }
    box.runsPastRoom = box.contents > room - box.header;
    box.contents = std::min(box.contents, room - box.header);
    return box;
}

// Where a container's walk ends besides its end: FFmpeg reads track and media data boxes only at the top
// of the file or of the movie, and stops reading any other container at one.
enum class Container { Movie, Other };

// Calls f(type, contents) for each box in `bytes`, the contents of a container, in order.
template <typename F>
void forEachBox(Bytes bytes, Container container, F&& f) {
    for (size_t at = 0;;) {
        const Bytes rest = bytes.subspan(at);
        const std::optional<BoxHeader> box = readBoxHeader(rest.data(), rest.size());
        if (!box) return;
        if (container == Container::Other &&
            (box->type == MKBETAG('t', 'r', 'a', 'k') || box->type == MKBETAG('m', 'd', 'a', 't')))
            return;
        f(box->type, rest.subspan(box->header, box->contents));
        at += box->size();
    }
}

// What an edit list presents: the sum of its edits that show media (an empty edit only delays the
// track). None when the list is cut short or its sum does not fit.
std::optional<int64_t> editedLength(Bytes list) {
    if (list.size() < 8) return std::nullopt;
    const bool wide = list[0] == 1;
    const size_t entry = wide ? 20 : 12;
    const uint64_t count = bigEndian(&list[4], 4);
    if (count > (list.size() - 8) / entry) return std::nullopt;
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = &list[8 + i * entry];
        const int64_t start = wide ? int64_t(bigEndian(e + 8, 8)) : int64_t(int32_t(bigEndian(e + 4, 4)));
        if (start == -1) continue;
        const std::optional<int64_t> duration = asLength(bigEndian(e, wide ? 8 : 4));
        if (!duration || __builtin_add_overflow(sum, *duration, &sum)) return std::nullopt;
    }
    return sum;
}

// Whether a sample table lists no sample: its time-to-sample, sample-to-chunk, sample size and chunk offset
// tables are all there, each whole enough to give its count, and each count is 0. Where a table comes
// twice the last one counts, as in FFmpeg. A table missing or cut short is damage, not a track made empty.
bool listsNoSample(Bytes stbl) {
    std::optional<bool> times, chunks, sizes, offsets;
    forEachBox(stbl, Container::Other, [&](uint32_t type, Bytes table) {
        // Each opens with its version and flags; the sample size tables then give a size for every sample
        // (or the width of one), and then the count.
        const auto isEmpty = [&](size_t countAt) {
            return table.size() >= countAt + 4 && bigEndian(&table[countAt], 4) == 0;
        };
        if (type == MKBETAG('s', 't', 't', 's'))
            times = isEmpty(4);
        else if (type == MKBETAG('s', 't', 's', 'c'))
            chunks = isEmpty(4);
        else if (type == MKBETAG('s', 't', 's', 'z') || type == MKBETAG('s', 't', 'z', '2'))
            sizes = isEmpty(8);
        else if (type == MKBETAG('s', 't', 'c', 'o') || type == MKBETAG('c', 'o', '6', '4'))
            offsets = isEmpty(4);
    });
    const auto empty = [](std::optional<bool> table) { return table.value_or(false); };
    return empty(times) && empty(chunks) && empty(sizes) && empty(offsets);
}

// Calls f(contents) for the sample table of a track's media, found as FFmpeg walks to it.
template <typename F>
void forSampleTable(Bytes mdia, F&& f) {
    forEachBox(mdia, Container::Other, [&](uint32_t type, Bytes minf) {
        if (type != MKBETAG('m', 'i', 'n', 'f')) return;
        forEachBox(minf, Container::Other, [&](uint32_t inner, Bytes stbl) {
            if (inner == MKBETAG('s', 't', 'b', 'l')) f(stbl);
        });
    });
}

// Whether the media header among a track's media boxes gives its length as unknown (all ones). Where it
// comes twice the last one counts, as in FFmpeg.
bool mediaLengthUnknown(Bytes mdia) {
    bool unknown = false;
    forEachBox(mdia, Container::Other, [&](uint32_t type, Bytes mdhd) {
        if (type != MKBETAG('m', 'd', 'h', 'd')) return;
        // Its version and flags, two times, the time scale, then the duration.
        const bool wide = !mdhd.empty() && mdhd[0] == 1;
        const size_t at = wide ? 24 : 16;
        const int size = wide ? 8 : 4;
        unknown = mdhd.size() >= at + size && isUnknownDuration(bigEndian(&mdhd[at], size), size);
    });
    return unknown;
}

// A track's ID, presented length (the sum of its edits, or, without a usable edit list, its track header's
// duration) and whether its sample table lists no sample.
MovieTrackLengths::Track trackLength(Bytes trak) {
    MovieTrackLengths::Track track;
    int64_t header = -1;
    std::optional<int64_t> edits;
    forEachBox(trak, Container::Other, [&](uint32_t type, Bytes contents) {
        if (type == MKBETAG('t', 'k', 'h', 'd')) {
            const bool wide = !contents.empty() && contents[0] == 1;
            if (contents.size() < (wide ? 36u : 24u)) return;
            track.id = int64_t(bigEndian(&contents[wide ? 20 : 12], 4));
            header = durationAt(&contents[wide ? 28 : 20], wide ? 8 : 4).value_or(-1);
        } else if (type == MKBETAG('e', 'd', 't', 's')) {
            forEachBox(contents, Container::Other, [&](uint32_t inner, Bytes list) {
                if (inner == MKBETAG('e', 'l', 's', 't')) edits = editedLength(list);
            });
        } else if (type == MKBETAG('m', 'd', 'i', 'a')) {
            track.lengthUnknown = mediaLengthUnknown(contents);
            forSampleTable(contents, [&](Bytes stbl) { track.listsNoSample = listsNoSample(stbl); });
        }
    });
    track.presented = edits && *edits > 0 ? *edits : header;
    return track;
}

// A movie header as FFmpeg reads it. One too short to hold its time scale gives none: FFmpeg reads that
// from the bytes after the box.
MovieTrackLengths::MovieHeader readMovieHeader(Bytes mvhd) {
    MovieTrackLengths::MovieHeader header;
    const bool wide = !mvhd.empty() && mvhd[0] == 1;
    const size_t scaleAt = wide ? 20 : 12;
    const size_t durationSize = wide ? 8 : 4;
    if (mvhd.size() < scaleAt + 4) return header;
    const uint64_t scale = bigEndian(&mvhd[scaleAt], 4);
    if (scale == 0 || scale > uint64_t(INT32_MAX)) return header;
    header.timescale = int64_t(scale);
    if (mvhd.size() >= scaleAt + 4 + durationSize)
        header.duration = durationAt(&mvhd[scaleAt + 4], int(durationSize)).value_or(-1);
    return header;
}

// A box at the top of the file: its header as FFmpeg reads it, where its contents start, and whether
// FFmpeg would take it for the movie box were it named so: its 32-bit size is at least a header and its
// first box is a movie header or a compressed movie.
struct TopLevelBox {
    BoxHeader header;
    int64_t contents = 0;
    bool opensAMovie = false;
};

// Where the file ends, as the walk of its top finds it.
struct TopLevelEnd {
    // Inside the last box: in its header (fewer than 8 bytes left, or fewer than 16 for a 64-bit size), or
    // before the end its size gives.
    bool insideABox = false;
    uint32_t type = 0;  // that box's name; 0 when fewer than 8 bytes are left
    bool opensAMovie = false;
    bool onlyZeros = false;  // the bytes left are all zero (with fewer than 8 left)

    // Inside a box of the movie's own structure: its movie box (so named, or named "hoov" or "free" and
    // opening as one), a fragment, a segment index or the fragments' random access index; or inside a header
    // cut before its name whose bytes are not all zero. Zeros there are padding; other boxes (media data,
    // free space, a trailer of text whose first bytes read as a size) hold nothing the index names but
    // samples, which FFmpeg's index places.
    bool insideTheMovie() const {
        if (!insideABox) return false;
        if (type == 0) return !onlyZeros;
        return type == MKBETAG('m', 'o', 'o', 'v') || type == MKBETAG('m', 'o', 'o', 'f') ||
               type == MKBETAG('s', 'i', 'd', 'x') || type == MKBETAG('m', 'f', 'r', 'a') ||
               ((type == MKBETAG('h', 'o', 'o', 'v') || type == MKBETAG('f', 'r', 'e', 'e')) && opensAMovie);
    }
};

// The bytes of the box headers at the top of a file, and of the segment indexes there, read in aligned pages
// (4 KB): a disk or a network mount reads at least the page that holds what it is sent for, and a page that
// holds a small box (a fragment's, before its media data) holds the next header too. Only moves forward.
class HeaderPages {
  public:
    HeaderPages(AVIOContext* io, int64_t fileSize) : io_(io), fileSize_(fileSize) {}

    // The `size` bytes at `at` (within the file, at or after the last asked for, and no more than a segment
    // index holds); null when they cannot be read. Reads the pages that hold them unless they are held.
    const uint8_t* bytesAt(int64_t at, int64_t size) {
        if (at < start_ || at + size > start_ + int64_t(held_.size())) {
            const int64_t from = at / kPage * kPage;
            const int64_t to = std::min(fileSize_, (at + size + kPage - 1) / kPage * kPage);
            held_.resize(size_t(to - from));
            start_ = from;
            if (avio_seek(io_, from, SEEK_SET) < 0 ||
                avio_read(io_, held_.data(), int(held_.size())) != int(held_.size())) {
                held_.clear();
                return nullptr;
            }
        }
        return held_.data() + (at - start_);
    }

  private:
    static constexpr int64_t kPage = 4096;
    AVIOContext* io_;
    int64_t fileSize_;
    std::vector<uint8_t> held_;
    int64_t start_ = 0;
};

// Calls f(box, pages) for each box at the top of `io` (a file of `fileSize` bytes), until the file ends or
// FFmpeg would stop, and answers where the file ends; f may read the box's contents from `pages`. Each step
// moves forward by at least a box header, and reads only the pages its header is in (see HeaderPages).
template <typename F>
TopLevelEnd forEachTopLevelBox(AVIOContext* io, int64_t fileSize, F&& f) {
    HeaderPages pages(io, fileSize);
    for (int64_t at = 0; at < fileSize;) {
        uint8_t head[16] = {};
        const uint64_t room = uint64_t(fileSize - at);
        const int wanted = int(std::min<uint64_t>(room, sizeof head));
        const uint8_t* bytes = pages.bytesAt(at, wanted);
        if (!bytes) return {};
        std::copy(bytes, bytes + wanted, head);
        if (room < 8)
            return {true, 0, false, std::all_of(head, head + room, [](uint8_t b) { return b == 0; })};
        if (bigEndian(head, 4) == 1 && room < 16) return {true, uint32_t(bigEndian(head + 4, 4))};
        const std::optional<BoxHeader> header = readBoxHeader(head, room);
        if (!header) return {};
        const uint32_t firstInside = room >= 16 ? uint32_t(bigEndian(head + 12, 4)) : 0;
        const TopLevelBox box{*header, at + int64_t(header->header),
                              bigEndian(head, 4) >= 8 && (firstInside == MKBETAG('m', 'v', 'h', 'd') ||
                                                          firstInside == MKBETAG('c', 'm', 'o', 'v'))};
        f(box, pages);
        if (header->runsPastRoom) return {true, header->type, box.opensAMovie};
        at += int64_t(header->size());
    }
    return {};
}

// The most of a segment index that tells what it indexes: its fields and 65,535 references of 12 bytes.
constexpr uint64_t kLargestSegmentIndex = 32 + 65535 * 12;

// What a segment index (the contents of a "sidx" box whose end is at `anchor`) tells: the track it names,
// where the bytes it indexes end, and where in time they end.
struct SegmentIndex {
    int64_t trackId = -1;
    // They start at its first offset from the anchor, and each reference's size follows the one before (a
    // fragment, or a lower index with what it indexes). None when the index is too short for what it lists.
    std::optional<uint64_t> bytesEnd;
    // Its earliest time plus the lengths of what it lists, in its time scale (as FFmpeg sums them). None
    // as well without a time scale that fits, without references, with a reference to a lower index (FFmpeg
    // refuses the index then) or where the sum does not fit.
    std::optional<int64_t> timeEnd;
    int64_t timescale = 0;
};

SegmentIndex readSegmentIndex(Bytes sidx, uint64_t anchor) {
    // Its version and flags, the reference's track ID and time scale, the earliest time and the first offset
    // (32-bit in version 0, else 64-bit, as FFmpeg reads them), 2 reserved bytes and the reference count;
    // then 12 bytes a reference: its type bit and referenced size, then its length.
    SegmentIndex index;
    if (sidx.empty()) return index;
    const size_t width = sidx[0] == 0 ? 4 : 8;
    const size_t countAt = 12 + 2 * width + 2;
    if (sidx.size() < countAt + 2) return index;
    index.trackId = int64_t(bigEndian(&sidx[4], 4));
    const uint64_t count = bigEndian(&sidx[countAt], 2);
    if (count > (sidx.size() - countAt - 2) / 12) return index;
    uint64_t end = 0;
    if (__builtin_add_overflow(anchor, bigEndian(&sidx[12 + width], int(width)), &end)) return index;
    const uint64_t timescale = bigEndian(&sidx[8], 4);
    std::optional<uint64_t> time = bigEndian(&sidx[12], int(width));
    if (count == 0 || timescale == 0 || timescale > uint64_t(INT32_MAX)) time.reset();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* reference = &sidx[countAt + 2 + 12 * i];
        const uint64_t size = bigEndian(reference, 4);
        if (__builtin_add_overflow(end, size & 0x7FFFFFFF, &end)) return index;
        if (time &&
            ((size & 0x80000000) || __builtin_add_overflow(*time, bigEndian(reference + 4, 4), &*time)))
            time.reset();
    }
    index.bytesEnd = end;
    if (time && *time <= uint64_t(INT64_MAX)) {
        index.timeEnd = int64_t(*time);
        index.timescale = int64_t(timescale);
    }
    return index;
}

// Reads the contents of `box` while `budget` (bytes) lasts, and takes them from it; none past it or when
// the file cannot be read.
std::optional<std::vector<uint8_t>> readContents(AVIOContext* io, const TopLevelBox& box, uint64_t& budget) {
    const uint64_t size = box.header.contents;
    if (size > budget || avio_seek(io, box.contents, SEEK_SET) < 0) return std::nullopt;
    std::vector<uint8_t> contents(static_cast<size_t>(size));
    if (size > 0 && avio_read(io, contents.data(), int(size)) != int(size)) return std::nullopt;
    budget -= size;
    return contents;
}

// What the walk has read so far: the tracks, and the movie header FFmpeg would time the next one by.
struct Walk {
    MovieTrackLengths lengths;
    MovieTrackLengths::MovieHeader movie;

    // Adds the movie header or track in `contents` (none when it could not be read) of a box of `type`. In
    // FFmpeg a track box at the top of the file makes a stream as one in the movie box does, and a movie
    // header there, as in the movie box, replaces the one before it for the tracks that follow.
    void add(uint32_t type, std::optional<Bytes> contents) {
        if (type == MKBETAG('m', 'v', 'e', 'x')) {
            lengths.inFragments = true;
        } else if (type == MKBETAG('m', 'v', 'h', 'd')) {
            movie = readMovieHeader(contents.value_or(Bytes()));
        } else if (type == MKBETAG('t', 'r', 'a', 'k')) {
            lengths.tracks.push_back(contents ? trackLength(*contents) : MovieTrackLengths::Track{});
            lengths.tracks.back().movie = movie;
        }
    }

    // Adds the tracks that the movie fragment in `contents` (none when it could not be read) names.
    void addFragment(std::optional<Bytes> contents) {
        lengths.inFragments = true;
        if (!contents) {
            lengths.fragmentsUnread = true;
            return;
        }
        forEachBox(*contents, Container::Other, [&](uint32_t type, Bytes trackFragment) {
            if (type != MKBETAG('t', 'r', 'a', 'f')) return;
            forEachBox(trackFragment, Container::Other, [&](uint32_t inner, Bytes header) {
                // Its version and flags, then the track's ID.
                if (inner == MKBETAG('t', 'f', 'h', 'd') && header.size() >= 8)
                    lengths.fragmentTrackIds.push_back(int64_t(bigEndian(&header[4], 4)));
            });
        });
    }
};

}  // namespace

const MovieTrackLengths::Track* MovieTrackLengths::trackOf(unsigned index, int streamId) const {
    if (index >= tracks.size() || tracks[index].id != int64_t(uint32_t(streamId))) return nullptr;
    return &tracks[index];
}

int64_t MovieTrackLengths::presentedLength(unsigned index, int streamId) const {
    const Track* track = trackOf(index, streamId);
    return track ? track->presented : -1;
}

MovieTrackLengths::MovieHeader MovieTrackLengths::movieHeaderAt(unsigned index) const {
    return index < tracks.size() ? tracks[index].movie : MovieHeader{};
}

bool MovieTrackLengths::fragmentsMayName(int64_t trackId) const {
    return fragmentsUnread ||
           std::find(fragmentTrackIds.begin(), fragmentTrackIds.end(), trackId) != fragmentTrackIds.end();
}

MovieTrackLengths readMovieTrackLengths(AVIOContext* io) {
    Walk walk;
    const int64_t fileSize = avio_size(io);
    if (fileSize <= 0) return walk.lengths;
    uint64_t budget = kLargestIndex;
    // FFmpeg walks the top of the file taking the first box named "moov" or "hoov" for the movie box (a
    // later one is skipped); finding none, it walks once more taking one named "free" too, and the streams
    // of the first walk's track boxes stay. The fragments are read on the first walk.
    for (const bool freeIsAMovie : {false, true}) {
        bool foundMovie = false;
        forEachTopLevelBox(io, fileSize, [&](const TopLevelBox& box, HeaderPages&) {
            const uint32_t type = box.header.type;
            const bool renamed =
                type == MKBETAG('h', 'o', 'o', 'v') || (freeIsAMovie && type == MKBETAG('f', 'r', 'e', 'e'));
            if (type == MKBETAG('m', 'o', 'o', 'v') || (renamed && box.opensAMovie)) {
                if (foundMovie) return;
                foundMovie = true;
                const std::optional<std::vector<uint8_t>> movie = readContents(io, box, budget);
                if (!movie) return;
                forEachBox(*movie, Container::Movie,
                           [&](uint32_t inner, Bytes contents) { walk.add(inner, contents); });
            } else if (type == MKBETAG('m', 'v', 'h', 'd') || type == MKBETAG('t', 'r', 'a', 'k')) {
                const std::optional<std::vector<uint8_t>> contents = readContents(io, box, budget);
                walk.add(type, contents ? std::optional<Bytes>(*contents) : std::nullopt);
            } else if (type == MKBETAG('m', 'o', 'o', 'f') && !freeIsAMovie) {
                const std::optional<std::vector<uint8_t>> contents = readContents(io, box, budget);
                walk.addFragment(contents ? std::optional<Bytes>(*contents) : std::nullopt);
            }
        });
        if (foundMovie) break;
    }
    return walk.lengths;
}

const MovieStructure::IndexedTrack* MovieStructure::indexedTrack(int64_t trackId) const {
    const auto found = std::find_if(indexedTracks.begin(), indexedTracks.end(),
                                    [&](const IndexedTrack& track) { return track.id == trackId; });
    return found != indexedTracks.end() ? &*found : nullptr;
}

MovieStructure readMovieStructure(AVIOContext* io) {
    MovieStructure structure;
    const int64_t fileSize = avio_size(io);
    if (fileSize <= 0) return structure;
    // The furthest end of what a segment index at the top indexes.
    uint64_t indexed = 0;
    bool afterMovie = false;
    const TopLevelEnd end = forEachTopLevelBox(io, fileSize, [&](const TopLevelBox& box, HeaderPages& pages) {
        const uint32_t type = box.header.type;
        if (type != MKBETAG('s', 'i', 'd', 'x') || box.header.runsPastRoom) {
            afterMovie = afterMovie || type == MKBETAG('m', 'o', 'o', 'v') ||
                         (type == MKBETAG('h', 'o', 'o', 'v') && box.opensAMovie);
            return;
        }
        const uint64_t size = std::min(box.header.contents, kLargestSegmentIndex);
        const uint8_t* contents = pages.bytesAt(box.contents, int64_t(size));
        if (!contents) return;
        const SegmentIndex index =
            readSegmentIndex(Bytes(contents, size), uint64_t(box.contents) + box.header.contents);
        indexed = std::max(indexed, index.bytesEnd.value_or(0));
        // The last index of a track stands, as in FFmpeg.
        if (!afterMovie || index.trackId < 0) return;
        const MovieStructure::IndexedTrack track{index.trackId, index.timescale, index.timeEnd.value_or(0)};
        auto& tracks = structure.indexedTracks;
        const auto known =
            std::find_if(tracks.begin(), tracks.end(),
                         [&](const MovieStructure::IndexedTrack& t) { return t.id == track.id; });
        if (!index.timeEnd) {
            if (known != tracks.end()) tracks.erase(known);
        } else if (known != tracks.end()) {
            *known = track;
        } else {
            tracks.push_back(track);
        }
    });
    structure.endsInsideTheMovie = end.insideTheMovie() || indexed > uint64_t(fileSize);
    return structure;
}

bool fileEndsInsideTheMovie(AVIOContext* io) {
    return readMovieStructure(io).endsInsideTheMovie;
}

}  // namespace media::ff
