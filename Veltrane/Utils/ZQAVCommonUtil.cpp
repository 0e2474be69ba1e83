#include "Veltrane/Utils/ZQAVCommonUtil.h"

#include "platform/media/Asset.h"

#include <numbers>

namespace {

// The preferred transform of the asset's first video track; identity when it has none.
QTransform firstVideoTransform(const std::shared_ptr<const media::Asset>& asset) {
    if (!asset) return {};
    for (const media::AssetTrack& track : asset->tracks())
        if (track.mediaType() == media::MediaType::Video) return track.preferredTransform();
    return {};
}

// QTransform's m11, m12, m21, m22 are the a, b, c, d of an affine transform.
bool hasLinearPart(const QTransform& t, double a, double b, double c, double d) {
    return t.m11() == a && t.m12() == b && t.m21() == c && t.m22() == d;
}

}  // namespace

double ZQAVCommonUtil::fixVideoRotationFromVideoAsset(const std::shared_ptr<const media::Asset>& asset) {
    return fixVideoRotationFromTransform(firstVideoTransform(asset));
}

double ZQAVCommonUtil::fixVideoRotationFromTransform(const QTransform& transform) {
    // A mirrored transform is the flip (−1, 0, 0, 1) followed by a turn; the flip is its own inverse, so
    // the turn is the flip followed by the transform.
    const QTransform flip(-1, 0, 0, 1, 0, 0);
    const QTransform t = isVideoMirroredFromTransform(transform) ? flip * transform : transform;
    if (hasLinearPart(t, 0, 1, -1, 0)) return -std::numbers::pi / 2;
    if (hasLinearPart(t, 0, -1, 1, 0)) return std::numbers::pi / 2;
    if (hasLinearPart(t, -1, 0, 0, -1)) return std::numbers::pi;
    return 0;
}

bool ZQAVCommonUtil::isVideoMirroredFromVideoAsset(const std::shared_ptr<const media::Asset>& asset) {
    return isVideoMirroredFromTransform(firstVideoTransform(asset));
}

bool ZQAVCommonUtil::isVideoMirroredFromTransform(const QTransform& t) {
    return hasLinearPart(t, -1, 0, 0, 1) || hasLinearPart(t, 1, 0, 0, -1) || hasLinearPart(t, 0, 1, 1, 0) ||
           hasLinearPart(t, 0, -1, -1, 0);
}
