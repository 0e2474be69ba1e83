/*
 * Bounds a clip's sound fades, settling the fade in before the fade out.
 */
#include "app/project/ClipFades.h"

#include <algorithm>
#include <cmath>

double ClipFades::limit(double clipSeconds, double otherFade) {
    constexpr double kGap = 0.01;
    if (!std::isfinite(clipSeconds) || !std::isfinite(otherFade)) return 0.0;
    return std::clamp(clipSeconds - std::max(0.0, otherFade) - kGap, 0.0, kLongest);
}

ClipFades::Fades ClipFades::fitted(double clipSeconds, double in, double out) {
    const double fadeIn = std::min(in, limit(clipSeconds, 0.0));
    // A 3 s clip asked for 2 and 2 keeps 2 and 0.99.
    return {fadeIn, std::min(out, limit(clipSeconds, fadeIn))};
}
