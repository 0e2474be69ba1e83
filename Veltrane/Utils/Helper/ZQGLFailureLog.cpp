/*
 * Writes a failure line to the edit log, or only counts it when the same text was written less
 * than a second before.
 */
#include "Veltrane/Utils/Helper/ZQGLFailureLog.h"

#include "Veltrane/Utils/ZQAVEditLog.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

namespace zqgl {

namespace {

struct Throttle {
    std::chrono::steady_clock::time_point lastWritten;
    int skipped = 0;
};

constexpr std::chrono::seconds kInterval{1};

}  // namespace

void logFailure(const char* message) {
    static std::mutex mutex;
    static QHash<QString, Throttle> throttles;
    const QString text = QString::fromUtf8(message);
    const auto now = std::chrono::steady_clock::now();
    int skipped = 0;
    {
        std::lock_guard lock(mutex);
        auto it = throttles.find(text);
        if (it != throttles.end() && now - it->lastWritten < kInterval) {
            ++it->skipped;
            return;
        }
        Throttle& t = throttles[text];
        skipped = t.skipped;
        t = {now, 0};
    }
    // Written after the mutex is let go, so a slow log does not hold up other threads. With calls
    // at 0, 0.3, 0.6 and 1.1 s, the last one reports 2 more.
    ZQAVEditLog::EditLogW(
        skipped > 0 ? QStringLiteral("%1 (%2 more since the last line)").arg(text).arg(skipped) : text);
}

}  // namespace zqgl
