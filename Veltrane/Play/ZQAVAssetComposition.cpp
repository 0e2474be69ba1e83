/*
 * Wraps one asset in a composition so that a video composition or an audio mix can act on it.
 * playerItem() sorts out the null and the trackless asset first and hands the rest to make(),
 * which inserts the first video and the first audio track at time zero.
 */
#include "Veltrane/Play/ZQAVAssetComposition.h"

namespace ZQAVAssetComposition {

std::shared_ptr<media::Composition> make(const std::shared_ptr<const media::Asset>& asset) {
    if (!asset) return nullptr;
    auto composition = media::Composition::create();
    const auto range = media::TimeRange::make(media::Time::zero(), asset->duration());
    // Leaves with the empty composition before a track is added for a range without length.
    if (!(asset->duration() > media::Time::zero())) return composition;
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    if (!video.isEmpty())
        composition->addMutableTrackWithMediaType(media::MediaType::Video, 1)
            ->insertTimeRange(range, asset, video.first().trackID(), media::Time::zero());
    const auto audio = asset->tracksWithMediaType(media::MediaType::Audio);
    if (!audio.isEmpty())
        composition->addMutableTrackWithMediaType(media::MediaType::Audio, 2)
            ->insertTimeRange(range, asset, audio.first().trackID(), media::Time::zero());
    return composition;
}

}  // namespace ZQAVAssetComposition

namespace ZQAVAssetComposition {

std::shared_ptr<media::PlayerItem> playerItem(const std::shared_ptr<const media::Asset>& asset,
                                              const std::shared_ptr<const media::VideoComposition>& videoComposition,
                                              const std::shared_ptr<const media::AudioMix>& audioMix) {
    if (!asset) return media::PlayerItem::create(std::shared_ptr<const media::Composition>());
    // Without this check a trackless asset would reach make() and play as an empty composition.
    if (asset->tracks().isEmpty()) return media::PlayerItem::create(asset);
    return media::PlayerItem::create(make(asset), videoComposition, audioMix);
}

}  // namespace ZQAVAssetComposition
