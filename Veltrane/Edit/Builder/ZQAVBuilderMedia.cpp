// How the builder puts items' media into the composition: main-track clips end to end on tracks 1 and 2,
// picture-in-picture videos and audio clips at their own times on their own tracks, each edit keeping the
// other media of a track where its items say it lies.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/core/ResourceLocator.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"

using media::MediaType;
using media::Time;
using media::TimeRange;

namespace {

// The numeric check comes first so that an invalid or indefinite time is turned down instead of
// being compared with zero.
bool isPositive(const Time& time) {
    return time.isNumeric() && time > Time::zero();
}

// Whether `source` of `sourceTrack` can go into `track` at `at`, scaled to `duration`.
bool canPlace(const ZQAVBuilder::CompositionTrackPtr& track, const std::shared_ptr<const media::Asset>& asset,
              const std::optional<media::AssetTrack>& sourceTrack, const TimeRange& source, const Time& at,
              const Time& duration) {
    return track && asset && sourceTrack && isPositive(source.duration) && isPositive(duration) &&
           at.isNumeric() && at >= Time::zero();
}

}  // namespace

// The type matters only when the track has to be created. A track already there under this ID is
// returned as it is, so callers must keep picture and sound IDs apart.
ZQAVBuilder::CompositionTrackPtr ZQAVBuilder::ensureTrack(int64_t type, int32_t trackId) {
    if (auto track = trackWithTrackId(trackId)) return track;
    return addTrackWithType(type, trackId);
}

// A missing item, asset or track of this type all give an empty result, which canPlace() refuses.
// Callers can therefore pass the result on unchecked.
std::optional<media::AssetTrack> ZQAVBuilder::firstTrack(const ItemPtr& item, MediaType type) {
    const auto asset = item ? item->asset() : nullptr;
    if (!asset) return std::nullopt;
    const auto tracks = asset->tracksWithMediaType(type);
    if (tracks.isEmpty()) return std::nullopt;
    return tracks.first();
}

// Inserts the source at its natural length, then scales that stretch to the wanted duration. At
// speed 2 a 6 s item reads 12 s of file: placed at 4 s it first covers 4 to 16, then 4 to 10, and
// media behind it ends up 6 s later in all.
bool ZQAVBuilder::insertScaled(const CompositionTrackPtr& track,
                               const std::shared_ptr<const media::Asset>& asset,
                               const std::optional<media::AssetTrack>& sourceTrack, const TimeRange& source,
                               const Time& at, const Time& duration) {
    if (!canPlace(track, asset, sourceTrack, source, at, duration)) return false;
    // The insertion returns an error when it fails, so a true value here means nothing went in and
    // there is nothing to scale.
    if (track->insertTimeRange(source, asset, sourceTrack->trackID(), at)) return false;
    track->scaleTimeRange(TimeRange::make(at, source.duration), duration);
    return true;
}

bool ZQAVBuilder::placeSegment(const CompositionTrackPtr& track,
                               const std::shared_ptr<const media::Asset>& asset,
                               const std::optional<media::AssetTrack>& sourceTrack, const TimeRange& source,
                               const Time& at, const Time& duration) {
    // Checked before any room is taken, so a refused placement leaves the track untouched.
    if (!canPlace(track, asset, sourceTrack, source, at, duration)) return false;
    // The stretch is empty (the store gave the item room there); take it out so the media that follows
    // keeps its time once the new media is in.
    const bool tookRoom = at < track->end();
    // On a track ending at 20 s, an item at 5 s lasting 4 s first removes 5 to 9, which pulls the
    // later media forward to 5. The insertion then pushes it back to 9. At or past the track's end
    // there is no room to take.
    if (tookRoom) track->removeTimeRange(TimeRange::make(at, duration));
    if (insertScaled(track, asset, sourceTrack, source, at, duration)) return true;
    // The insertion failed after the room was taken out, so it is put back; otherwise the later
    // media would stay too early.
    if (tookRoom) track->insertEmptyTimeRange(TimeRange::make(at, duration));
    return false;
}

// Takes media out without moving what follows. Clearing 5 to 9 s on a 20 s track leaves a gap
// there, while on a track that ends at 9 s it just shortens it, so no silent tail lengthens the
// composition.
void ZQAVBuilder::vacate(const CompositionTrackPtr& track, const TimeRange& range) {
    if (!track || !isPositive(range.duration)) return;
    const bool followed = range.end() < track->end();
    track->removeTimeRange(range);
    if (followed) track->insertEmptyTimeRange(range);
}

