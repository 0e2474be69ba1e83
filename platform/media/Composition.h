// media::Composition — the media of a whole timeline as composition tracks, each found by its track ID
// (a video track and an audio track per timeline track, by the convention of its user). A pure data
// model: it opens no file and decodes nothing; CompositionReader plays it.
//
// Owned by its editor through a shared pointer. Not thread-safe: edit and read it on one thread; a player
// item, an export or a thumbnail batch takes a copy() and works on that on its own threads.
//
//   auto composition = media::Composition::create();
//   auto video = composition->addMutableTrackWithMediaType(media::MediaType::Video, 1);
//   auto audio = composition->addMutableTrackWithMediaType(media::MediaType::Audio, 2);
#pragma once

#include "platform/media/CompositionTrack.h"

#include <QList>

#include <memory>

namespace media {

class Composition {
  public:
    static std::shared_ptr<Composition> create();

    // Adds an empty track. It gets `preferredTrackID` when that is positive and no present track has it,
    // otherwise the next ID above the highest in use.
    std::shared_ptr<CompositionTrack> addMutableTrackWithMediaType(MediaType type, int preferredTrackID = 0);
    // Takes the track out; false when it is not one of this composition's tracks.
    bool removeTrack(const std::shared_ptr<CompositionTrack>& track);
    std::shared_ptr<CompositionTrack> trackWithTrackID(int trackID) const;

    // In the order they were added.
    const QList<std::shared_ptr<CompositionTrack>>& tracks() const { return tracks_; }
    QList<std::shared_ptr<CompositionTrack>> tracksWithMediaType(MediaType type) const;

    // The latest end of any track; zero when there is none.
    Time duration() const;

    // A deep copy: new tracks with the same IDs and segments.
    std::shared_ptr<Composition> copy() const;

  private:
    QList<std::shared_ptr<CompositionTrack>> tracks_;
};

}  // namespace media
