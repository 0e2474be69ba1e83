/*
 * Builds log lines and sends them to the system log and to one file, whose path sits in a string
 * shared by all threads under a mutex. ZQToolsLogException and ZQToolsLogError go through
 * ZQToolsLogFormat to ZQToolsLog, which stamps the line and ends in appendToFile;
 * ZQToolsLogSeparator goes to appendToFile directly. While no path is stored, the file step does
 * nothing.
 */
#include "ZQToolsKit/Tools/ZQToolsLog.h"

#include "ZQToolsKit/Tools/ToolFile.h"
#include "ZQToolsKit/Tools/ToolString.h"
#include "platform/core/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex& pathMutex() {
    static QMutex mutex;
    return mutex;
}

// Hands out a reference, so read or assign it only while holding pathMutex.
QString& currentPath() {
    static QString path;
    return path;
}

void appendToFile(const QString& text) {
    // Works on a copy of the path: the mutex is free again before the disk write starts.
    const QString path = ZQToolsLogPath();
    if (!path.isEmpty()) ToolFile::writeData(text.toUtf8(), path, true);
}

}  // namespace

QString ZQToolsLogPathForName(const QString& name) {
    // Only the last component counts: a name cannot place the log outside the cache folder.
    const QString component = name.section('/', -1);
    // A dot in first place is no extension: "a/b.tar.gz" gives "b.tar.log", ".rc" gives ".rc.log".
    const qsizetype dot = component.lastIndexOf('.');
    const QString logName = (dot > 0 ? component.left(dot) : component) + QStringLiteral(".log");
    return QStringLiteral("%1/%2").arg(ToolString::getTempDir(), logName);
}

void ZQToolsLogSetup(const QString& name) {
    const QString path = ZQToolsLogPathForName(name);
    if (ToolFile::isFileExistsAtPath(path)) {
        if (QFileInfo(path).size() > kZQToolsLogSizeLimit) ToolFile::writeData(QByteArray(), path, false);
    } else if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        ToolFile::createFileAtPath(path);
    }
    // Locked only now, so the path becomes visible to other threads after the file work is done.
    QMutexLocker lock(&pathMutex());
    currentPath() = path;
}

QString ZQToolsLogPath() {
    QMutexLocker lock(&pathMutex());
    return currentPath();
}

void ZQToolsLogSeparator() {
    appendToFile(QStringLiteral("\n================%1================\n")
                     .arg(ToolString::stringFromDateWithLocalization(QDateTime::currentDateTime())));
}

void ZQToolsLog(const QString& text) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The two-argument arg() fills both places in one pass, so a "%1" inside the text survives.
    const QString line = QStringLiteral("[%1] %2\n").arg(stamp, text);
    core::SystemLog::info(line);
    appendToFile(line);
}

void ZQToolsLogFormat(const char* format, const QStringList& arguments) {
    const QString pattern = QString::fromUtf8(format ? format : "");
    QString text;
    qsizetype next = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = pattern.indexOf(QStringLiteral("%@"), from);
        if (at < 0) break;
        text += pattern.mid(from, at - from);
        // Missing arguments show as "(null)", surplus ones are dropped: "%@ -> %@" with only "A"
        // gives "A -> (null)".
        text += next < arguments.size() ? arguments[next] : QStringLiteral("(null)");
        ++next;
        from = at + 2;
    }
    text += pattern.mid(from);
    ZQToolsLog(text);
}

void ZQToolsLogException(const QString& name, const QString& reason) {
    ZQToolsLogFormat("*NSException*\n %@ -> %@", {name, reason});
}

void ZQToolsLogError(const core::Error& error) {
    ZQToolsLogFormat("*NSError*\n  domain:%@\n  code:%@\n  userInfo:%@\n  description:%@\n  resaon:%@\n",
                     {error.domain, QString::number(error.code), QStringLiteral("{}"), error.message,
                      QStringLiteral("(null)")});
}
