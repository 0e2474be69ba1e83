// Safe opening of a local media file for demuxing: only FFmpeg's "file" protocol is allowed, and
// containers that would open further files (playlists, concat lists, manifests, image sequences) are
// refused before they read anything. Every asset, decoder and reader opens its files through here.
// Thread-safe: each call makes its own context.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/FFmpegPtr.h"
#include "platform/media/MovieTrackLengths.h"

#include <QString>

namespace media::ff {

struct OpenedInput {
    InputContextPtr context;  // null when `error` is set
    core::Error error;
};

// Opens and probes `path` (a local file path, not a URL). With `readStreamInfo` the stream parameters
// are completed with avformat_find_stream_info (needed for metadata; decoders may skip it).
OpenedInput openInput(const QString& path, bool readStreamInfo = true);

// The index of the MPEG-4 file at `path` as FFmpeg reads it (see MovieTrackLengths), read through a plain
// reader with the options of every open that reads only what it is asked; empty when the file cannot be
// read.
MovieTrackLengths readMovieIndex(const QString& path);

// What the walk over the top of the MPEG-4 file at `path` finds (see MovieStructure), read as
// readMovieIndex reads; nothing when it cannot be read.
MovieStructure readMovieStructure(const QString& path);

// Whether a demuxer of this name is refused because it reads other files named inside the file.
bool isRefusedDemuxer(const char* name);

}  // namespace media::ff
