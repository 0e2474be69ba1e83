// graphics::LayerRenderer — the one renderer of the layer tree, used by the preview and by the export
// alike: draws a snapshot of a tree as it is at a time into a QPainter.
//
// Coordinates: layer space is y-up, as the export's layer space is — (0, 0) is the bottom-left corner of the
// area drawn, a layer at y = 0 sits at its bottom. render() maps layer space (0, 0)–(size) onto the rectangle
// (0, 0)–(size) of the painter's current coordinates, flipping y on the way, so pictures and text come out
// upright. A painter already scaled (say to a frame twice the render size) scales the drawing with it. The
// painter's device pixel ratio is taken as 1.
//
// Time: `time` is the root's superlayer time (the composition's time); every layer is shown and animated by
// its own timing under it, and pushed frames are chosen by it (see PushedFrameStore).
//
// Drawing order of one layer: shadow, background (rounded by the corner radius), gradient, contents or the
// pushed frame of the time (by the contents gravity), text, the draw hook, sublayers back to front (clipped
// to the bounds when the layer masks to them), border; then the mask's alpha and the opacity apply to all of
// it as one group.
//
// Threads: render() only reads the snapshot it is given, so any number of threads may render snapshots of
// the same tree at once while the main thread edits the live layers. One painter, one thread.
#pragma once

#include "platform/graphics/LayerSnapshot.h"

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QSizeF>

namespace graphics {

class LayerRenderer {
  public:
    static void render(const LayerSnapshot& root, double time, QPainter& painter, const QSizeF& size);

    // A new transparent picture of `pixelSize` (premultiplied ARGB) with layer space (0, 0)–(size) drawn over
    // all of it; empty when the size is empty.
    static QImage renderImage(const LayerSnapshot& root, double time, const QSize& pixelSize,
                              const QSizeF& size);
};

}  // namespace graphics
