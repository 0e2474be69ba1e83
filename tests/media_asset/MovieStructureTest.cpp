// The walk over the boxes at the top of an MPEG-4 file that tells a whole movie from one cut short and
// where its segment indexes end each track: what it reads, and how it takes the segment indexes of movies
// in fragments, on files held in memory.
#include "Mp4Boxes.h"
#include "TestSupport.h"

#include "platform/media/MovieTrackLengths.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

using testsupport::fixture;
namespace mp4 = testsupport::mp4;

namespace {

QByteArray movieBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reader of `bytes` that reads just what it is asked (as the asset's walks read files) and keeps where
// and how much each read asked the file for.
class MemoryReader {
  public:
    struct Read {
        qsizetype at = 0;
        qsizetype size = 0;
    };

    explicit MemoryReader(QByteArray bytes) : bytes_(std::move(bytes)) {
        constexpr int kBuffer = 4096;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
        io_ = avio_alloc_context(buffer, kBuffer, 0, this, &MemoryReader::read, nullptr, &MemoryReader::seek);
        io_->direct = 1;
    }
    ~MemoryReader() {
        if (io_) av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    AVIOContext* io() const { return io_; }
    const QList<Read>& reads() const { return reads_; }

  private:
    static int read(void* opaque, uint8_t* to, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const qsizetype left = self->bytes_.size() - self->at_;
        if (left <= 0) return AVERROR_EOF;
        const qsizetype n = std::min<qsizetype>(size, left);
        self->reads_.append({self->at_, n});
        std::memcpy(to, self->bytes_.constData() + self->at_, size_t(n));
        self->at_ += n;
        return int(n);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        if (whence == AVSEEK_SIZE) return self->bytes_.size();
        if (whence != SEEK_SET || offset < 0 || offset > self->bytes_.size()) return -1;
        self->at_ = offset;
        return offset;
    }

    QByteArray bytes_;
    qsizetype at_ = 0;
    AVIOContext* io_ = nullptr;
    QList<Read> reads_;
};

bool endsInsideTheMovie(const QByteArray& file) {
    MemoryReader reader(file);
    return media::ff::fileEndsInsideTheMovie(reader.io());
}

}  // namespace

TEST(MovieStructureWalk, ReadsTheAlignedPagesThatHoldTheBoxHeadersOnlyForward) {
    // Movies in fragments (a box of half a second's pictures and its media data, after each other), with
    // and without segment indexes, and with the index last: the walk reads whole 4 KB pages of the file, as
    // the disk holds them (the last up to the end of the file), each once, and moves only forward.
    for (const char* name :
         {"clip_segments_video.mp4", "clip_sidx.mp4", "clip_global_sidx.mp4", "clip_av.mp4"}) {
        SCOPED_TRACE(name);
        const QByteArray file = movieBytes(fixture(name));
        ASSERT_FALSE(file.isEmpty());
        MemoryReader reader(file);
        EXPECT_FALSE(media::ff::fileEndsInsideTheMovie(reader.io()));
        ASSERT_FALSE(reader.reads().isEmpty());
        qsizetype readUpTo = 0;
        for (const MemoryReader::Read& read : reader.reads()) {
            SCOPED_TRACE(read.at);
            EXPECT_EQ(read.at % 4096, 0);
            EXPECT_TRUE(read.size % 4096 == 0 || read.at + read.size == file.size()) << read.size;
            EXPECT_GE(read.at, readUpTo);
            readUpTo = read.at + read.size;
        }
    }
}

TEST(MovieStructureWalk, AMovieWhoseSegmentIndexPlacesAFragmentPastItsEndIsCutShort) {
    // Pictures in six fragments, one segment index (version 1) for all of them at the top; the index as
    // made, and rewritten in each way its fields may be written. Whole, nothing is missing; cut right before
    // its last fragment, the index places bytes past the end, and so does one whose first offset or sizes
    // run past the end. An index too short for what it lists, or whose sums do not fit, places nothing.
    const QByteArray movie = movieBytes(fixture("clip_global_sidx_video.mp4"));
    const QList<mp4::SegmentIndex> indexes = mp4::segmentIndexesOf(movie);
    ASSERT_EQ(indexes.size(), 1);
    const mp4::Box index = indexes.first().box;
    ASSERT_EQ(movie[index.at + 8], 1);
    ASSERT_EQ(indexes.first().ends.size(), 6);
    // Its fields, after the box's header, version and flags: the reference's track ID and time scale at
    // 12, the earliest time at 20 and the first offset at 28 (64-bit), the reference count at 38, the
    // references from 40.
    const auto put64 = [](QByteArray& file, qsizetype at, quint64 value) {
        qToBigEndian<quint64>(value, file.data() + at);
    };
    const auto craft = [&](const std::function<void(QByteArray&)>& change, const QByteArray& from) {
        QByteArray file = from;
        change(file);
        return file;
    };
    const qsizetype lastFragment = indexes.first().ends[4];
    // Without the fragments' random access index at its end, the last fragment ends at the file's end.
    ASSERT_EQ(movie.mid(indexes.first().ends[5] + 4, 4), "mfra");
    const QByteArray indexedToTheEnd = movie.left(indexes.first().ends[5]);
    // The index of version 0: its earliest time and first offset 32-bit, the box 8 bytes shorter.
    const auto narrowed = [&](QByteArray& file, quint32 firstOffset) {
        QByteArray box = file.mid(index.at, index.size);
        const quint32 earliest = quint32(qFromBigEndian<quint64>(box.constData() + 20));
        box.remove(20, 8);
        mp4::put32(box, 20, earliest);
        mp4::put32(box, 24, firstOffset);
        mp4::put32(box, 0, quint32(box.size()));
        box[8] = 0;
        file.replace(index.at, index.size, box);
    };
    const struct {
        const char* name;
        QByteArray file;
        bool cutShort;
    } cases[] = {
        {"as made", movie, false},
        {"without the fragments' random access index", indexedToTheEnd, false},
        {"cut right before its last fragment", movie.left(lastFragment), true},
        {"cut inside the index", movie.left(index.at + index.size - 12), true},
        {"of version 0", craft([&](QByteArray& f) { narrowed(f, 0); }, movie), false},
        {"of version 0, cut right before its last fragment",
         craft(
             [&](QByteArray& f) {
                 narrowed(f, 0);
                 f.truncate(lastFragment - 8);
             },
             movie),
         true},
        {"of version 0, its first offset placing the last fragment 1 byte past the end",
         craft([&](QByteArray& f) { narrowed(f, 1); }, indexedToTheEnd), true},
        {"its first offset placing the last fragment 1 byte past the end",
         craft([&](QByteArray& f) { put64(f, index.at + 28, 1); }, indexedToTheEnd), true},
        {"its first reference naming a lower index (the type bit set)",
         craft([&](QByteArray& f) { f[index.at + 40] = char(f[index.at + 40] | 0x80); }, movie), false},
        {"its last reference 1 byte longer",
         craft(
             [&](QByteArray& f) {
                 const qsizetype last = index.at + 40 + 5 * 12;
                 mp4::put32(f, last, mp4::get32(f, last) + 1);
             },
             indexedToTheEnd),
         true},
        {"its reference count past what the box holds, cut right before the last fragment",
         craft(
             [&](QByteArray& f) {
                 f[index.at + 39] = char(7);
                 f.truncate(lastFragment);
             },
             movie),
         false},
        {"its first offset 2^64 - 1, cut right before the last fragment",
         craft(
             [&](QByteArray& f) {
                 put64(f, index.at + 28, ~quint64(0));
                 f.truncate(lastFragment);
             },
             movie),
         false},
        {"its first offset 2^63 - 1, cut right before the last fragment",
         craft(
             [&](QByteArray& f) {
                 put64(f, index.at + 28, (quint64(1) << 63) - 1);
                 f.truncate(lastFragment);
             },
             movie),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endsInsideTheMovie(c.file), c.cutShort);
    }
}

TEST(MovieStructureWalk, ATrackEndsWhereItsLastSegmentIndexEnds) {
    // 3 s of pictures and sound in six fragments, with a segment index before each (one a track) or one
    // for the whole file: each track ends at its last index's earliest time plus the lengths it lists, in
    // that index's time scale. A last index of the sound that FFmpeg would refuse (no time scale, a reference
    // to a lower index, an earliest time whose sum with the lengths does not fit) gives the sound no end.
    // Each index's fields, after the box's header, version and flags (version 1, as the writer makes them):
    // the track ID at 12, the time scale at 16, the earliest time at 20, the reference count at 38 and the
    // references from 40, of 12 bytes, their type bit and size first and their length next.
    const auto lastIndexOf = [](const QByteArray& file, quint32 trackId) {
        mp4::SegmentIndex last;
        for (const mp4::SegmentIndex& index : mp4::segmentIndexesOf(file))
            if (index.trackId == trackId) last = index;
        return last.box;
    };
    const auto craftSound = [&](const char* name, const std::function<void(QByteArray&, qsizetype)>& change) {
        QByteArray file = movieBytes(fixture(name));
        change(file, lastIndexOf(file, mp4::trackIdOf(file, "soun")).at);
        return file;
    };
    const auto put64 = [](QByteArray& file, qsizetype at, quint64 value) {
        qToBigEndian<quint64>(value, file.data() + at);
    };
    const struct {
        const char* name;
        QByteArray file;
        bool soundEnds;
    } cases[] = {
        {"an index before each fragment", movieBytes(fixture("clip_sidx.mp4")), true},
        {"one index", movieBytes(fixture("clip_global_sidx.mp4")), true},
        {"the sound's last index without a time scale",
         craftSound("clip_sidx.mp4", [](QByteArray& f, qsizetype at) { mp4::put32(f, at + 16, 0); }), false},
        {"the sound's last index naming a lower index",
         craftSound("clip_sidx.mp4",
                    [](QByteArray& f, qsizetype at) { f[at + 40] = char(f[at + 40] | 0x80); }),
         false},
        {"the sound's last index starting at 2^64 - 1",
         craftSound("clip_sidx.mp4", [&](QByteArray& f, qsizetype at) { put64(f, at + 20, ~quint64(0)); }),
         false},
        {"the sound's one index starting at 2^63 - 1",
         craftSound("clip_global_sidx.mp4",
                    [&](QByteArray& f, qsizetype at) { put64(f, at + 20, (quint64(1) << 63) - 1); }),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty());
        MemoryReader reader(c.file);
        const media::ff::MovieStructure structure = media::ff::readMovieStructure(reader.io());
        EXPECT_FALSE(structure.endsInsideTheMovie);
        for (const char* kind : {"vide", "soun"}) {
            SCOPED_TRACE(kind);
            const quint32 id = mp4::trackIdOf(c.file, kind);
            const auto* track = structure.indexedTrack(id);
            if (std::string_view(kind) == "soun" && !c.soundEnds) {
                EXPECT_EQ(track, nullptr);
                continue;
            }
            ASSERT_NE(track, nullptr);
            const mp4::Box last = lastIndexOf(c.file, id);
            EXPECT_EQ(track->timescale, mp4::get32(c.file, last.at + 16));
            qint64 end = qFromBigEndian<qint64>(c.file.constData() + last.at + 20);
            for (int i = 0; i < qFromBigEndian<quint16>(c.file.constData() + last.at + 38); ++i)
                end += mp4::get32(c.file, last.at + 44 + 12 * i);
            EXPECT_EQ(track->end, end);
        }
    }
    // Both tracks end 3 s after the sound coder's priming of 1024 samples.
    MemoryReader reader(movieBytes(fixture("clip_sidx.mp4")));
    const media::ff::MovieStructure structure = media::ff::readMovieStructure(reader.io());
    ASSERT_EQ(structure.indexedTracks.size(), 2u);
    for (const auto& track : structure.indexedTracks)
        EXPECT_NEAR(double(track.end) / double(track.timescale), 3.0232, 1e-3);
}
