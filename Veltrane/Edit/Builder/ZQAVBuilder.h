// ZQAVBuilder — the engine's one composition builder and the application's entry to the engine. It keeps
// one media::Composition (main video on track 1, main sound on track 2, a picture-in-picture track n on
// tracks n and n + 1, an audio track n on track n), one media::AudioMix with the builder's own list of
// inputs, and one media::VideoComposition whose custom compositor draws every frame from the timeline
// model, in step with the engine's track store (ZQAVTimeLineDataManager). Every add, removal and timing or
// audio edit of an item changes the composition and the store together; a structural change then rebuilds
// the player on a copy of the composition and posts "updatePlayer".
//
// The items reach the builder through ZQAVBuilderNotices (it installs itself as the provider); a notice
// from an item that the store does not hold (an edit panel's copy) changes nothing. Deferred steps (the
// 0.5 s layer creation, the 0.6 s seek and play, ...) run on core::MainQueue and are skipped when their item
// has left the store or the project was cleared since they were scheduled.
//
// Ownership: one process-wide builder (`sharedInstance()`), which uses the process's track store; tests may
// make their own with `create(store)`. Threads: main thread only, for every method. The compositor reads
// the store's published snapshot and the items, never the builder.
//
//   auto& builder = ZQAVBuilder::sharedInstance();
//   builder.addAsset(ZQAVVideoItem::create(url, media::Time::zero()));   // rebuilds, posts "updatePlayer"
//   builder.player()->play();
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "platform/core/QueueGeneration.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoCompositor.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace media {
class Asset;
class AudioMix;
class AudioMixInputParameters;
class Composition;
class CompositionTrack;
class VideoComposition;
class VideoCompositionInstruction;
}  // namespace media

namespace graphics {
class Layer;
}

class ZQAVTimeLineDataManager;
class ZQAVVideoPlayer;
class ZQAVBaseItem;
class ZQAVMainItem;
class ZQAVVideoItem;
class ZQAVPhotoItem;
class ZQAVAudioItem;
class ZQAVMusicItem;
class ZQAVVideoStackItem;
class ZQAVPhotoLayerItem;
class ZQAVTextLayerItem;
class ZQAVRichTextItem;
class ZQAVOverLayerItem;
class ZQAVFilterItem;
class ZQWatermarkRemoverItem;
class ZQAVCustomVideoCompositionLayerInstruction;
class ZQAVContentLayer;

class ZQAVBuilder : public ZQAVBuilderNotices, public std::enable_shared_from_this<ZQAVBuilder> {
  public:
    using ItemPtr = std::shared_ptr<ZQAVBaseItem>;
    using TrackPtr = std::shared_ptr<ZQAVTimelineTrack>;
    using CompositionTrackPtr = std::shared_ptr<media::CompositionTrack>;
    using InputPtr = std::shared_ptr<media::AudioMixInputParameters>;

    // The name of the notification posted (object nil, main thread) after every rebuild of the player.
    static const QString kUpdatePlayerNotification;  // "updatePlayer"
    // Composition track types of addTrackWithType.
    static constexpr int64_t kTrackTypeVideo = 0;
    static constexpr int64_t kTrackTypeAudio = 1;

    // ---- Life and access (2.101) ----
    // The process's builder on the process's track store, made on first call; installs itself as the
    // receiver of the items' notices.
    static ZQAVBuilder& sharedInstance();
    // A builder on `store` (tests). It does not install itself; see installAsNoticeReceiver.
    static std::shared_ptr<ZQAVBuilder> create(ZQAVTimeLineDataManager& store);
    ~ZQAVBuilder() override;
    ZQAVBuilder(const ZQAVBuilder&) = delete;
    ZQAVBuilder& operator=(const ZQAVBuilder&) = delete;
    // Makes this builder the receiver of the items' notices (ZQAVBuilderNotices::setProvider).
    void installAsNoticeReceiver();

