// The lengths an MPEG-4 file's own index gives its tracks, read from the bytes of its movie box (and of
// the movie headers and tracks FFmpeg reads at the top of the file): FFmpeg keeps neither a track
// header's duration nor what its edits present once it has applied them, nor tells a track whose sample
// table lists no sample from one whose table it could not read. Used to repair tracks whose media header
// gives no time scale (see TimescaleRepair), and to tell a track made empty from a damaged one (Asset).
// The file is untrusted: its boxes are walked only forward and as FFmpeg walks them (a box whose size
// runs past its parent or the file is read up to that end; a box smaller than its header ends the walk),
// and every size and sum is checked.
// Thread-safe for distinct readers.
#pragma once

#include <cstdint>
#include <vector>

struct AVIOContext;

namespace media::ff {

struct MovieTrackLengths {
    // A movie header as FFmpeg takes it.
    struct MovieHeader {
        // Ticks a second of the movie's lengths; 0 when the header is not whole enough to give one, or gives
        // one FFmpeg does not take (FFmpeg reads 0 and any value past INT32_MAX as 1, so lengths in the
        // movie's ticks mean nothing then).
        int64_t timescale = 0;
        // The movie's length in `timescale` ticks; -1 when the header does not give one (or gives all ones).
        int64_t duration = -1;
    };
    struct Track {
        int64_t id = -1;  // the track header's track ID; -1 without a track header
        // What its edits present, else its track header's length; -1 unknown (a length of all ones says so).
        int64_t presented = -1;
        // The movie header FFmpeg had read last when it read this track, the one it takes the track's
        // lengths in: the movie box's own, which comes before its tracks. A header read after the track
        // changes only the file's duration in FFmpeg, never the track's timing.
        MovieHeader movie;
        // Its sample table is whole and lists no sample: the track was made empty (a file of fragments
        // lists its samples in the fragments instead).
        bool listsNoSample = false;
        // Its media header gives its length as unknown (all ones), as live recorders and packagers write
        // it: the track claims no length, its data tells it.
        bool lengthUnknown = false;
    };
    // The tracks in the order FFmpeg makes their streams: those at the top of the file and in the movie box,
    // in the file's order.
    std::vector<Track> tracks;
    // The movie is in fragments: its movie box says fragments extend it, or a fragment is at the top.
    bool inFragments = false;
    // The IDs the track fragments' headers name, in the fragments at the top of the file, in file order
    // (repeats kept).
    std::vector<int64_t> fragmentTrackIds;
    // A fragment box could not be read (past the bytes this reader holds): which tracks it names is unknown.
    bool fragmentsUnread = false;

    // Whether a fragment may list samples of the track with this ID: one names it, or one could not be read.
    bool fragmentsMayName(int64_t trackId) const;

    // The presented length of the `index`-th track, in ticks of its movie header, provided that track has
    // the ID its stream has (FFmpeg keeps it as an int); -1 otherwise, so a repeated or a missing track ID,
    // or a stream FFmpeg made from a track this reader does not see (one inside a box FFmpeg takes for a
    // second movie box), cannot lend one track another's length.
    int64_t presentedLength(unsigned index, int streamId) const;
    // The `index`-th track, provided it has the ID its stream has (as above); null otherwise.
    const Track* trackOf(unsigned index, int streamId) const;
    // The movie header of the `index`-th track (see Track::movie); none (no time scale) past the tracks
    // this reader sees.
    MovieHeader movieHeaderAt(unsigned index) const;
};

// Reads the index of the file that `io` reads (the caller opens and closes it) as FFmpeg reads it, in order:
// the movie headers and tracks at the top of the file and in the movie box, which is the first box named
// "moov", or "hoov" when it opens with a movie header; failing both, the first "free" box that does; and the
// tracks the fragments at the top name. Empty when there are none; a track, movie or fragment box past the
// 64 MB this reader holds counts as unreadable.
MovieTrackLengths readMovieTrackLengths(AVIOContext* io);

// What the walk over the boxes at the top of an MPEG-4 file finds (see readMovieStructure).
struct MovieStructure {
    // Where a track's segment indexes at the top end: its last index's earliest time plus the lengths of
    // the fragments it lists, in that index's ticks a second. FFmpeg times the track by the last of its
    // indexes it reads; it stops walking the top of a whole file at the first index whose fragments reach
    // the end, which may come before the last of another track's (writers put one index a track before
    // each fragment), and leaves that track as long as the fragments before.
    struct IndexedTrack {
        int64_t id = -1;
        int64_t timescale = 0;  // 1 to INT32_MAX
        int64_t end = 0;        // at least 0
    };
    // The file lacks a part of the movie's own structure at its top, as a file cut short does.
    bool endsInsideTheMovie = false;
    // One for each track ID that an index after the movie box names (as FFmpeg takes one only for a track
    // it has read), whose last index gives a time scale and lists fragments whose lengths sum up.
    std::vector<IndexedTrack> indexedTracks;

    // The indexes' end of the track with this ID; null when none gives one.
    const IndexedTrack* indexedTrack(int64_t trackId) const;
};

// Walks the boxes at the top of the file that `io` reads, as FFmpeg walks them, and reads its segment
// indexes. The file ends inside the movie's own structure where it ends inside a box of it: the last box's
// header, or the size it gives, runs past the end (a size that runs "to the end" does not), and that box is
// the movie box (so named, or named "hoov" or "free" and opening as one), a fragment box, a segment index
// or the fragments' random access index. Fewer than 8 bytes after the last box count when they are not all
// zero (a header cut before its name); zeros are padding. The end of any other box (media data, free space,
// or a trailer of text whose first bytes read as a size) holds nothing of the movie but samples, which
// FFmpeg's index places. It does so too where a segment index at the top places a fragment it indexes
// (partly) past the end. Reads only the aligned pages (4 KB) that hold each box header at the top and each
// segment index, from the first on (through a reader that reads what it is asked, no more), and stops where
// FFmpeg's walk stops.
MovieStructure readMovieStructure(AVIOContext* io);

// Whether the file that `io` reads lacks a part of the movie's own structure at its top, as a file cut
// short does (see readMovieStructure).
bool fileEndsInsideTheMovie(AVIOContext* io);

}  // namespace media::ff
