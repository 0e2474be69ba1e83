/*
 * Connects an export to the timeline being edited. The builder-backed class passes each request on
 * to the shared builder, or to its player when there is one, while the base class bodies at the
 * end serve a timeline with no model to freeze. What freezeModel returns is later handed to
 * prepareExportedVideoComposition, which decides from it whether the export gets a compositor of
 * its own or takes over the live one's factory.
 */
#include "Veltrane/Export/ZQAssetExportTimeline.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"
#include "Veltrane/Play/ZQAVLayerAnimationTool.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/media/Composition.h"

namespace {

// Reaches the builder and its player afresh on every call: the export keeps no reference to either.
class BuilderTimeline : public ZQAssetExportTimeline {
  public:
    std::shared_ptr<media::Composition> composition() override { return builder().composition(); }
    std::shared_ptr<media::AudioMix> audioMix() override { return builder().audioMix(); }
    std::shared_ptr<media::VideoComposition> videoComposition() override {
        return builder().videoComposition();
    }

    void updateAudioTracks() override { builder().updateAudioTracks(); }
    void updateEffetLayersWithRenderSize(const QSize& size) override {
        // The player may be absent; this and the player calls below then do nothing.
        if (auto player = builder().player()) player->updateEffetLayersWithRenderSize(QSizeF(size));
    }
    void setupAnimationTool() override { builder().setupAnimationTool(); }
    bool isSettled() override { return !builder().hasPendingSteps(); }

    std::shared_ptr<ZQAVTimeLineDataManager> freezeModel(
        const std::shared_ptr<media::Composition>& composition) override {
        // The frozen store follows track 1 of the export's own composition, so later edits to the
        // live one do not move it; without a composition it gets no track.
        return builder().store().frozenCopy(composition ? composition->trackWithTrackID(1) : nullptr);
    }
    void prepareExportedVideoComposition(media::VideoComposition& exported,
                                         const std::shared_ptr<ZQAVTimeLineDataManager>& model) override {
        // Needs a video composition in the builder; the cast gives null for a tool of any other
        // type.
        const auto tool =
            std::dynamic_pointer_cast<ZQAVLayerAnimationTool>(builder().videoComposition()->animationTool());
        // The qualified call reaches the base version, which copies the live tool and factory; an
        // unqualified one would come straight back here.
        if (!model || !tool) return ZQAssetExportTimeline::prepareExportedVideoComposition(exported, model);
        tool->freezeLayers();
        exported.setAnimationTool(tool);
        ZQAVVideoCompositorSetup setup;
        setup.renderTarget = tool->renderTarget();
        // A raw pointer does not keep the model alive, so its shared pointer travels in the same
        // setup.
        setup.trackStore = model.get();
        setup.trackStoreOwner = model;
        setup.failUnreadablePictures = true;
        exported.setCustomVideoCompositorFactory(ZQAVVideoCompositor::factory(setup));
    }
    void resetRenderView() override { builder().resetRenderView(); }

    void seekPlayerToTime(const media::Time& time) override {
        if (auto player = builder().player()) player->seekToTime(time);
    }
    void setPlayerVolume(float volume) override {
        if (auto player = builder().player()) player->setVolume(volume);
    }
    void playPlayer() override {
        if (auto player = builder().player()) player->play();
    }
    void pausePlayer() override {
        if (auto player = builder().player()) player->pause();
    }

  private:
    static ZQAVBuilder& builder() { return ZQAVBuilder::sharedInstance(); }
};

}  // namespace

std::shared_ptr<ZQAVTimeLineDataManager> ZQAssetExportTimeline::freezeModel(
    const std::shared_ptr<media::Composition>& composition) {
    (void)composition;
    return nullptr;
}

void ZQAssetExportTimeline::prepareExportedVideoComposition(
    media::VideoComposition& exported, const std::shared_ptr<ZQAVTimeLineDataManager>& model) {
    (void)model;
    const auto live = videoComposition();
    // With no live video composition, `exported` stays as it was passed in.
    if (!live) return;
    exported.setAnimationTool(live->animationTool());
    exported.setCustomVideoCompositorFactory(live->customVideoCompositorFactory());
}

std::shared_ptr<ZQAssetExportTimeline> ZQAssetExportTimeline::builderTimeline() {
    static const std::shared_ptr<ZQAssetExportTimeline> timeline = std::make_shared<BuilderTimeline>();
    return timeline;
}
