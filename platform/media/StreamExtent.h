// Where the data of each stream of a file really ends, to check the durations that its header claims.
// A header may claim far more than the file holds (a file cut short, a wrong frame count in an MP3's
// Xing or VBRI header, an edited box) or nothing at all (a FLAC written to a pipe, an APNG); the asset
// checks every claim against these ends. Internal to platform/media; any thread, one context at a time.
#pragma once

#include "platform/media/FFmpegPtr.h"

#include <vector>

namespace media::ff {

struct StreamExtent {
    bool known = false;             // the end below was measured (otherwise the header is all there is)
    bool hasData = false;           // at least one whole packet of the stream lies inside the file
    int64_t end = AV_NOPTS_VALUE;   // the end of its last packet (less the padding its decoder drops), stream time base
    // The demuxer's index of the stream, as the file opened, places a packet (partly) outside the file: a
    // sample that an MPEG-4 file's sample tables (or a fragment FFmpeg read) list is missing.
    bool indexedPacketMissing = false;
};

// Files up to this size are read through (packet headers only, nothing decoded: about a tenth of a second
// for 16 MB of MP3) when their index does not list every packet; larger ones only when asked to.
constexpr int64_t kStreamScanBytes = 16LL * 1024 * 1024;

// One entry per stream of `context`, which must be freshly opened: nothing but the probe read from it, as
// Asset leaves it. From the index where it lists every packet of a stream (MP4 and MOV sample tables),
// with no reading at all: the end of the last packet whose bytes lie inside the file. Otherwise every
// packet is read (this uses up the context's reading position) when the file is small or `mustRead`
// (a duration is missing or beyond belief); else the extent stays unknown. Whether an indexed packet is
// missing is told for every picture and sound stream, from its index before anything is read.
std::vector<StreamExtent> measureStreamExtents(AVFormatContext* context, int64_t fileSize, bool mustRead);

}  // namespace media::ff
