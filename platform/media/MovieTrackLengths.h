// The lengths an MPEG-4 file's own index gives its tracks, read from the bytes of its movie box (and of
// the movie headers and tracks FFmpeg reads at the top of the file): FFmpeg keeps neither a track
// header's duration nor what its edits present once it has applied them. Used to repair tracks whose
// media header gives no time scale (see TimescaleRepair). The file is untrusted: its boxes are walked only
// forward and as FFmpeg walks them (a box whose size runs past its parent or the file is read up to that
// end; a box smaller than its header ends the walk), and every size and sum is checked.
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
    // Ticks a second of the lengths: the (last) movie header's time scale; 0 when there is no movie header
    // whole enough to give one, or it gives one FFmpeg does not take (FFmpeg reads 0 and any value
    // past INT32_MAX as 1, so the lengths in the movie's ticks mean nothing then).
    int64_t movieTimescale = 0;
    // The movie header's length in `movieTimescale` ticks; -1 when the header does not give one.
    int64_t movieDuration = -1;
    // The tracks in the order FFmpeg makes their streams: those at the top of the file and in the movie box,
    // in the file's order.
    std::vector<Track> tracks;

    // The presented length of the `index`-th track, in `movieTimescale` ticks, provided that track has the
    // ID its stream has (FFmpeg keeps it as an int); -1 otherwise, so a repeated or a missing track ID, or
    // a stream FFmpeg made from a track this reader does not see (one inside a box FFmpeg takes for a
    // second movie box), cannot lend one track another's length.
    int64_t presentedLength(unsigned index, int streamId) const;
};

// Reads the index of the file that `io` reads (the caller opens and closes it) as FFmpeg reads it: the
// movie headers and tracks at the top of the file and in the movie box, which is the first box named
// "moov", or "hoov" when it opens with a movie header; failing both, the first "free" box that does. Empty
// when there are none; a track or movie box past the 64 MB this reader holds counts as unreadable.
MovieTrackLengths readMovieTrackLengths(AVIOContext* io);

}  // namespace media::ff
