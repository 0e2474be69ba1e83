/*
 * Sends each message to the one logging category at info, warning or critical level, with
 * noquote() keeping added quotation marks out.
 */
#include "platform/core/SystemLog.h"

Q_LOGGING_CATEGORY(vtSystemLog, "vt")

namespace core {

void SystemLog::info(const QString& message) { qCInfo(vtSystemLog).noquote() << message; }

void SystemLog::warning(const QString& message) { qCWarning(vtSystemLog).noquote() << message; }

void SystemLog::error(const QString& message) { qCCritical(vtSystemLog).noquote() << message; }

}  // namespace core