    ZQAVTimeLineDataManager& store() const { return store_; }
    // Made on first request and kept.
    std::shared_ptr<ZQAVVideoPlayer> player();
    const std::shared_ptr<media::Composition>& composition() const { return composition_; }
    const std::shared_ptr<media::AudioMix>& audioMix() const { return audioMix_; }
    const std::shared_ptr<media::VideoComposition>& videoComposition() const { return videoComposition_; }
    // The one instruction of the video composition.
    const std::shared_ptr<media::VideoCompositionInstruction>& videoCompositionInstruction() const {
        return videoCompositionInstruction_;
    }
    // Kept for its interface; nothing uses it.
    QList<std::shared_ptr<media::VideoCompositionInstruction>>& instructions() { return instructions_; }
    // The builder's audio-mix inputs; the audio mix takes them over at every rebuild.
    const QList<InputPtr>& audioInputParameters() const { return audioInputParameters_; }
    // Composition track 1.
    const CompositionTrackPtr& videoTrack() const { return videoTrack_; }
    // Composition track 2, made (with its input at volume 1.0) on first request.
    CompositionTrackPtr audioTrack();
    // End of the longest composition video track at the last rebuild (invalid before the first).
    media::Time maxVideoTimeDuration() const { return maxVideoTimeDuration_; }
    // The composition length stored by the first export after a clear (zero until then).
    media::Time lastExportDuration() const { return lastExportDuration_; }
    void setLastExportDuration(const media::Time& duration) { lastExportDuration_ = duration; }

    bool useAllTransition() const { return useAllTransition_; }
    void setUseAllTransition(bool value) { useAllTransition_ = value; }
    bool useAllFilter() const { return useAllFilter_; }
    void setUseAllFilter(bool value) { useAllFilter_ = value; }
    bool allUserAdjust() const { return allUserAdjust_; }
    void setAllUserAdjust(bool value) { allUserAdjust_ = value; }
    bool allUserPhotoTime() const { return allUserPhotoTime_; }
    void setAllUserPhotoTime(bool value) { allUserPhotoTime_ = value; }
    // Direction of the next redraw nudge (refreshUI).
    bool refreshOffset() const { return refreshOffset_; }
    void setRefreshOffset(bool value) { refreshOffset_ = value; }

    // Makes the video composition: 1/30 s frames, the play frame size, the custom compositor, the one
    // instruction.
    void configVideoComposition();

    // ---- Composition tracks and audio-mix inputs (2.101) ----
    // Type 0: a video track, type 1: an audio track with its input (volume 1.0 at 0). Any other type: null.
    CompositionTrackPtr addTrackWithType(int64_t type, int32_t trackId);
    CompositionTrackPtr trackWithTrackId(int32_t trackId) const;
    void removeTrackWithTrackId(int32_t trackId);
    QList<CompositionTrackPtr> allAudioTracks() const;
    // The inputs carrying `trackId` (empty when none).
    QList<InputPtr> audioInputWithTrackId(int32_t trackId) const;
    // Builds the input of the item's sound again from its whole engine track.
    void updateAudioTrackWithItem(const ItemPtr& item);
    // The audio mix gets one default input per composition audio track (audioInputParameters untouched).
    void setupAudioMix();
    // [0, latest end of any track) / of any video track.
    media::TimeRange maxTimeRangeInComposition() const;
    media::TimeRange maxVideoTimeRangeInComposition() const;

    // ---- Export hooks (2.101) ----
    // Stores the composition length on the first call after a clear, then drops audio tracks without
    // segments.
    void updateAudioTracks();
    // Lays the stack layers over the exported frames at the video composition's current render size.
    void setupAnimationTool();
    // Whether a deferred step of the builder is still due (a layer made 0.5 s after its item, the layout
    // 1 s after buildWithTracks, a seek or play after an add or removal): until then the stack layers may
    // not all be in place.
    bool hasPendingSteps() const { return pendingSteps_ > 0; }
    // After a video export: drops the animation tool, restores the render size and the stack layers.
    void resetRenderView();
    // The render size of the current edit frame ratio.
    void resetRenderSize();

