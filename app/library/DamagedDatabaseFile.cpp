#include "app/library/DamagedDatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Far more than two copies set aside in the same second ever need.
constexpr int kMaxAttempts = 1000;

// Whether anything, a dangling link included, has this name.
bool taken(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Renames `from` to `to` unless `to` exists; on a file system that cannot refuse a replacement in the
// rename itself, through a hard link, which never replaces either. Answers 0 or the errno of the failure.
int moveWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(source.constData(), target.constData()) != 0) return errno;
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());  // the original stays, as it was
        return error;
    }
    return 0;
}

bool nameIsFree(const QString& kept) {
    if (taken(kept)) return false;
    for (const QString& suffix : DamagedDatabaseFile::kCompanionSuffixes)
        if (taken(kept + suffix)) return false;
    return true;
}

}  // namespace

namespace DamagedDatabaseFile {

QString keptPath(const QString& path, const QDateTime& when, int attempt) {
    const QFileInfo info(path);
    QString name = info.completeBaseName() + QStringLiteral("-damaged-") +
                   when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (attempt > 1) name += QLatin1Char('-') + QString::number(attempt);
    if (!info.suffix().isEmpty()) name += QLatin1Char('.') + info.suffix();
    return info.dir().filePath(name);
}

Result setAside(const QString& path, const QDateTime& when) {
    if (!taken(path)) return {{}, QStringLiteral("%1 is not there").arg(path)};
    int error = EEXIST;
    for (int attempt = 1; attempt <= kMaxAttempts && error == EEXIST; ++attempt) {
        const QString kept = keptPath(path, when, attempt);
        if (!nameIsFree(kept)) continue;
        QStringList moved;  // the companions already under the new name
        error = 0;
        for (const QString& suffix : kCompanionSuffixes) {
            if (!taken(path + suffix)) continue;
            if ((error = moveWithoutReplacing(path + suffix, kept + suffix)) != 0) break;
            moved.append(suffix);
        }
        if (error == 0) error = moveWithoutReplacing(path, kept);
        if (error == 0) return {kept, {}};
        // Back as it was. A name taken meanwhile (EEXIST) sends the next attempt to the next name; any
        // other failure would fail alike under every name.
        for (const QString& suffix : moved) moveWithoutReplacing(kept + suffix, path + suffix);
    }
    return {{},
            QStringLiteral("%1 could not be renamed: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(error)))};
}

}  // namespace DamagedDatabaseFile
