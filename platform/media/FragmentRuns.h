// Where the runs of a movie's fragments place their samples in the file, as FFmpeg reads them, to tell
// which tracks of a movie in fragments lack samples: its movie box lists none of them, each fragment lists
// its own. The samples of a run follow each other from its track fragment's base moved by the run's own
// data offset; the base is the 64-bit offset the track fragment header gives, else the start of the
// fragment box when the header says so, else where the fragment's last run ended (the start of the
// fragment box for its first). A sample has the size the run gives it, else its track fragment header's
// default, else the movie's default for its track (its track extends box). The boxes are untrusted: every
// read is checked against its box, and every sum is done in 64 bits that the 32-bit fields cannot overflow.
// Internal to MovieTrackLengths; any thread, one instance per walk of a file.
#pragma once

#include "platform/media/BoxReader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace media::ff {

class FragmentRuns {
public:
    explicit FragmentRuns(uint64_t fileSize) : fileSize_(fileSize) {}

    // Takes a track's defaults from the contents of a track extends box of the movie. As in FFmpeg, a
    // track's first one counts.
    void addTrackDefaults(Bytes trex);
    // Places the samples of the runs of the fragment whose box starts at byte `at` and holds `contents`.
    void place(Bytes contents, uint64_t at);

    // The IDs of the tracks of which a run places a sample (partly) outside the file, in the order found
    // (repeats kept).
    const std::vector<int64_t>& tracksWithSamplesOutside() const { return outside_; }
    // Whether a run could not be placed: one without a readable track fragment header before it, one of a
    // track without defaults, one that gives no size for its samples, one whose samples' fields run past
    // its box. FFmpeg reads such a run wrongly or not at all; where its samples are is unknown.
    bool someRunPlacedNowhere() const { return placedNowhere_; }

private:
    struct TrackDefaults {
        int64_t trackId = 0;
        std::optional<uint32_t> sampleSize;
    };
    // A track fragment's header as FFmpeg takes it: its track, where its runs' samples start from, and the
    // size of a sample whose run gives none.
    struct TrackFragment {
        int64_t trackId = 0;
        uint64_t base = 0;
        std::optional<uint32_t> sampleSize;
    };

    std::optional<TrackFragment> readTrackFragmentHeader(Bytes tfhd, uint64_t fragmentAt,
                                                         uint64_t lastRunEnd) const;
    // Places the run in `trun` of `fragment`; answers where its samples end, or none when it cannot be placed.
    std::optional<uint64_t> placeRun(Bytes trun, const TrackFragment& fragment);

    uint64_t fileSize_;
    std::vector<TrackDefaults> defaults_;
    std::vector<int64_t> outside_;
    bool placedNowhere_ = false;
};

}  // namespace media::ff
