/*
 * Adds up the sample sizes of each fragment's runs and checks the resulting byte spans against the
 * file's length. The movie's track defaults have to be taken in before its fragments, because a
 * track fragment whose track has none gets no header and its runs then count as placed nowhere.
 * Within a fragment one running value, the end of the last run placed, passes from box to box and
 * serves as the base of a track fragment that names no other. The findings gather over all
 * fragments in the outside list and the placed-nowhere flag.
 */
#include "platform/media/FragmentRuns.h"

#include <algorithm>
#include <bit>

namespace media::ff {

namespace {

// Reads fields in order from the contents of a box, none past its end.
class FieldReader {
public:
    explicit FieldReader(Bytes bytes) : bytes_(bytes) {}
    std::optional<uint64_t> take(int size) {
        // Compared with what is left instead of adding to the position, so a huge size cannot wrap
        // around; a refused read leaves the position where it was.
        if (size_t(size) > left()) return std::nullopt;
        const uint64_t value = bigEndian(&bytes_[at_], size);
        at_ += size_t(size);
        return value;
    }
    bool skip(size_t size) {
        if (size > left()) return false;
        at_ += size;
        return true;
    }
    size_t left() const { return bytes_.size() - at_; }
    // Unchecked: a caller must have compared left() with what it will read from here, as placeRun
    // does for its sample table.
    const uint8_t* here() const { return bytes_.data() + at_; }

private:
    Bytes bytes_;
    size_t at_ = 0;
};

// The flags of a track fragment header: which fields follow the track's ID.
constexpr uint32_t kBaseDataOffset = 0x1, kSampleDescription = 0x2, kDefaultDuration = 0x8,
                   kDefaultSize = 0x10, kBaseIsFragment = 0x20000;
// The flags of a run: its fields, then each sample's.
constexpr uint32_t kDataOffset = 0x1, kFirstSampleFlags = 0x4, kSampleDuration = 0x100, kSampleSize = 0x200,
                   kEachSampleFields = 0xF00;

}  // namespace

void FragmentRuns::addTrackDefaults(Bytes trex) {
    // Its version and flags, the track's ID, its defaults' sample description, duration and size.
    FieldReader fields(trex);
    const std::optional<uint64_t> trackId = fields.skip(4) ? fields.take(4) : std::nullopt;
    if (!trackId) return;
    TrackDefaults defaults{int64_t(*trackId), std::nullopt};
    // A box that ends before the size still registers its track, so runs that list their own sizes
    // can be placed.
    if (fields.skip(8))
        if (const std::optional<uint64_t> size = fields.take(4)) defaults.sampleSize = uint32_t(*size);
    defaults_.push_back(defaults);
}

std::optional<FragmentRuns::TrackFragment> FragmentRuns::readTrackFragmentHeader(Bytes tfhd, uint64_t fragmentAt,
                                                                                 uint64_t lastRunEnd) const {
    FieldReader fields(tfhd);
    const std::optional<uint64_t> versionAndFlags = fields.take(4);
    const std::optional<uint64_t> trackId = fields.take(4);
    if (!versionAndFlags || !trackId || *trackId == 0) return std::nullopt;
    const auto defaults = std::find_if(defaults_.begin(), defaults_.end(),
                                       [&](const TrackDefaults& d) { return d.trackId == int64_t(*trackId); });
    if (defaults == defaults_.end()) return std::nullopt;
    // The first four bytes hold the version in the top byte and the flags in the lower 24 bits.
    const uint32_t flags = uint32_t(*versionAndFlags) & 0xFFFFFF;
    TrackFragment fragment{int64_t(*trackId), flags & kBaseIsFragment ? fragmentAt : lastRunEnd,
                           defaults->sampleSize};
    if (flags & kBaseDataOffset) {
        const std::optional<uint64_t> base = fields.take(8);
        if (!base) return std::nullopt;
        fragment.base = *base;
    }
    // The optional fields follow each other in this order, so the unused ones must be stepped over
    // to reach the default size.
    if (!fields.skip((flags & kSampleDescription ? 4 : 0) + (flags & kDefaultDuration ? 4 : 0))) return std::nullopt;
    if (flags & kDefaultSize) {
        const std::optional<uint64_t> size = fields.take(4);
        if (!size) return std::nullopt;
        fragment.sampleSize = uint32_t(*size);
    }
    return fragment;
}

std::optional<uint64_t> FragmentRuns::placeRun(Bytes trun, const TrackFragment& fragment) {
    FieldReader fields(trun);
    const std::optional<uint64_t> versionAndFlags = fields.take(4);
    const std::optional<uint64_t> count = fields.take(4);
    if (!versionAndFlags || !count) return std::nullopt;
    const uint32_t flags = uint32_t(*versionAndFlags) & 0xFFFFFF;
    int32_t dataOffset = 0;
    if (flags & kDataOffset) {
        const std::optional<uint64_t> offset = fields.take(4);
        if (!offset) return std::nullopt;
        // The offset is signed: 0xFFFFFFF8 moves the base back by 8 bytes.
        dataOffset = int32_t(uint32_t(*offset));
    }
    if ((flags & kFirstSampleFlags) && !fields.skip(4)) return std::nullopt;
    // One bit per field of four bytes: flags 0x300 (duration and size) make 8 bytes for each
    // sample.
    const size_t sampleFields = 4 * size_t(std::popcount(flags & kEachSampleFields));
    // Checks the whole table once, by division so that a large count cannot overflow; the loop
    // below reads without further checks and relies on it.
    if (sampleFields > 0 && *count > fields.left() / sampleFields) return std::nullopt;
    // At most 2^32 - 1 samples of at most 2^32 - 1 bytes each: the sum fits in 64 bits.
    uint64_t bytes = 0;
    if (flags & kSampleSize) {
        // A sample's duration, when present, comes before its size.
        const size_t sizeAt = flags & kSampleDuration ? 4 : 0;
        for (uint64_t i = 0; i < *count; ++i) bytes += bigEndian(fields.here() + i * sampleFields + sizeAt, 4);
    } else if (*count > 0) {
        if (!fragment.sampleSize) return std::nullopt;
        bytes = *count * *fragment.sampleSize;
    }
    // As FFmpeg places them: the base moved by the signed data offset, in unsigned 64-bit arithmetic, so
    // samples moved before the file's start, or past 2^64, lie outside it.
    const uint64_t start = fragment.base + uint64_t(int64_t(dataOffset));
    // The subtraction runs only once the start is known to lie within the file. In a file of 1000
    // bytes, a run from 900 may hold 100 bytes but not 101; an empty run is never outside.
    if (bytes > 0 && (start > fileSize_ || bytes > fileSize_ - start)) outside_.push_back(fragment.trackId);
    return start + bytes;
}

// For a fragment at byte 1000, a first run with data offset 200 and 500 bytes of samples ends at
// 1700, and the next track fragment without a base of its own starts there.
void FragmentRuns::place(Bytes contents, uint64_t at) {
    uint64_t lastRunEnd = at;
    forEachBox(contents, Container::Other, [&](uint32_t type, Bytes trackFragment) {
        if (type != MKBETAG('t', 'r', 'a', 'f')) return;
        // Fresh for each track fragment, so a run that comes before its header is not placed with
        // the previous track's.
        std::optional<TrackFragment> header;
        forEachBox(trackFragment, Container::Other, [&](uint32_t inner, Bytes box) {
            if (inner == MKBETAG('t', 'f', 'h', 'd')) {
                header = readTrackFragmentHeader(box, at, lastRunEnd);
            } else if (inner == MKBETAG('t', 'r', 'u', 'n')) {
                const std::optional<uint64_t> end = header ? placeRun(box, *header) : std::nullopt;
                // A run that could not be placed leaves the last known end as it was.
                if (end) lastRunEnd = *end;
                placedNowhere_ = placedNowhere_ || !end;
            }
        });
    });
}

}  // namespace media::ff
