// The lengths an MPEG-4 file's own index gives its tracks, read from the bytes of its movie box: FFmpeg
// keeps neither a track header's duration nor what its edits present once it has applied them. Used to
// repair tracks whose media header gives no time scale (see FFmpegInput). The file is untrusted: its boxes
// are walked only forward, within the file and within their parents, and every size and sum is checked.
// Thread-safe for distinct readers.
#pragma once

#include <cstdint>
#include <vector>

struct AVIOContext;

namespace media::ff {

struct MovieTrackLengths {
    struct Track {
        int64_t id = -1;         // the track header's track ID; -1 without a track header
        int64_t presented = -1;  // what its edits present, else its track header's length; -1 unknown
    };
    bool foundMovieHeader = false;
    // Ticks a second of the lengths: the movie header's time scale, 0 when it is not one FFmpeg takes
    // (FFmpeg reads 0 and any value past INT32_MAX as 1, so its movie duration means nothing then).
    int64_t movieTimescale = 0;
    std::vector<Track> tracks;  // in the file's order, the order in which FFmpeg makes their streams

    // The presented length of the `index`-th track, in `movieTimescale` ticks, provided that track has the
    // ID its stream has (FFmpeg keeps it as an int); -1 otherwise, so a repeated or a missing track ID
    // cannot lend one track another's length.
    int64_t presentedLength(unsigned index, int streamId) const;
    bool movieHeaderUnusable() const { return foundMovieHeader && movieTimescale == 0; }
};

// Reads the movie box of the file that `io` reads (the caller opens and closes it). Empty when the file has
// no readable movie box: none, one larger than 64 MB, or one whose size runs past the file's end. Failing a
// box named "moov", the first "free" or "hoov" box that opens with a movie header is taken, as FFmpeg takes
// it.
MovieTrackLengths readMovieTrackLengths(AVIOContext* io);

}  // namespace media::ff
