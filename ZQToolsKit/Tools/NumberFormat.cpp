/*
 * Turns numbers into digits without consulting a locale, then pads them on the left to the asked
 * width.
 */
#include "ZQToolsKit/Tools/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace kit::NumberFormat {

QString fixed(double value, int decimals, int width) {
    if (std::isnan(value)) return QString(QLatin1String("nan")).rightJustified(width, ' ');
    if (std::isinf(value))
        return QString(QLatin1String(value < 0 ? "-inf" : "inf")).rightJustified(width, ' ');
    // std::to_chars is locale-free and rounds exactly as printf does in the C locale.
    char buffer[400];
    // The largest double has 309 digits before the point, so 400 characters leave room for a sign,
    // the point and 89 decimals; beyond the buffer to_chars reports an error and the text is
    // empty.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc()) return {};
    return QString::fromLatin1(buffer, result.ptr - buffer).rightJustified(width, ' ');
}

QString zeroPadded(long long value, int width) {
    // Negating after the cast to unsigned gives the right magnitude even for the smallest long
    // long.
    const QString digits = QString::number(value < 0 ? -static_cast<unsigned long long>(value)
                                                     : static_cast<unsigned long long>(value));
    // The sign uses one place of the width: -5 at width 3 gives "-05".
    const int signWidth = value < 0 ? 1 : 0;
    return (value < 0 ? QStringLiteral("-") : QString()) + digits.rightJustified(width - signWidth, '0');
}

}  // namespace kit::NumberFormat
