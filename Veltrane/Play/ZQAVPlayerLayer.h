// ZQAVPlayerLayer — the layer that shows a media::Player (the player-layer stand-in): each frame the
// player shows becomes the layer's contents, fitted resize-aspect into its bounds. It shows one player at
// a time; setPlayer() with another player (or null) hands the display over at once, showing the new
// player's current frame, so the frame handler of a player that is no longer shown stays silent.
//
// Frames already carry whatever the player draws over them (the synchronised stack layers of the timeline
// player, see ZQAVSynchronizedLayer), so a host that renders the tree that holds this layer draws the
// video with its titles; the synchronised layer under it is kept out of that drawing.
//
// Ownership: made with create() and shared (the video player owns it; a superlayer holds it). Main thread
// only.
#pragma once

#include "platform/graphics/Layer.h"
#include "platform/media/Player.h"

#include <functional>
#include <memory>

class ZQAVPlayerLayer : public graphics::Layer {
  public:
    static std::shared_ptr<ZQAVPlayerLayer> create();
    ~ZQAVPlayerLayer() override;

    std::shared_ptr<media::Player> player() const { return player_; }
    // Shows `player` (null shows nothing and clears the contents).
    void setPlayer(const std::shared_ptr<media::Player>& player);

    // Called on the main thread after each new frame reached the contents (a view repaints then).
    void setFrameListener(std::function<void(const media::PlayerFrame&)> listener) {
        listener_ = std::move(listener);
    }
    // The frame shown last; null when none.
    const media::PlayerFrame& currentFrame() const { return frame_; }

  protected:
    ZQAVPlayerLayer();

  private:
    void show(const media::PlayerFrame& frame);

    std::shared_ptr<media::Player> player_;
    std::function<void(const media::PlayerFrame&)> listener_;
    media::PlayerFrame frame_;
};
