// core::SystemLog — diagnostics for the system log (the "vt" logging category, which Qt sends to
// journald or stderr). Callable from any thread.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(vtSystemLog)

namespace core {

class SystemLog {
public:
    static void info(const QString& message);
    static void warning(const QString& message);
    static void error(const QString& message);
};

}  // namespace core
