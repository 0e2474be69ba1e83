// Audio clips and music on the audio tracks, background music, the sound detached from a video clip and
// the mute of a whole track.
#include "Veltrane/Edit/Builder/ZQAVBuilder.h"

#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioMixInputParameters.h"
#include "platform/media/CompositionTrack.h"
#include "platform/media/PlayerItem.h"

#include <algorithm>

using media::MediaType;
using media::Time;
using media::TimeRange;

// Filing in the store comes first because it picks the track whose ID the composition track is
// then looked up or created with. If the store refuses the item, neither the composition nor the
// player changes.
void ZQAVBuilder::addAudioAsset(const std::shared_ptr<ZQAVAudioItem>& item) {
    if (!item) return;
    const auto track = store_.addItem(item, ZQAVTimelineTrackTypeAudio);
    if (!track) return;
    ensureTrack(kTrackTypeAudio, track->trackID());
    // A file without sound is filed but puts nothing into the composition, so nothing else moves.
    placeItemMedia(item, item->speed());
    updateAudioTrackWithItem(item);
    rebuildAfterAdd();
}

// Differs from addAudioAsset() in what it lays down: a single pass of the item's background range
// instead of its whole time range. An item whose file has no sound stays filed without media, and
// the rebuild still runs.
void ZQAVBuilder::addMusicAsset(const std::shared_ptr<ZQAVMusicItem>& item) {
    if (!item) return;
    const auto track = store_.addItem(item, ZQAVTimelineTrackTypeAudio);
    if (!track) return;
    auto composition = ensureTrack(kTrackTypeAudio, track->trackID());
    if (const auto source = firstTrack(item, MediaType::Audio))
        addMusicWithStartTimeWithAudioTrackWithAudioAsset(item, item->startTime(), composition, *source);
    rebuildAfterAdd();
}

void ZQAVBuilder::addMusicWithStartTimeWithAudioTrackWithAudioAsset(
    const std::shared_ptr<ZQAVMusicItem>& item, const Time& startTime,
    const CompositionTrackPtr& compositionTrack, const media::AssetTrack& sourceTrack) {
    if (!item || !compositionTrack) return;
    // The pass is measured in played time, so both its start and its length are multiplied by the
    // speed to get file time. A pass from 2 s lasting 10 s at speed 2 reads the file from 4 s for
    // 20 s, and placeSegment() squeezes that back into 10 s.
    const TimeRange pass = item->backgraundTimeRange();
    const double speed = item->speed();
    // One pass of the music, cut short where the item ends.
    Time duration = pass.duration;
    const Time rest = item->timeRange().end() - startTime;
    if (rest < duration) duration = rest;
    const TimeRange source =
        TimeRange::make(pass.start.multiplyByFloat64(speed), duration.multiplyByFloat64(speed));
    // The placement is recorded only once the media is really in, since vacateItemMedia() later
    // clears exactly the range noted here. A duration of zero or less is refused by placeSegment()
    // and leaves no record.
    if (placeSegment(compositionTrack, item->asset(), sourceTrack, source, startTime, duration))
        placements_[item.get()] =
            Placement{0, compositionTrack->trackID(), TimeRange::make(startTime, duration)};
}

// ---- Background music ----

QList<std::shared_ptr<ZQAVAudioItem>> ZQAVBuilder::getMusicArray() const {
    QList<std::shared_ptr<ZQAVAudioItem>> music;
    for (const auto& list : audioTraksItems())
        for (const auto& item : list)
            if (auto audio = std::dynamic_pointer_cast<ZQAVAudioItem>(item); audio && !audio->rec())
                music.append(audio);
    // The items arrive track by track, so they are sorted into one timeline order. The sort is
    // stable: two items with the same start stay in the order of their tracks.
    std::stable_sort(music.begin(), music.end(),
                     [](const auto& a, const auto& b) { return a->startTime() < b->startTime(); });
    return music;
}

// Lays the music again from the first item. The list is a local copy that holds the items, so the
// first one is still there to serve as the pattern after all of them have been removed.
void ZQAVBuilder::updateBackgraundMusic() {
    const auto items = getAudioTrackItems();
    if (items.isEmpty()) return;
    for (const auto& item : items) removeAssetWithUpdate(item, false);
    if (auto first = std::dynamic_pointer_cast<ZQAVAudioItem>(items.first())) addbackgraundMusic(first);
}

void ZQAVBuilder::addbackgraundMusic(const std::shared_ptr<ZQAVAudioItem>& item) {
    if (!item) return;
    // The update flag is false so that the player is not rebuilt for each removed item.
    for (const auto& each : getAudioTrackItems()) removeAssetWithUpdate(each, false);
    addBackGraundMusicWithStartTime(item, Time::zero());
}

