// ClipMirror — the live mirror of the preview over a video clip's still picture in the crop and blur
// panels: at each of the preview player's 1/8 s ticks it decodes the clip's own source frame at the
// playhead ((source range start + playhead - start time) x speed) off the main thread with an image
// generator on the clip's asset, and hands it to `show` on the main thread. Each tick cancels what is still
// pending, so only the newest frame arrives.
//
// The observer goes on the builder's current player, and its token is filed with the builder's player,
// which removes it at its next rebuild. Once the mirror is gone the observer does nothing.
//
// Owned by its picture area; main thread only.
#pragma once

#include "platform/media/Time.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

class ZQAVVideoItem;

class ClipMirror {
  public:
    using Show = std::function<void(const QImage&)>;

    // Starts following the preview for `clip`; without a current player nothing is ever shown.
    ClipMirror(const std::shared_ptr<ZQAVVideoItem>& clip, Show show);
    ~ClipMirror();
    ClipMirror(const ClipMirror&) = delete;
    ClipMirror& operator=(const ClipMirror&) = delete;

    // The largest frame to decode (the picture view's size); empty: the clip's full size.
    void setMaximumSize(const QSize& size);
    // Whether an observer was registered on the preview's player.
    bool isObserving() const;
    // Asks for the frame of the playhead at `time` as a tick does.
    void tick(const media::Time& time);

  private:
    struct State;
    static void request(const std::shared_ptr<State>& state, const media::Time& time);
    std::shared_ptr<State> state_;
};
