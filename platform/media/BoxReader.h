// Reading the boxes of an MPEG-4 file from bytes held in memory, as FFmpeg's MOV reader walks them. The
// bytes are untrusted: every size is checked against the room its box has, and a walk only moves forward.
// Internal to platform/media (MovieTrackLengths, FragmentRuns); any thread.
#pragma once

extern "C" {
#include <libavutil/macros.h>
}

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace media::ff {

using Bytes = std::span<const uint8_t>;

inline uint64_t bigEndian(const uint8_t* bytes, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

// A number the file gives as unsigned, as a length: none when it does not fit a signed 64-bit number.
inline std::optional<int64_t> asLength(uint64_t value) {
    if (value > uint64_t(INT64_MAX)) return std::nullopt;
    return int64_t(value);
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
inline std::optional<BoxHeader> readBoxHeader(const uint8_t* head, uint64_t room) {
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

}  // namespace media::ff
