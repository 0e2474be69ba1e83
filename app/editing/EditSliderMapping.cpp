#include "app/editing/EditSliderMapping.h"

#include <algorithm>
#include <cmath>

QString EditSliderMapping::text(float position) const {
    const double shown = double(position) * labelScale;
    // QString::asprintf formats in the C locale, whatever QLocale or the C library's locale says.
    switch (label) {
        case Label::speed:
            return QString::asprintf("%0.1fx", shown);
        case Label::seconds:
            return QString::asprintf("%0.2f", shown);
        case Label::whole:
            break;
    }
    if (!std::isfinite(shown)) return QStringLiteral("0");
    const double truncated = std::trunc(shown);
    if (truncated >= 2147483647.0) return QString::number(2147483647);
    if (truncated <= -2147483648.0) return QString::number(-2147483647 - 1);
    return QString::asprintf("%d", int(truncated));
}

double EditSliders::fadeLimit(double clipSeconds, double otherFade) {
    constexpr double kGap = 0.01;
    if (!std::isfinite(clipSeconds) || !std::isfinite(otherFade)) return 0.0;
    return std::clamp(clipSeconds - std::max(0.0, otherFade) - kGap, 0.0, kFadeSliderEnd);
}

EditSliders::Fades EditSliders::fittedFades(double clipSeconds, double in, double out) {
    const double fadeIn = std::min(in, fadeLimit(clipSeconds, 0.0));
    return {fadeIn, std::min(out, fadeLimit(clipSeconds, fadeIn))};
}