    // ---- OpenGL effects engine (2.101) ----
    static void initOpenGLDraw();
    // Stops the engine for good (it cannot start again in the same process).
    static void UninitOpenGLDraw();

    // ---- Adding items (2.102, 2.104, 2.105) ----
    void addAsset(const ItemPtr& item);
    void addAssetWithUpdate(const ItemPtr& item, bool update);
    void addAssetWithCompletionBlock(const ItemPtr& item, std::function<void()> completion);
    // The dispatcher: files the item by class, then (with update) seeks to it 0.6 s later and, for the
    // layer kinds, plays briefly; the block runs at the end of that step, never without update.
    void addAssetWithUpdateWithCompletionBlock(const ItemPtr& item, bool update,
                                               std::function<void()> completion);
    void addVideoAssetWithUpdate(const std::shared_ptr<ZQAVVideoItem>& item, bool update);
    void addPhotoAssetWithUpdate(const std::shared_ptr<ZQAVPhotoItem>& item, bool update);
    void addStackVideoAsset(const std::shared_ptr<ZQAVVideoStackItem>& item);
    void addStackPhotoAsset(const std::shared_ptr<ZQAVPhotoLayerItem>& item);
    void addTextAsset(const std::shared_ptr<ZQAVTextLayerItem>& item);
    void addRichTextAsset(const std::shared_ptr<ZQAVRichTextItem>& item);
    void addOverLayerAsset(const std::shared_ptr<ZQAVOverLayerItem>& item);
    void addFilterAsset(const std::shared_ptr<ZQAVFilterItem>& item);
    void addWatermarkRemoverAsset(const std::shared_ptr<ZQWatermarkRemoverItem>& item);
    void addAudioAsset(const std::shared_ptr<ZQAVAudioItem>& item);
    void addMusicAsset(const std::shared_ptr<ZQAVMusicItem>& item);
    void addMusicWithStartTimeWithAudioTrackWithAudioAsset(const std::shared_ptr<ZQAVMusicItem>& item,
                                                           const media::Time& startTime,
                                                           const CompositionTrackPtr& compositionTrack,
                                                           const media::AssetTrack& sourceTrack);
    // Rebuilds everything from a list of engine tracks (clear, add each item, one rebuild); 1 s later the
    // player lays its stack layers out again, unless an export holds them then.
    void buildWithTracks(const QList<TrackPtr>& tracks);

    // ---- Player rebuild, refresh, edit mode (2.103) ----
    void updatePlayer();
    void refreshUI() override;
    // Back to an empty project: composition tracks 1 and 2 empty, no other track, one input (track 2),
    // player cleared, store cleared; pending deferred steps of the old project are dropped.
    void clear();
    void beginEditMainItem(const std::shared_ptr<ZQAVMainItem>& item);
    void beginEditMainItemUpdata(const std::shared_ptr<ZQAVMainItem>& item, bool update);
    void endEdit();
    void updatePlayer3();
    void updatePlayer2();
    void updateUI();
    void playerPause();
    // The source picture of the clip in edit mode at the playhead; null without an edit item.
    QImage getCurrentImage();

    // ---- Removing items and queries (2.111) ----
    void removeAsset(const ItemPtr& item);
    void removeAssetWithUpdate(const ItemPtr& item, bool update);
    ZQAVTimelineTrack::ItemList getAllMainTrackItems() const;
    QList<std::shared_ptr<ZQAVVideoItem>> getAllMainVideoTrackItems() const;
    QList<TrackPtr> allTracks() const;
    ZQAVTimelineTrack::ItemList getTextTrackItems() const;
    QList<ZQAVTimelineTrack::ItemList> textTraksItems() const;
    ZQAVTimelineTrack::ItemList getAudioTrackItems() const;
    QList<ZQAVTimelineTrack::ItemList> audioTraksItems() const;
    void removeAllTrackItems();
    // Splits the item at `time`: it ends there and a copy holding the rest is added.
    void clipsItemAtTime(const ItemPtr& item, const media::Time& time);

