/*
 * Makes short display texts from durations, byte counts and paths. Both duration forms split the
 * seconds with clockParts and join them with clockText, and the padding comes from NumberFormat,
 * so the user's locale does not change them.
 */
#include "ZQToolsKit/Tools/StringExtension.h"

#include "ZQToolsKit/Tools/NumberFormat.h"
#include "platform/core/Md5.h"

#include <QFileInfo>

#include <cmath>

namespace kit::StringExtension {
namespace {

struct ClockParts {
    long long hours = 0;
    long long minutes = 0;
    long long seconds = 0;
};

// Truncation toward zero at every step, as the display texts are defined.
ClockParts clockParts(double s) {
    ClockParts parts;
    // Infinity and NaN show as 00:00:00, as casting them to an integer is undefined.
    if (!std::isfinite(s)) return parts;
    // For 3725.9 this gives 1 hour, then 125.9 / 60 = 2 minutes, then 5 seconds.
    parts.hours = static_cast<long long>(s / 3600.0);
    parts.minutes = static_cast<long long>((s - 3600.0 * parts.hours) / 60.0);
    parts.seconds = static_cast<long long>(s - 3600.0 * parts.hours - 60.0 * parts.minutes);
    return parts;
}

QString clockText(const ClockParts& p) {
    using NumberFormat::zeroPadded;
    return zeroPadded(p.hours) + ':' + zeroPadded(p.minutes) + ':' + zeroPadded(p.seconds);
}

}  // namespace

QString convertDoubleDurationToString(double seconds) {
    return clockText(clockParts(seconds));
}

QString convertDoubleToFrameString(double seconds) {
    // Counts whole steps of 0.05 s in the fraction: 2.5 leaves 0.5, which is 10 steps, shown as
    // "00:00:02.10".
    const long long frames =
        std::isfinite(seconds) ? static_cast<long long>((seconds - std::floor(seconds)) / 0.05) : 0;
    return clockText(clockParts(seconds)) + '.' + NumberFormat::zeroPadded(frames);
}

QString convertDoubleFileSizeToString(double bytes) {
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    int step = 0;
    double value = bytes;
    // Strictly greater, so 1024 stays "1024.0 B" while 1536 becomes " 1.5 KB", padded to four
    // characters. Values past TB stay in TB.
    while (value > 1024.0 && step < 4) {
        value *= 1.0 / 1024.0;
        ++step;
    }
    return NumberFormat::fixed(value, 1, 4) + ' ' + QLatin1String(units[step]);
}

bool isDirPath(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString fileName(const QString& path) {
    // Trailing slashes go first, or the last section would be empty; a lone "/" is kept.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
    const QString name = trimmed.section('/', -1);
    const qsizetype dot = name.lastIndexOf('.');
    // A dot in first place does not start an extension: ".profile" stays whole, and "a.tar.gz"
    // gives "a.tar".
    return dot > 0 ? name.left(dot) : name;
}

QString md5(const QString& text) {
    return core::md5Hex(text);
}

}  // namespace kit::StringExtension
