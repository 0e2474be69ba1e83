/*
 * Keeps a timeline's tracks in one list, in the order they were added, and answers lookups by
 * walking it from the front. An ID that is already held is swapped for a free one when a track is
 * added.
 */
#include "platform/media/Composition.h"

#include <algorithm>

namespace media {

std::shared_ptr<Composition> Composition::create() {
    return std::make_shared<Composition>();
}

std::shared_ptr<CompositionTrack> Composition::addMutableTrackWithMediaType(MediaType type,
                                                                            int preferredTrackID) {
    int trackID = preferredTrackID;
    // With tracks 1 and 4 present, asking for 2 gives 2, while asking for 4 or 0 gives 5; the
    // first track without a wish gets 1.
    if (trackID <= 0 || trackWithTrackID(trackID)) {
        trackID = 0;
        for (const auto& track : tracks_) trackID = std::max(trackID, track->trackID());
        ++trackID;
    }
    auto track = std::make_shared<CompositionTrack>(trackID, type);
    tracks_.append(track);
    return track;
}

bool Composition::removeTrack(const std::shared_ptr<CompositionTrack>& track) {
    // Compares pointers, not IDs, so a track of a copy is not found here.
    return track && tracks_.removeOne(track);
}

std::shared_ptr<CompositionTrack> Composition::trackWithTrackID(int trackID) const {
    for (const auto& track : tracks_)
        if (track->trackID() == trackID) return track;
    return nullptr;
}

QList<std::shared_ptr<CompositionTrack>> Composition::tracksWithMediaType(MediaType type) const {
    QList<std::shared_ptr<CompositionTrack>> result;
    for (const auto& track : tracks_)
        if (track->mediaType() == type) result.append(track);
    return result;
}

Time Composition::duration() const {
    Time latest = Time::zero();
    for (const auto& track : tracks_) latest = Time::maximum(latest, track->end());
    return latest;
}

std::shared_ptr<Composition> Composition::copy() const {
    auto result = create();
    for (const auto& track : tracks_) result->tracks_.append(track->copy());
    return result;
}

}  // namespace media
