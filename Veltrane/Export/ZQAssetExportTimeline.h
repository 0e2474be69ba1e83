// ZQAssetExportTimeline — what ZQAssetExport needs of the timeline it writes out: the composition, audio
// mix and video composition to export, the timeline model frozen for the export's compositor, the
// builder's steps around a video export (drop empty audio tracks, host the stack layers in the animation
// tool, put everything back) and the player it warms up.
// `builderTimeline()` answers the one that reaches `ZQAVBuilder::sharedInstance()` on every call; an
// export can be handed another (a plain composition to write, or a test's).
//
// Main thread only.
#pragma once

#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/Time.h"
#include "platform/media/VideoComposition.h"

#include <QSize>

#include <memory>

class ZQAVTimeLineDataManager;

class ZQAssetExportTimeline {
  public:
    virtual ~ZQAssetExportTimeline() = default;

    // The live objects; the export copies them when it starts.
    virtual std::shared_ptr<media::Composition> composition() = 0;
    virtual std::shared_ptr<media::AudioMix> audioMix() = 0;
    virtual std::shared_ptr<media::VideoComposition> videoComposition() = 0;

    // Remembers the length of the first export and drops audio tracks without segments.
    virtual void updateAudioTracks() {}
    // Re-lays the stack layers for the export's render size.
    virtual void updateEffetLayersWithRenderSize(const QSize& size) { (void)size; }
    // Hosts the stack layers in the video composition's animation tool.
    virtual void setupAnimationTool() {}
    // Whether everything the film shows is in place now (no layer or layout of the builder still due),
    // so that a video export may freeze it and start writing at once instead of after the player's
    // warm-up (which then does not play). The default waits for the warm-up.
    virtual bool isSettled() { return false; }

    // The model the compositor draws from, frozen as it is now, its main track following `composition`
    // (the export's own copy); null when the video composition's compositor reads no model.
    virtual std::shared_ptr<ZQAVTimeLineDataManager> freezeModel(
        const std::shared_ptr<media::Composition>& composition);
    // After setupAnimationTool: gives `exported` (the export's copy of the video composition, taken when
    // it started) the animation tool, its layers frozen, and a compositor that draws `model` (when there
    // is one) for that tool. The default takes the live video composition's tool and compositor.
    virtual void prepareExportedVideoComposition(media::VideoComposition& exported,
                                                 const std::shared_ptr<ZQAVTimeLineDataManager>& model);
    // Removes the animation tool, restores the preview's render size and gives the layers back to the player.
    virtual void resetRenderView() {}

    // The player the export warms up before a video export.
    virtual void seekPlayerToTime(const media::Time& time) { (void)time; }
    virtual void setPlayerVolume(float volume) { (void)volume; }
    virtual void playPlayer() {}
    virtual void pausePlayer() {}

    // The builder's timeline (shared, stateless).
    static std::shared_ptr<ZQAssetExportTimeline> builderTimeline();
};
