// graphics::PushedFrame and graphics::PushedFrameStore — pictures pushed into a layer from another thread
// (the compositor's picture-in-picture frames), each stamped with the time it belongs to, so that the
// renderer drawing the tree at time t draws the frame of t even when the compositor has already pushed later
// frames, or when the preview and an export push into the same layer at once.
//
// A layer draws the frame with the latest stamp not after the time it is drawn at (within a microsecond);
// a frame stamped later is never drawn early. With no newer frame the last one keeps showing (a missing
// source frame leaves the previous picture). The store keeps the most recent kCapacity frames by push order.
//
// Thread-safety: every member may be called from any thread at any time; the store has its own small lock.
#pragma once

#include <QImage>

#include <deque>
#include <mutex>
#include <optional>

namespace graphics {

struct PushedFrame {
    QImage image;
    double time = 0.0;  // seconds on the renderer's timeline (the composition's time the tree is drawn at)
};

class PushedFrameStore {
  public:
    static constexpr std::size_t kCapacity = 16;
    // Stamps within this distance count as the same time.
    static constexpr double kTimeTolerance = 1e-6;

    // Keeps the frame; a frame with the same stamp as a held one replaces it. A null picture or a stamp
    // that is not a number is ignored.
    void push(PushedFrame frame);
    // The picture to draw at `time`, nullopt when no held frame is stamped at or before it.
    std::optional<QImage> frameAt(double time) const;
    void clear();
    bool isEmpty() const;

  private:
    mutable std::mutex mutex_;
    std::deque<PushedFrame> frames_;  // oldest push first
};

}  // namespace graphics
