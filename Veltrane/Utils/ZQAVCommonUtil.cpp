#include "Veltrane/Utils/ZQAVCommonUtil.h"

#include "platform/media/Asset.h"

#include <numbers>

double ZQAVCommonUtil::fixVideoRotationFromVideoAsset(const std::shared_ptr<const media::Asset>& asset) {
    if (!asset) return 0;
    const auto tracks = asset->tracksWithMediaType(media::MediaType::Video);
    if (tracks.isEmpty()) return 0;
    return fixVideoRotationFromTransform(tracks.first().preferredTransform());
}

double ZQAVCommonUtil::fixVideoRotationFromTransform(const QTransform& t) {
    // QTransform's m11, m12, m21, m22 are the a, b, c, d of an affine transform.
    const auto is = [&t](double a, double b, double c, double d) {
        return t.m11() == a && t.m12() == b && t.m21() == c && t.m22() == d;
    };
    if (is(0, 1, -1, 0)) return -std::numbers::pi / 2;
    if (is(0, -1, 1, 0)) return std::numbers::pi / 2;
    if (is(-1, 0, 0, -1)) return std::numbers::pi;
    return 0;
}
