#include "app/library/ResourceIdentifier.h"

#include "app/library/ZQDatabaseUtil.h"

#include <QDateTime>

#include <algorithm>
#include <mutex>

namespace ResourceIdentifier {

QString next() {
    static std::mutex mutex;
    static uint64_t lastGiven = 0;
    // Held across the database checks so that two threads never settle on the same number; the database
    // queue never takes this lock, so it cannot wait for itself.
    std::lock_guard lock(mutex);
    uint64_t candidate = std::max<uint64_t>(uint64_t(QDateTime::currentMSecsSinceEpoch()), lastGiven + 1);
    ZQDatabaseUtil& database = ZQDatabaseUtil::instance();
    while (database.isFidUsed(QString::number(candidate))) ++candidate;
    lastGiven = candidate;
    return QString::number(candidate);
}

}  // namespace ResourceIdentifier
