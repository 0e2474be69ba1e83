// kit::NumberFormat — printf-style number texts that never depend on the user's locale: the decimal
// point is always ".", there is no digit grouping, and rounding is that of printf in the C locale (the
// nearest value of the chosen decimals, an exact half to the even neighbour). The tools kit and the
// application format durations, sizes and frame times through it. Stateless; any thread.
#pragma once

#include <QString>

namespace kit::NumberFormat {

// printf's "%<width>.<decimals>f": the number right-aligned in at least `width` characters.
QString fixed(double value, int decimals, int width = 0);
// printf's "%0<width>d": at least `width` digits, zero-filled after any sign.
QString zeroPadded(long long value, int width = 2);

}  // namespace kit::NumberFormat
