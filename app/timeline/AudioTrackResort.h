// AudioTrackResort — the audio tracks laid out again after an audio clip's length changed (a speed
// change): every audio clip, by start time, first-fit onto as few audio tracks as need be, placed as one
// block where the topmost audio track stood (TrackRepack::repack).
//
// Mute: a new track is muted when it holds a clip that was the first clip of a muted track, and also when
// every clip it holds came from muted tracks, so that no clip the user had silenced becomes audible
// because the re-sort moved it onto a track of its own.
//
// Edits the project's track list in place, without widgets; main thread. The caller renumbers, reloads
// the table and hands the new tracks' states to the builder (TrackRepack::syncMute).
#pragma once

#include "app/timeline/TrackRepack.h"

namespace AudioTrackResort {

// The new audio tracks; none (and nothing changed) when the list holds no audio track.
TrackRepack::Result resort(TrackRepack::TrackList& tracks);

}  // namespace AudioTrackResort