// The item must already have its track ID and start time. Its range is in played time, so the file
// range is that times the speed: from 3 s for 4 s at speed 2 reads file time 6 to 14 s and plays
// in 4 s.
void ZQAVBuilder::placeItemMedia(const ItemPtr& item, double speed) {
    const TimeRange range = item->timeRange();
    const TimeRange source =
        TimeRange::make(range.start.multiplyByFloat64(speed), range.duration.multiplyByFloat64(speed));
    const Time at = item->startTime();
    Placement placement;
    placement.range = TimeRange::make(at, range.duration);
    const auto asset = item->asset();
    if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) {
        // A picture-in-picture item uses two composition tracks, n for the picture and n + 1 for
        // the sound. Each is placed by itself, so a video without sound still shows.
        const int32_t n = item->trackID();
        auto video = ensureTrack(kTrackTypeVideo, n);
        auto audio = ensureTrack(kTrackTypeAudio, n + 1);
        if (placeSegment(video, asset, firstTrack(item, MediaType::Video), source, at, range.duration))
            placement.videoTrackId = n;
        if (placeSegment(audio, asset, firstTrack(item, MediaType::Audio), source, at, range.duration))
            placement.audioTrackId = n + 1;
    } else if (std::dynamic_pointer_cast<ZQAVAudioItem>(item)) {
        const int32_t n = item->trackID();
        auto audio = ensureTrack(kTrackTypeAudio, n);
        if (placeSegment(audio, asset, firstTrack(item, MediaType::Audio), source, at, range.duration))
            placement.audioTrackId = n;
    }
    // A track ID of 0 stands for no media on that side. An item that placed nothing gets no entry,
    // and vacateItemMedia() then has nothing to do for it.
    if (placement.videoTrackId || placement.audioTrackId) placements_[item.get()] = placement;
}

// Works from the recorded tracks and range rather than the item's present values, so it finds the
// media even when the item's start, length or track ID has already been changed.
void ZQAVBuilder::vacateItemMedia(const ItemPtr& item) {
    const auto found = placements_.find(item.get());
    if (found == placements_.end()) return;
    // Copied because erasing the entry ends the life of what the iterator points to.
    const Placement placement = found->second;
    placements_.erase(found);
    if (placement.videoTrackId) vacate(trackWithTrackId(placement.videoTrackId), placement.range);
    if (placement.audioTrackId) vacate(trackWithTrackId(placement.audioTrackId), placement.range);
}

// Inserts at the item's start and moves all later main media back by the duration. Picture and
// sound tracks must grow by the same amount, so whichever side cannot be filled gets an empty
// stretch of that length.
void ZQAVBuilder::insertMainVideoMedia(const std::shared_ptr<ZQAVVideoItem>& item, const TimeRange& range,
                                       double speed) {
    const Time at = item->startTime();
    const Time duration = range.duration;
    if (!isPositive(duration)) return;
    const TimeRange source =
        TimeRange::make(range.start.multiplyByFloat64(speed), range.duration.multiplyByFloat64(speed));
    const auto asset = item->asset();
    // A file without a picture still holds its place, so the clips after it stay in step with the store.
    if (!insertScaled(videoTrack_, asset, firstTrack(item, MediaType::Video), source, at, duration))
        videoTrack_->insertEmptyTimeRange(TimeRange::make(at, duration));
    auto sound = audioTrack();
    // Sound that was separated from the clip must not play a second time from the main track, so
    // such a clip gets silence here.
    const bool wantsSound = !item->isSeparatedAudio() && item->containAudio();
    if (!wantsSound || !insertScaled(sound, asset, firstTrack(item, MediaType::Audio), source, at, duration))
        sound->insertEmptyTimeRange(TimeRange::make(at, duration));
}

void ZQAVBuilder::insertMainPhotoMedia(const ItemPtr& item, const Time& duration) {
    if (!isPositive(duration)) return;
    insertBlackClip(item->startTime(), duration);
    audioTrack()->insertEmptyTimeRange(TimeRange::make(item->startTime(), duration));
}

void ZQAVBuilder::insertBlackClip(const Time& at, const Time& duration) {
    const QString path = core::ResourceLocator::engineResource(QStringLiteral("black.mov"));
    const auto asset = path.isEmpty() ? nullptr : media::Asset::forUrl(path);
    std::optional<media::AssetTrack> track;
    if (asset && !asset->tracksWithMediaType(MediaType::Video).isEmpty())
        track = asset->tracksWithMediaType(MediaType::Video).first();
    // Without a black clip the length is invalid, insertScaled() refuses it and an empty stretch
    // holds the place. Otherwise the whole file is scaled to the photo's duration, whether that is
    // longer or shorter.
    const Time blackLength = track ? track->timeRange().end() : Time::invalid();
    const TimeRange source = TimeRange::make(Time::zero(), blackLength);
    if (!insertScaled(videoTrack_, asset, track, source, at, duration))
        videoTrack_->insertEmptyTimeRange(TimeRange::make(at, duration));
}

// Unlike vacate(), this closes the gap, so the clips behind move earlier on both tracks. The
// items' start times are not touched here; callers that move or replace clips have the store chain
// them again.
void ZQAVBuilder::removeFromMainTracks(const TimeRange& range) {
    videoTrack_->removeTimeRange(range);
    audioTrack()->removeTimeRange(range);
}
