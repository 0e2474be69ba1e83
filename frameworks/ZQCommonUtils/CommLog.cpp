/*
 * Appends timestamped lines to one log file, which is opened and closed again for each call. I, W
 * and E differ only in the level they pass to writeLine. That function asks LogFile for the path,
 * which also makes the folder, and then writes under one process-wide mutex so that lines from
 * different threads don't mix.
 */
#include "frameworks/ZQCommonUtils/CommLog.h"

#include "platform/core/Folders.h"
#include "platform/core/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex& logMutex() {
    static QMutex mutex;
    return mutex;
}

bool writeLine(const char* level, const QString& text) {
    const QString path = CommLog::LogFile();
    // One arg() call fills all three places in a single pass, so a "%1" inside the text stays as
    // it is.
    const QString line = QStringLiteral("%1 : %2 : %3\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                                  QLatin1String(level), text);
    QMutexLocker lock(&logMutex());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        core::SystemLog::warning(QStringLiteral("CommLog: cannot write %1").arg(path));
        return false;
    }
    return file.write(line.toUtf8()) >= 0;
}

}  // namespace

QString CommLog::LogFile() {
    const QString folder = core::Folders::applicationSupport() + QStringLiteral("/ZQCommonUtils/Logs");
    core::Folders::ensureExists(folder);
    return folder + QStringLiteral("/ZQCommonUtils.log");
}

bool CommLog::I(const QString& text) { return writeLine("INFO", text); }
bool CommLog::W(const QString& text) { return writeLine("WARN", text); }
bool CommLog::E(const QString& text) { return writeLine("ERRO", text); }