    // ---- Background music, separated audio, mute (2.112) ----
    QList<std::shared_ptr<ZQAVAudioItem>> getMusicArray() const;
    void updateBackgraundMusic();
    void addbackgraundMusic(const std::shared_ptr<ZQAVAudioItem>& item);
    void addBackGraundMusicWithStartTime(const std::shared_ptr<ZQAVAudioItem>& item,
                                         const media::Time& startTime);
    std::shared_ptr<ZQAVAudioItem> separateAudioWithItem(const std::shared_ptr<ZQAVVideoItem>& item) override;
    void timelineSplitAudioWithItem(const ItemPtr& item);
    // Engine track 1 stands for composition track 2. Nothing happens without an input for the track.
    void setAudioWithTrackIdIsMuted(int32_t trackId, bool isMuted);
    // The same; with update NO it only records the state and the input, for the caller's next rebuild
    // (opening a project applies every saved mute before its one rebuild).
    void setAudioWithTrackIdIsMutedWithUpdate(int32_t trackId, bool isMuted, bool update);

    // ---- Filing items as the application groups them ----
    // Puts the items of each group (items off the main track that the store holds, all of one track type,
    // none overlapping another of its group) on one engine track of their own, in start order, so that the
    // store's tracks hold them as the caller's tracks show them. A group keeps the engine track most of
    // its items lie on unless an earlier group took it or it holds an item that no group names; else it
    // takes a track of its type that holds nothing, made when there is none. Items whose track changes, or
    // whose media no longer lies at their start (a start stored with the plain setter), get their media
    // moved; the sound inputs of every track touched are built again (silent while the track is muted)
    // and the player is rebuilt once. A group that breaks these conditions is left as it was; the answer
    // is whether every group was filed.
    bool fileItemsInGroups(const QList<ZQAVTimelineTrack::ItemList>& groups);

    // ---- Item notices: speed, volume, fades (2.113), trims (2.120), moves (2.121) ----
    void timelineItemChangedSpeed(const ItemPtr& item, double speed) override;
    void timelineItemChangedVolume(const ItemPtr& item, double volume) override;
    void timelineItemChangedFadeInTime(const ItemPtr& item, double seconds) override;
    void timelineItemChangedFadeOutTime(const ItemPtr& item, double seconds) override;
    void timelineItemChangedTimeRange(const ItemPtr& item, const media::TimeRange& timeRange) override;
    void timelineItemChangedStartTime(const ItemPtr& item, const media::Time& startTime) override;
    // Every main-track photo gets the range [0, seconds).
    void updateAllPhotosDuration(double seconds);

    // ---- Main-track reordering and replacement (2.122) ----
    void mainTrackExchangeItemAtIndexWithIndex(int64_t index, int64_t withIndex);
    void mainTrackReplaceItemWithItem(const ItemPtr& item, const std::shared_ptr<ZQAVVideoItem>& withItem);
    // Does nothing.
    void videoReplaceItem(const ItemPtr& item);

