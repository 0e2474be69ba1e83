/*
 * Keeps the paths of two logs behind one mutex and appends formatted lines to the files they name.
 * The level helpers fetch a copy of their log's path and pass it to one shared writer, so the path
 * lock is free again before any file is touched. Messages sent before a path is set are dropped.
 */
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <mutex>

namespace {

struct LogPaths {
    QMutex mutex;
    QString edit;
    QString openGL;
};

// Built on first use, so logging also works while other statics are being initialised.
LogPaths& paths() {
    static LogPaths instance;
    return instance;
}

// The member pointer picks the log. The copy is made while the lock is still held.
QString storedPath(QString LogPaths::*field) {
    QMutexLocker lock(&paths().mutex);
    return paths().*field;
}

void setPath(QString LogPaths::*field, const QString& path) {
    // WriteOnly truncates, so the existence test is what preserves the lines of an earlier log.
    if (!path.isEmpty() && !QFile::exists(path)) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
    }
    // Taken only after the disk work. The path is stored even if creating the file failed.
    QMutexLocker lock(&paths().mutex);
    paths().*field = path;
}

}  // namespace

void ZQAVEditLog::setEditLogPath(const QString& path) { setPath(&LogPaths::edit, path); }
void ZQAVEditLog::setOpenGLLogPath(const QString& path) { setPath(&LogPaths::openGL, path); }
QString ZQAVEditLog::editLogPath() { return storedPath(&LogPaths::edit); }
QString ZQAVEditLog::openGLPath() { return storedPath(&LogPaths::openGL); }

void ZQAVEditLog::EditLogI(const QString& message) { LogWithLevelContentLogPath(0, message, editLogPath()); }
void ZQAVEditLog::EditLogW(const QString& message) { LogWithLevelContentLogPath(1, message, editLogPath()); }
void ZQAVEditLog::EditLogE(const QString& message) { LogWithLevelContentLogPath(2, message, editLogPath()); }
void ZQAVEditLog::OpenGLLogI(const QString& message) { LogWithLevelContentLogPath(0, message, openGLPath()); }
void ZQAVEditLog::OpenGLLogW(const QString& message) { LogWithLevelContentLogPath(1, message, openGLPath()); }
void ZQAVEditLog::OpenGLLogE(const QString& message) { LogWithLevelContentLogPath(2, message, openGLPath()); }

QString ZQAVEditLog::formatLine(int level, const QString& message) {
    const char* word = level == 1 ? "WARN" : level == 2 ? "ERRO" : "INFO";
    QString date;
    {
        // Local time goes through the C library's time-zone set-up, whose own lock the thread checker
        // cannot see; callers on several threads take turns here.
        static std::mutex localTimeMutex;
        std::lock_guard lock(localTimeMutex);
        date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    return QStringLiteral("%1 : %2 : %3\n").arg(date, QLatin1String(word), message);
}

void ZQAVEditLog::LogWithLevelContentLogPath(int level, const QString& message, const QString& path) {
    if (path.isEmpty()) return;
    const QByteArray line = formatLine(level, message).toUtf8();
    // Append mode makes each single write land at the end even with writers on other threads.
    QFile file(path);
    // Opening for append creates a missing file, so a log deleted meanwhile starts again with the
    // next message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line);
}
