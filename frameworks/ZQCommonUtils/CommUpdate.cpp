/*
 * Each check writes one log line, worded so that the log tells the two apart.
 */
#include "frameworks/ZQCommonUtils/CommUpdate.h"

#include "frameworks/ZQCommonUtils/CommLog.h"

void CommUpdate::checkSilent() { CommLog::I(QStringLiteral("silent update check: no update service")); }

void CommUpdate::check() { CommLog::I(QStringLiteral("update check: no update service")); }
