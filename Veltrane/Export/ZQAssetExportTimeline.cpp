#include "Veltrane/Export/ZQAssetExportTimeline.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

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
        if (auto player = builder().player()) player->updateEffetLayersWithRenderSize(QSizeF(size));
    }
    void setupAnimationTool() override { builder().setupAnimationTool(); }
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

std::shared_ptr<ZQAssetExportTimeline> ZQAssetExportTimeline::builderTimeline() {
    static const std::shared_ptr<ZQAssetExportTimeline> timeline = std::make_shared<BuilderTimeline>();
    return timeline;
}
