// The first bytes of an MPEG-4 movie whose writer never finished it, as FFmpeg's writer (and so every
// export) puts them down before any picture: "ftyp", the 8-byte "free" box kept for a 64-bit size, and
// "mdat" whose size is still 0 (the writer puts the size there when it finishes). Bytes as a killed export
// left them.
#pragma once

#include <QByteArray>

namespace testsupport {

inline QByteArray unfinishedMovieStart() {
    // A box a line.
    // clang-format off
    static const char bytes[] =
        "\x00\x00\x00\x20" "ftypisom" "\x00\x00\x02\x00" "isomiso2avc1mp41"
        "\x00\x00\x00\x08" "free"
        "\x00\x00\x00\x00" "mdat";
    // clang-format on
    return QByteArray(bytes, sizeof bytes - 1);
}

}  // namespace testsupport
