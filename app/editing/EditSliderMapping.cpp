/*
 * Scales a slider position and formats it as label text, so volume position 0.5, with labelScale
 * 200, reads "100".
 */
#include "app/editing/EditSliderMapping.h"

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
    // Casting NaN, an infinity or a number beyond int's range is undefined behaviour, so those are
    // answered before the cast.
    if (!std::isfinite(shown)) return QStringLiteral("0");
    const double truncated = std::trunc(shown);
    if (truncated >= 2147483647.0) return QString::number(2147483647);
    if (truncated <= -2147483648.0) return QString::number(-2147483647 - 1);
    return QString::asprintf("%d", int(truncated));
}
