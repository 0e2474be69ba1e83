// ZQAVAssetComposition — player items of one asset to which a video composition or an audio mix applies:
// a composition of the asset's first video track (track 1) and first audio track (track 2) over its
// whole length. Stateless; any thread.
#pragma once

#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"

#include <memory>

namespace ZQAVAssetComposition {

// Null for a null asset; an asset without tracks gives an empty composition.
std::shared_ptr<media::Composition> make(const std::shared_ptr<const media::Asset>& asset);

// An item of the asset's composition with `videoComposition` and `audioMix` (either may be null). An
// asset that cannot be read (no tracks) gives the asset's own item, which fails with the asset's error;
// a null asset gives a failed item.
std::shared_ptr<media::PlayerItem> playerItem(const std::shared_ptr<const media::Asset>& asset,
                                              const std::shared_ptr<const media::VideoComposition>& videoComposition,
                                              const std::shared_ptr<const media::AudioMix>& audioMix);

}  // namespace ZQAVAssetComposition
