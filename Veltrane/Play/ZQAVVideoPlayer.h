// ZQAVVideoPlayer — the player the builder owns and hands out (ZQAVBuilder::player()): ZQAVPlayer plus
// what makes it seen.
//
//   - A player layer (ZQAVPlayerLayer, resize-aspect) placed in a layer the application lends it
//     (setPlayParentLayer), showing the current platform player.
//   - A synchronised layer inside the player layer that follows the timeline item's clock and hosts the
//     stack layers (the content layers of text, photo-layer, overlay, picture-in-picture and template
//     items) in play-frame coordinates (ZQAVDefaultSettings::playFrameSize()); the timeline player draws
//     them over every frame at the frame's time. The builder hands them over as it adds such items and
//     takes them back as it removes them; they are hidden for clip edit mode and library previews.
//   - The lending of the stack layers to a video export: updateEffetLayersWithRenderSize() re-scales them
//     to the export's render size, videoAnimationToolWithRenderSize() puts them in the export's layer
//     tree, resetEffectLayers() brings them back to the preview. The fitted rectangle of the play frame
//     in the export frame gives the scale and the letterbox offsets (both directions).
//   - The library previews: a media file, an application image, a transition or a GPU filter shown on
//     the preview player without touching the timeline; endPreView() returns to the timeline player.
//     Transition, filter and animated-picture previews play the engine bundle's "black.mov" through the
//     preview composition, whose compositor draws what ZQAVPreViewUtil says.
//
// The parent layer has no auto-resizing: whoever resizes it calls updateShowLayersLayoutWithParentLayer()
// again. "updatePlayer" (object none) is posted on the default notification centre when a preview starts
// or ends.
//
// Ownership: made with create(), kept by the builder; the parent layer belongs to the application and
// is held weakly. Threads: main thread only.
#pragma once

#include "Veltrane/Play/ZQAVLayerAnimationTool.h"
#include "Veltrane/Play/ZQAVPlayer.h"
#include "Veltrane/Play/ZQAVPlayerLayer.h"
#include "Veltrane/Play/ZQAVSynchronizedLayer.h"

#include "platform/media/Composition.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoComposition.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <memory>

class ZQAVVideoPlayer : public ZQAVPlayer {
  public:
    static std::shared_ptr<ZQAVVideoPlayer> create();
    ~ZQAVVideoPlayer() override;

    // Set-up and layout.
    // Stores the layer (weakly), makes the player layer if needed and lays both layers out in it.
    void setPlayParentLayer(const std::shared_ptr<graphics::Layer>& layer);
    std::shared_ptr<graphics::Layer> parentLayer() const { return parentLayer_.lock(); }
    // Frame (0, 0, parent width / x scale, parent height / x scale) for the player layer and the
    // synchronised layer; the synchronised layer goes into the player layer and that into the parent.
    void updateShowLayersLayoutWithParentLayer(const std::shared_ptr<graphics::Layer>& layer);
    // Frame (0, 0, parent width / scale, parent height / scale) for both layers.
    void updateShowLayersWithParentLayerScale(const std::shared_ptr<graphics::Layer>& layer, double scale);
    // Null until set-up or a single-asset play makes it.
    std::shared_ptr<ZQAVPlayerLayer> playerLayer() const { return playerLayer_; }

    // The timeline player (shown in the player layer unless a preview is shown) and its item (driving
    // the synchronised layer).
    std::shared_ptr<media::Player> avplayer() const override { return ZQAVPlayer::avplayer(); }
    void setAvplayer(const std::shared_ptr<media::Player>& player) override;
    std::shared_ptr<media::PlayerItem> playItem() const override { return ZQAVPlayer::playItem(); }
    void setPlayItem(const std::shared_ptr<media::PlayerItem>& item) override;

    // Made empty on first read.
    std::shared_ptr<ZQAVSynchronizedLayer> syncLayer();
    void setSyncLayer(const std::shared_ptr<ZQAVSynchronizedLayer>& layer);
    const QList<std::shared_ptr<graphics::Layer>>& stackLayerArray() const { return stackLayers_; }
    void setStackLayerArray(const QList<std::shared_ptr<graphics::Layer>>& layers) { stackLayers_ = layers; }

    // The timeline item's current time; zero without one.
    media::Time currentTime() const;
    // Stores a time that nothing reads.
    void setCurrentTime(const media::Time& time) { currentTimeValue_ = time; }
    // Natural size of the first video track of the single-asset path's asset; empty when none.
    QSizeF naturalSize() const;
    // The single-asset path, then a new synchronised layer for the new item and the layer layout.
    void setPlayAsset(const std::shared_ptr<const media::Asset>& asset) override;
    // Takes the stack layers down (hidden, out of the tree, list emptied), then empties the timeline player.
    void clearPlayer() override;

