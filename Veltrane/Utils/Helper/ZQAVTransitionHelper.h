// ZQAVTransitionHelper — the CPU transitions of transition codes 1 to 6 (ZQAVTransitionType: dissolve, copy
// machine, page curl, flash, mod, swipe), which the compositors draw when a main clip blends into the next
// one without a GPU transition, and which library previews of those codes show. Each code sets the
// parameters of one named transition of graphics::transitions and runs it. ZQOpenGLTransitionHelper, the
// door to the GPU transitions, derives from it.
//
// Class methods only, no state: any thread may call it, several at once (the compositors' rendering
// threads).
//
// Progress, not seconds: the last argument runs from 0 (the "from" picture, pixel for pixel) to 1 (the "to"
// picture); values outside are clamped. A compositor passes the time since its transition window began
// divided by the window's length (tween ÷ 2 s for a main clip), so the transition spans the whole window.
//
// Results: a new picture of the size of `inputImage` in QImage::Format_ARGB32_Premultiplied, or
// std::nullopt for a code outside 1 to 6, a null `inputImage`, or when the pixels could not be made
// (memory). An answered picture is never null; a caller that gets nothing keeps what it has. `targetImage`
// is read where it lies (anchored at the bottom-left corner, transparent beyond its edges) when its size
// differs; the compositors give both pictures the render size.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>

class ZQAVTransitionHelper {
  public:
    // The transition `type` from `inputImage` to `targetImage` at `progress` (0..1).
    static std::optional<QImage> transitionWithType(int64_t type, const QImage& inputImage,
                                                    const QImage& targetImage, double progress);
};
