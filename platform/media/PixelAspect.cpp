/*
 * Works out how wide a stream's pictures appear when their pixels are not square, falling back to
 * square pixels for missing or extreme ratios.
 */
#include "platform/media/PixelAspect.h"

#include <cmath>

namespace media::ff {

namespace {
constexpr double kWidestAspect = 4.0;
}  // namespace

AVRational pixelAspectOf(const AVStream* stream) {
    if (!stream) return AVRational{1, 1};
    const AVRational aspect = av_guess_sample_aspect_ratio(nullptr, const_cast<AVStream*>(stream), nullptr);
    if (aspect.num <= 0 || aspect.den <= 0) return AVRational{1, 1};
    const double ratio = av_q2d(aspect);
    if (ratio > kWidestAspect || ratio < 1.0 / kWidestAspect) return AVRational{1, 1};
    return aspect;
}

QSize displaySize(const QSize& stored, AVRational aspect) {
    if (stored.isEmpty() || aspect.num <= 0 || aspect.den <= 0 || aspect.num == aspect.den) return stored;
    const double width = double(stored.width()) * aspect.num / aspect.den;
    // Halving, rounding and doubling keeps an even width even: 720 at 10:11 gives 654.5, half of
    // which rounds to 327, so 654 columns.
    const long shown = stored.width() % 2 == 0 ? 2 * std::lround(width / 2) : std::lround(width);
    return QSize(int(std::max(1L, shown)), stored.height());
}

}  // namespace media::ff
