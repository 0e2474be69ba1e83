// ZQAVSynchronizedLayer — the host of the stack layers in the preview (the synchronised-layer stand-in):
// its sublayers' begin times and durations are composition times, and they are drawn over each frame of
// the player item it follows, at that frame's time. The drawing is done by the player itself: overlay()
// is the media::AnimationTool that the video player gives its timeline player, which renders a snapshot
// of the sublayers over every composed frame on the player's worker thread (picture-in-picture frames of
// the player's render target, at the frame's time).
//
// Sublayers are laid out in the coordinates of the composed frame (the play frame while previewing), so
// the overlay draws each one as a root over the frame. The layer itself is hidden so that a host drawing
// the layer tree on the main thread does not draw the stack layers a second time over the frames.
//
// Ownership: made with create() and shared (the video player; the player layer as superlayer; the
// overlay holds it weakly). The main thread edits it; the overlay reads snapshots on any thread.
#pragma once

#include "platform/graphics/Layer.h"
#include "platform/media/AnimationTool.h"
#include "platform/media/PlayerItem.h"

#include <memory>

class ZQAVSynchronizedLayer : public graphics::Layer {
  public:
    static std::shared_ptr<ZQAVSynchronizedLayer> create();

    // The item whose clock the sublayers follow; null when none.
    std::shared_ptr<media::PlayerItem> playerItem() const { return playerItem_; }
    void setPlayerItem(const std::shared_ptr<media::PlayerItem>& item) { playerItem_ = item; }

    // Draws this layer's sublayers over a frame at the frame's time. The same object for the layer's life.
    std::shared_ptr<media::AnimationTool> overlay() const { return overlay_; }

  protected:
    ZQAVSynchronizedLayer();

  private:
    std::shared_ptr<media::PlayerItem> playerItem_;
    std::shared_ptr<media::AnimationTool> overlay_;
};
