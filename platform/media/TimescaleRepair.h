// Timing for the tracks of an MPEG-4 file whose media header gives no time scale (0). FFmpeg reads such a
// track in whole seconds (it warns and takes 1): every frame then lasts hundreds of seconds, or an edit
// list keeps one frame of the track. The repair gives each such track the time scale that its contents and
// a length the file vouches for imply, or reports that nothing in the file can time it. Internal to
// FFmpegInput; any thread, one context at a time.
//
//     if (hasTracksWithoutTimescale(context) && !repairTimescales(context, readMovieTrackLengths(io)))
//         ...the file is damaged...
#pragma once

#include "platform/media/FFmpegPtr.h"
#include "platform/media/MovieTrackLengths.h"

namespace media::ff {

// Whether `context` reads an MPEG-4 file with a picture or sound track that FFmpeg times in seconds
// because its media header gives no time scale.
bool hasTracksWithoutTimescale(const AVFormatContext* context);

// The frame rates a repaired picture track may come out at; outside them the length that gave it is
// taken for damage and the next one is tried.
constexpr double kSlowestRepairedFrameRate = 1;
constexpr double kFastestRepairedFrameRate = 240;

// Gives each track of `context` without a time scale one (the context must be opened with edit lists
// ignored: they were laid out in ticks of a second each). Sound takes its sample rate, the time scale
// sound is written in. Pictures, and sound of no known rate, take the scale that makes them last as long
// as the first of these that gives a plausible one: their own track header (or its edits) in `lengths`,
// the movie header's length, the longest of the tracks with a time scale of their own. The first two
// count only when the movie header FFmpeg read the track under (the movie box's own, before its tracks)
// gives a time scale FFmpeg takes. False when a track is left that none of them can time: the file is
// then damaged.
bool repairTimescales(AVFormatContext* context, const MovieTrackLengths& lengths);

}  // namespace media::ff