// Repeats the item's background pass from startTime to the end of the timeline, as separate items.
// With a 30 s pass and a total of 70 s, starting at zero, pieces go in at 0, 30 and 60 s, and the
// last is cut to 10 s. A start at or past the total adds nothing.
void ZQAVBuilder::addBackGraundMusicWithStartTime(const std::shared_ptr<ZQAVAudioItem>& item,
                                                  const Time& startTime) {
    if (!item) return;
    const TimeRange pass = item->backgraundTimeRange();
    // A pass of no length would never reach the end.
    if (!pass.duration.isNumeric() || !(pass.duration > Time::zero())) return;
    const auto playItem = player()->playItem();
    // The length comes from the current player item, or from the composition when there is none or
    // its duration is not numeric. It is read once before the loop, so the pieces added below
    // cannot push the end further away.
    Time total = playItem ? playItem->duration() : Time::invalid();
    if (!total.isNumeric()) total = maxTimeRangeInComposition().duration;

    Time at = startTime;
    while (at.isNumeric() && at < total) {
        const Time endAt = at + pass.duration;
        const TimeRange range = endAt <= total ? pass : TimeRange::make(pass.start, total - at);
        auto piece = ZQAVAudioItem::create(item->assetUrl(), range, at);
        if (!piece) return;
        piece->setFileName(item->fileName());
        // Even a shortened last piece keeps the full pass, so laying the music again from that
        // piece repeats the whole stretch and not the cut one.
        piece->setBackgraundTimeRange(pass);
        addAssetWithUpdate(piece, false);
        piece->setVolume(item->volume());
        at = endAt;
    }
}

// ---- Separated sound ----

std::shared_ptr<ZQAVAudioItem> ZQAVBuilder::separateAudioWithItem(
    const std::shared_ptr<ZQAVVideoItem>& item) {
    if (!storeHolds(item)) return nullptr;
    // The clip's stretch of the main sound goes silent; the main track's later sound keeps its time.
    const TimeRange span = item->insertRange();
    auto mainSound = audioTrack();
    mainSound->removeTimeRange(span);
    mainSound->insertEmptyTimeRange(span);

    auto audio = ZQAVAudioItem::create(item->assetUrl(), item->timeRange(), item->startTime());
    if (!audio) {
        updatePlayer();
        return nullptr;
    }
    audio->setSpeed(item->speed());
    audio->setVolume(item->volume());
    audio->setFadeOut(item->fadeOut());
    audio->setFadeIn(item->fadeIn());

    // Appended to the default audio track.
    const auto defaultTrack = store_.getAudioTrack();
    // The new item starts where the last entry of the track's list ends, or at zero on an empty
    // track: after a last item ending at 12 s it starts at 12 s. This relies on the list being in
    // time order.
    Time start = Time::zero();
    if (defaultTrack && defaultTrack->count() > 0)
        start = defaultTrack->dataArray().last()->insertRange().end();
    audio->setStartTime(start);
    const auto track = store_.addItem(audio, ZQAVTimelineTrackTypeAudio);
    if (track) {
        ensureTrack(kTrackTypeAudio, track->trackID());
        placeItemMedia(audio, item->speed());
        // The detached sound keeps the clip's volume and fades at once.
        updateAudioTrackWithItem(audio);
    }
    updatePlayer();
    return audio;
}

// Does nothing for items that are not videos. Removing the span and putting back an empty one of
// equal length leaves the sound track as long as before. The player is not rebuilt here, so the
// change is heard after the caller's next rebuild.
void ZQAVBuilder::timelineSplitAudioWithItem(const ItemPtr& item) {
    if (!std::dynamic_pointer_cast<ZQAVVideoItem>(item)) return;
    // Silence in place of the clip's sound, so the main sound after it keeps its time.
    const TimeRange span = TimeRange::make(item->startTime(), item->timeRange().duration);
    auto mainSound = audioTrack();
    mainSound->removeTimeRange(span);
    mainSound->insertEmptyTimeRange(span);
}

// ---- Mute ----

void ZQAVBuilder::setAudioWithTrackIdIsMuted(int32_t trackId, bool isMuted) {
    setAudioWithTrackIdIsMutedWithUpdate(trackId, isMuted, true);
}

void ZQAVBuilder::setAudioWithTrackIdIsMutedWithUpdate(int32_t trackId, bool isMuted, bool update) {
    // The main track has ID 1 in the store but its sound lies on composition track 2, so the mix
    // is addressed with the mapped ID and the store with the one passed in. Other IDs are the same
    // on both sides.
    const int32_t audioId = trackId == 1 ? 2 : trackId;
    // Without mix parameters for the track there is nothing to silence, and the store's mute flag
    // stays as it was too.
    if (audioInputWithTrackId(audioId).isEmpty()) return;
    store_.mutedTrackWithTrackId(trackId, isMuted);
    InputPtr input;
    // Muting swaps the track's parameters for a flat zero volume from the start. Unmuting builds
    // them afresh from the items on the store's track, so their own volumes need not be saved
    // while the track is muted.
    if (isMuted) {
        input = media::AudioMixInputParameters::create(audioId);
        input->setVolume(0.0f, Time::zero());
    } else {
        input = makeTrackInput(audioId, store_.trackWithTrackId(trackId));
    }
    replaceAudioInput(audioId, input);
    if (update) updatePlayer();
}