    // Stack layers. A ZQAVContentLayer is laid out by its `type` (3 overlay, 4 text) and `trackID`; any
    // other layer is treated as a plain stack layer.
    // Appends to the synchronised layer's sublayers and to the list; while the layers are lent to an
    // export, to the list only, in export coordinates.
    void addSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) override;
    // Takes the layer out of its superlayer and out of the list.
    void removeSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) override;
    // Inserts at `index` among the synchronised layer's sublayers and in the list (clamped).
    void insertEffectLayer(const std::shared_ptr<graphics::Layer>& layer, unsigned index) override;
    // Hides every layer of the list whose trackID is not 1 / shows every layer of the list.
    void hideEffectLayer();
    void showEffectLayer();
    // Takes the text layers out of the synchronised layer and appends every listed layer again.
    void reloadEffectLayer();

    // Export.
    // The play frame fitted (aspect kept, centred) into `renderSize`.
    QRectF realRenderRectFromRenderSize(const QSizeF& renderSize) const;
    // Takes the stack layers out of the preview and re-scales them to the export's render size.
    void updateEffetLayersWithRenderSize(const QSizeF& renderSize);
    // A new tool for the export: parent and video layer of the render size, the stack layers above the
    // video in list order. Its picture-in-picture layers draw the frames of `target`, the export
    // compositor's render target (the one-argument form takes a new target: read it from the tool).
    std::shared_ptr<ZQAVLayerAnimationTool> videoAnimationToolWithRenderSize(const QSizeF& renderSize);
    std::shared_ptr<ZQAVLayerAnimationTool> videoAnimationToolWithRenderSize(const QSizeF& renderSize,
                                                                             ZQAVContentLayer::RenderTarget target);
    // Brings the stack layers back from export coordinates into the synchronised layer, then forgets the
    // export's scales: a later call (the builder lays the layers out again after buildWithTracks) leaves
    // their frames unchanged, as before any export. Back from an export, a paused timeline player then
    // composes the frame at its playhead again, so the preview shows the layers at once.
    void resetEffectLayers();
    // The export's scales while the stack layers are lent to an export; 0 otherwise.
    double exportWScale() const { return exportWScale_; }
    double exportHScale() const { return exportHScale_; }
    // From updateEffetLayersWithRenderSize until resetEffectLayers: the layers belong to the export.
    bool effectLayersLentToExport() const { return effectLayersLent_; }

    // Library previews (each runs the base part first).
    void playWithImageName(const QString& name, bool autoPlay) override;
    void playWithPreViewSource(const QString& path, bool autoPlay) override;
    void playWithTransitionType(int64_t type, bool autoPlay) override;
    void playWithGLFilterType(int64_t type, bool autoPlay) override;
    void endPreView() override;

    // The preview composition (the black clip on track 1) and its video composition with the preview
    // compositor, built on first read and kept for the player's life.
    std::shared_ptr<media::Composition> transitionComposition();
    std::shared_ptr<media::VideoComposition> transitionVideoComposition();
    // The render size of the preview composition becomes the play frame size.
    void updatePreViewRatio();
    media::TimeRange backgroundTimeRange() const { return backgroundTimeRange_; }
    void setBackgroundTimeRange(const media::TimeRange& range) { backgroundTimeRange_ = range; }
    // Adds a further track of the black clip scaled to `duration` and a new video composition over it.
    void loadTransitionCompositionWithTime(const media::Time& duration);

  protected:
    ZQAVVideoPlayer() = default;

  private:
    // Has the paused timeline player compose its present frame again (over the layers as they are now).
    void composeShownFrameAgain();
    // One stack layer from preview into export coordinates (the export's size and scales).
    void scaleLayerForExport(const std::shared_ptr<graphics::Layer>& layer) const;
    void makePlayerLayerIfNeeded();
    // Shows `player` in the player layer (null shows nothing).
    void showPlayer(const std::shared_ptr<media::Player>& player);
    // A new preview player for `item`, shown in the player layer; plays it when asked.
    void startPreViewPlayer(const std::shared_ptr<media::PlayerItem>& item, bool autoPlay);
    std::shared_ptr<media::PlayerItem> blackClipItem() const;
    std::shared_ptr<media::PlayerItem> previewCompositionItem();
    // Makes a video composition over the black clip with one instruction spanning `range`.
    std::shared_ptr<media::VideoComposition> makePreviewVideoComposition(const media::TimeRange& range) const;
    static void postUpdatePlayer();

    std::shared_ptr<ZQAVPlayerLayer> playerLayer_;
    double exportWScale_ = 0;
    double exportHScale_ = 0;
    bool effectLayersLent_ = false;
    QSizeF exportRenderSize_;
    std::shared_ptr<ZQAVSynchronizedLayer> syncLayer_;
    std::weak_ptr<graphics::Layer> parentLayer_;
    QList<std::shared_ptr<graphics::Layer>> stackLayers_;
    media::Time currentTimeValue_ = media::Time::zero();

    std::shared_ptr<media::Composition> transitionComposition_;
    std::shared_ptr<media::VideoComposition> transitionVideoComposition_;
    media::TimeRange backgroundTimeRange_ = media::TimeRange::zero();
};
