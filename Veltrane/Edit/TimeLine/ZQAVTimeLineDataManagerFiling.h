// ZQAVTimeLineDataManagerFiling — which track type the track store's addAsset gives a layer item, by its
// class: picture-in-picture videos and photo layers 3, text layers and text templates 4. Kept apart so
// that the store's own file does not depend on the layer item classes. Any thread (reads no state).
#pragma once

#include <cstdint>
#include <memory>

class ZQAVBaseItem;

namespace ZQAVTimeLineDataManagerFiling {

// The track type of a layer item; 0 (main) for every other item.
int64_t layerTrackTypeOf(const std::shared_ptr<ZQAVBaseItem>& item);

}  // namespace ZQAVTimeLineDataManagerFiling