    // ---- Transitions, filters, preview ratio, layers (2.123) ----
    void setPreViewRatio(int64_t ratio);
    void setPreViewSize(const QSizeF& size);
    int64_t preViewRatio() override;
    void addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& item, int64_t type) override;
    void addTransitionWithType(int64_t type);
    void addTransitionOnAllItemsWithType(int64_t type);
    void addTransitionOnAllItemsWithTypeWithTransitionDuration(int64_t type, double seconds);
    void randomwAddTransitionsOnAllItems();
    void addFilterOnAllItemsWithType(int64_t type);
    void addFilterOnAllItemsWithTypeWithImageName(int64_t type, const QString& imageName);
    void randomAddFilterOnAllItems();
    void removeAllselected();
    void addEffectLayer(const std::shared_ptr<graphics::Layer>& layer);
    void removeEffectLayer(const std::shared_ptr<graphics::Layer>& layer);
    // A layer instruction for the item on composition track `trackID` (null for track 0).
    std::shared_ptr<ZQAVCustomVideoCompositionLayerInstruction> createLayerInsWithVideoItemAndTrackID(
        const ItemPtr& item, int32_t trackID);

    // ---- Player uses of the layer items (ZQAVBuilderNotices) ----
    void seekPlayerToTime(const media::Time& time) override;
    void removePlayerSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) override;

  private:
    // Where the builder put the media of an item that lies off the main track (picture-in-picture video,
    // audio clip): composition tracks (0: none) and the span, so an edit can take exactly that out again.
    struct Placement {
        int32_t videoTrackId = 0;
        int32_t audioTrackId = 0;
        media::TimeRange range = media::TimeRange::zero();
    };
    explicit ZQAVBuilder(ZQAVTimeLineDataManager& store);
    void init();
    media::VideoCompositorFactory compositorFactory(uint64_t renderTarget) const;

    // Whether the store holds the item on the track its trackID names (the main track for main clips).
    bool storeHolds(const ItemPtr& item) const;
    // Runs `step` on the main queue after `seconds`, unless the builder is gone, the project was cleared
    // since, or `item` (when given) has left the store.
    void afterDelay(double seconds, const ItemPtr& item, std::function<void()> step);
    // A rebuild on the next turn of the main loop, once for any number of requests before it (adds
    // without update: opening a project rebuilds once).
    void requestRebuild();
    // updatePlayer, or requestRebuild while an add without update runs.
    void rebuildAfterAdd();

    // ---- Audio-mix inputs ----
    // The composition audio track of an item's sound: trackID + 1 for video clips and picture-in-picture
    // videos, trackID otherwise.
    static int32_t compositionAudioTrackId(const ItemPtr& item);
    // Replaces the first input carrying `trackId` (same position); false when there is none.
    bool replaceAudioInput(int32_t trackId, const InputPtr& input);
    // A fresh input of `trackId` for an engine track's sound: silent while the track is muted, else built
    // from the track's items (with `patch`).
    InputPtr makeTrackInput(
        int32_t trackId, const TrackPtr& engineTrack,
        const std::function<void(const ZQAVBaseItem&, double&, double&)>& fadePatch = {}) const;
    // updateAudioTrackWithItem with the fades of `item` overridden (negative: keep the stored one).
    bool rebuildAudioInputOfItem(const ItemPtr& item, double fadeIn = -1, double fadeOut = -1);
    // Rebuilds the input of composition audio track `audioId` from engine track `engineTrackId`, when
    // the input exists.
    void rebuildAudioInputOfTrack(int32_t audioId, int32_t engineTrackId);

    // ---- Composition edits ----
    // Composition track `trackId` of `type`, made when missing.
    CompositionTrackPtr ensureTrack(int64_t type, int32_t trackId);
    // Replaces the empty stretch [at, at + duration) of `track` by `source` of the asset's track, scaled
    // to `duration`. Nothing changes without a source track or for empty ranges. Answers whether media
    // went in.
    static bool placeSegment(const CompositionTrackPtr& track,
                             const std::shared_ptr<const media::Asset>& asset,
                             const std::optional<media::AssetTrack>& sourceTrack,
                             const media::TimeRange& source, const media::Time& at,
                             const media::Time& duration);
    // Inserts `source` at `at` (later media moves later) and scales it to `duration`; false (nothing
    // changed) without a source track or for empty ranges.
    static bool insertScaled(const CompositionTrackPtr& track,
                             const std::shared_ptr<const media::Asset>& asset,
                             const std::optional<media::AssetTrack>& sourceTrack,
                             const media::TimeRange& source, const media::Time& at,
                             const media::Time& duration);
    // Takes `range` out of `track`, leaving an empty stretch when anything follows it.
    static void vacate(const CompositionTrackPtr& track, const media::TimeRange& range);
    // Places / takes back the media of a picture-in-picture video or audio clip at its current track,
    // start, range and `speed`.
    void placeItemMedia(const ItemPtr& item, double speed);
    void vacateItemMedia(const ItemPtr& item);
    // Main track: a clip's media at its start (picture on track 1, sound or silence on track 2).
    void insertMainVideoMedia(const std::shared_ptr<ZQAVVideoItem>& item, const media::TimeRange& range,
                              double speed);
    void insertMainPhotoMedia(const ItemPtr& item, const media::Time& duration);
    // The black clip inserted at `at` and scaled to `duration` on track 1.
    void insertBlackClip(const media::Time& at, const media::Time& duration);
    void removeFromMainTracks(const media::TimeRange& range);
    // The first track of a kind of the item's asset, or none.
    static std::optional<media::AssetTrack> firstTrack(const ItemPtr& item, media::MediaType type);

    // ---- Filing by groups ----
    // The group sorted by start, with its track type; none when fileItemsInGroups must refuse it (an item
    // of the main track, one the store does not hold or that `taken` already names, mixed types, overlaps).
    std::optional<std::pair<ZQAVTimelineTrack::ItemList, int64_t>> groupToFile(
        const ZQAVTimelineTrack::ItemList& group, const QSet<const ZQAVBaseItem*>& taken) const;
    // A track of the type that holds nothing and is not `claimed`, added to the store when there is none.
    TrackPtr emptyTrackOfType(int64_t trackType, const QSet<const ZQAVTimelineTrack*>& claimed);

    // ---- Stack layers (deferred steps) ----
    void makeStackVideoLayer(const std::shared_ptr<ZQAVVideoStackItem>& item, bool update);
    void makeStackPhotoLayer(const std::shared_ptr<ZQAVPhotoLayerItem>& item);
    void makeTextLayer(const std::shared_ptr<ZQAVTextLayerItem>& item);
    void makeRichTextLayers(const std::shared_ptr<ZQAVRichTextItem>& item);
    void makeOverLayerLayer(const std::shared_ptr<ZQAVOverLayerItem>& item);
    void hostLayer(const std::shared_ptr<ZQAVContentLayer>& layer);

    // ---- Re-timing off the main track ----
    // Takes the item's media out, lets `change` store the new values, re-files the item on a track with
    // room and puts its media back; the inputs of the old and the new track are built again.
    void refileItem(const ItemPtr& item, double speed, const std::function<void()>& change);

    // Cuts 2 s after segment `index` of track 1 and sets the transition there. Not part of the interface.
    void addTransitionWithTypeAtIndex(int64_t type, int64_t index);
    // The current time of the player item, or zero without one.
    media::Time rememberedPlayerTime();

    ZQAVTimeLineDataManager& store_;
    std::shared_ptr<ZQAVVideoPlayer> player_;
    std::shared_ptr<media::Composition> composition_;
    std::shared_ptr<media::AudioMix> audioMix_;
    std::shared_ptr<media::VideoComposition> videoComposition_;
    std::shared_ptr<media::VideoCompositionInstruction> videoCompositionInstruction_;
    QList<std::shared_ptr<media::VideoCompositionInstruction>> instructions_;
    QList<InputPtr> audioInputParameters_;
    CompositionTrackPtr videoTrack_;
    CompositionTrackPtr audioTrack_;
    std::map<const ZQAVBaseItem*, Placement> placements_;
    media::Time maxVideoTimeDuration_ = media::Time::invalid();
    media::Time lastExportDuration_ = media::Time::zero();
    bool useAllTransition_ = false, useAllFilter_ = false, allUserAdjust_ = false, allUserPhotoTime_ = false;
    bool refreshOffset_ = false;
    // True while the dispatcher adds an item without update.
    bool addingWithoutUpdate_ = false;
    uint64_t pendingRebuild_ = 0;
    int pendingSteps_ = 0;  // deferred steps scheduled and not yet run or dropped
    // Advanced by clear(): deferred steps of the previous project do nothing.
    core::QueueGeneration projectGeneration_;
};
