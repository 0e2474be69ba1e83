/*
 * Wraps Qt's file queries and hands the shut-down request to the shared power service.
 */
#include "frameworks/ZQCommonUtils/CommUtils.h"

#include "frameworks/ZQCommonUtils/CommPowerService.h"

#include <QDir>
#include <QFileInfo>

bool CommUtils::CreateDirectoryAtPath(const QString& path) {
    if (path.isEmpty()) return false;
    // The result of mkpath is ignored: isDir decides, so a plain file at the path answers false.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

bool CommUtils::FileExist(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

core::Error CommUtils::SendAppleEventToSystemProcess(quint32 eventCode) {
    if (eventCode != kEventShutDown)
        return {QStringLiteral("CommUtils"), 1, QStringLiteral("unsupported system event %1").arg(eventCode)};
    return CommPowerService::instance().powerOff();
}
