// ClipFadeFit — a clip made shorter keeps only the sound fades that fit it (ClipFades' rule). Every edit
// that shortens a clip on the timeline (a trim of either edge, a split) calls it once the clip holds its
// new range. Clips with fades: main-track videos, picture-in-picture videos and sounds; any other item is
// left alone. A fade that changes goes through the item's setter, so the engine's volume ramps follow.
//
// Main thread only.
#pragma once

#include <memory>

class ZQAVBaseItem;

namespace ClipFadeFit {

// Shortens the fades of `item` that no longer fit its length; answers whether any changed.
bool fit(const std::shared_ptr<ZQAVBaseItem>& item);

}  // namespace ClipFadeFit
