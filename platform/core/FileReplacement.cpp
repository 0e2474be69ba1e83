#include "platform/core/FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace core {

const QString FileReplacement::kErrorDomain = QStringLiteral("core.fileReplacement");

namespace {

QString systemMessage(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The process's file-creation mask. Linux shows it in /proc without changing it; elsewhere it is read
// by setting it and putting it back at once, under a lock so two readers here cannot interleave.
mode_t currentMask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

}  // namespace

unsigned FileReplacement::newFileMode() {
    return 0666u & ~unsigned(currentMask());
}

FileReplacement::Created FileReplacement::createUnique(const QString& pattern) {
    const int at = pattern.lastIndexOf(QStringLiteral("XXXXXX"));
    if (at < 0)
        return {
            {},
            Error(kErrorDomain, EINVAL, QStringLiteral("\"%1\" has no XXXXXX to make unique.").arg(pattern))};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = pattern;
        for (int i = 0; i < 6; ++i)
            name[at + i] =
                QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        // 0666: the kernel takes the file-creation mask off, as for any file the user makes.
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return {name, {}};
        }
        lastError = errno;
        if (lastError != EEXIST) break;
    }
    return {{},
            Error(kErrorDomain, lastError,
                  QStringLiteral("Cannot create a file in \"%1\": %2.")
                      .arg(QFileInfo(pattern).absolutePath(), systemMessage(lastError)))};
}

Error FileReplacement::replace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(QFileInfo(to).absoluteFilePath());
    struct stat old {};
    // Only a plain file's permission bits are carried over (a rename cannot replace a folder anyway): a
    // set-user-ID, set-group-ID or sticky bit belongs to the file that had it, not to what replaces it.
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::chmod(source.constData(), old.st_mode & 0777) != 0) {
            const int code = errno;
            return Error(kErrorDomain, code,
                         QStringLiteral("cannot give \"%1\" the permissions of \"%2\": %3.")
                             .arg(from, to, systemMessage(code)));
        }
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        const int code = errno;
        return Error(kErrorDomain, code, QStringLiteral("%1.").arg(systemMessage(code)));
    }
    return {};
}

}  // namespace core
