/*
 * Walks a GIF's blocks without decoding a pixel and collects one delay per image. gifHundredths
 * checks the signature, steps over the screen header and global colour table, then branches on
 * each block's introducer byte. A Reader holds the position; its has() has to be asked before
 * byte(), peek() or skip(), which check nothing themselves.
 */
#include "platform/graphics/FrameDelays.h"

namespace graphics::FrameDelays {

namespace {

class Reader {
  public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    bool has(qsizetype n) const { return at_ + n <= data_.size(); }
    int byte() { return uchar(data_.at(at_++)); }
    int peek(qsizetype offset) const { return uchar(data_.at(at_ + offset)); }
    void skip(qsizetype n) { at_ += n; }

    // Skips a run of data sub-blocks up to and including its zero-length terminator.
    bool skipSubBlocks() {
        while (has(1)) {
            const int size = byte();
            if (size == 0) return true;
            if (!has(size)) return false;
            skip(size);
        }
        return false;
    }

  private:
    const QByteArray& data_;
    qsizetype at_ = 0;
};

// The low three bits give the table's size: 0xf7 has the top bit set and 7 below, so 3 * (1 << 8)
// = 768 bytes.
int colourTableBytes(int packed) {
    return (packed & 0x80) ? 3 * (1 << ((packed & 0x07) + 1)) : 0;
}

}  // namespace

std::optional<QList<int>> gifHundredths(const QByteArray& data) {
    if (!data.startsWith("GIF87a") && !data.startsWith("GIF89a")) return std::nullopt;
    Reader r(data);
    if (!r.has(13)) return std::nullopt;
    r.skip(10);
    const int screenPacked = r.byte();
    r.skip(2);
    if (!r.has(colourTableBytes(screenPacked))) return std::nullopt;
    r.skip(colourTableBytes(screenPacked));

    QList<int> delays;
    int pending = 0;  // the delay of the last graphic control extension, for the next image only
    while (r.has(1)) {
        const int introducer = r.byte();
        if (introducer == 0x3b) return delays;
        if (introducer == 0x21) {
            if (!r.has(1)) return delays;
            const int label = r.byte();
            // Peeks so that the position stays on the block's size byte, from which skipSubBlocks
            // must start. The delay is little-endian: 04 00 2c 01 gives 0x2c | 0x01 << 8 = 300.
            if (label == 0xf9 && r.has(4) && r.peek(0) >= 3) pending = r.peek(2) | (r.peek(3) << 8);
            if (!r.skipSubBlocks()) return delays;
        } else if (introducer == 0x2c) {
            if (!r.has(9)) return delays;
            r.skip(8);
            const int packed = r.byte();
            if (!r.has(colourTableBytes(packed) + 1)) return delays;
            r.skip(colourTableBytes(packed) + 1);  // the local colour table and the LZW code size
            if (!r.skipSubBlocks()) return delays;
            // Reached only once the image's terminator was found, so an image cut short adds no
            // entry.
            delays.append(pending);
            pending = 0;
        } else {
            return delays;
        }
    }
    return delays;
}

}  // namespace graphics::FrameDelays
