/*
 * Notes which items sit on muted audio tracks, repacks the tracks, then mutes the new tracks made
 * up solely of those items.
 */
#include "app/timeline/AudioTrackResort.h"

#include "app/project/ZQTrackType.h"

#include <QSet>

#include <algorithm>

namespace AudioTrackResort {

TrackRepack::Result resort(TrackRepack::TrackList& tracks) {
    // Filled before the repack, which changes the list, and keyed by address, so it matches only
    // the same item objects.
    QSet<const ZQAVBaseItem*> silenced;
    bool anyAudio = false;
    for (const auto& track : std::as_const(tracks)) {
        if (!track || track->trackType() != ZQTrackTypeAudio) continue;
        anyAudio = true;
        if (!track->Mute()) continue;
        for (const auto& item : track->trackItems()) silenced.insert(item.get());
    }
    if (!anyAudio) return {};

    TrackRepack::Result result = TrackRepack::repack(tracks, ZQTrackTypeAudio);
    for (const auto& track : std::as_const(result.tracks)) {
        const auto& items = track->trackItems();
        // std::all_of is true for an empty range, so without the first test a track holding no
        // clips would be muted.
        const bool allSilenced =
            !items.isEmpty() && std::all_of(items.begin(), items.end(),
                                            [&](const auto& item) { return silenced.contains(item.get()); });
        if (allSilenced) track->setMute(true);
    }
    return result;
}

}  // namespace AudioTrackResort
