#include "platform/core/FileReplacement.h"

#include "platform/core/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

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

using FileId = std::pair<dev_t, ino_t>;

FileId idOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The files this process holds. A lock alone would tell another process, but where the file system
// emulates flock with record locks (NFS), a second lock taken by this same process does not conflict:
// the set answers for this process there.
struct HeldFiles {
    std::mutex mutex;
    std::set<FileId> ids;
};

HeldFiles& heldFiles() {
    static HeldFiles* files = new HeldFiles;  // holds may end in static destructors
    return *files;
}

void forgetHeld(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    HeldFiles& held = heldFiles();
    std::lock_guard lock(held.mutex);
    held.ids.erase(idOf(st));
}

bool heldHere(const struct stat& st) {
    HeldFiles& held = heldFiles();
    std::lock_guard lock(held.mutex);
    return held.ids.count(idOf(st)) > 0;
}

// The failures tests put in the place of the file system's answers (0: none).
std::atomic<int> lockFailure{0}, markFailure{0};

// The user a test has the clean-up act for (-1: none).
std::atomic<long long> userForTesting{-1};

// The user whose files the clean-up may take: the process's effective user, or the one a test has it act
// for.
uid_t thisUser() {
    const long long user = userForTesting.load();
    return user >= 0 ? uid_t(user) : ::geteuid();
}

// flock, retried when a signal interrupts it; answers 0 or the errno.
int lockNow(int fd) {
    if (const int failure = lockFailure.load()) return failure;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

bool wouldBlock(int code) {
    return code == EWOULDBLOCK || code == EAGAIN;
}

// Where the file system gives no locks, said once per folder.
void tellNoLocks(const QString& folder, int code) {
    static std::mutex mutex;
    static std::set<QString> told;
    {
        std::lock_guard lock(mutex);
        if (!told.insert(folder).second) return;
    }
    SystemLog::warning(
        QStringLiteral("files in \"%1\" are written without a lock: the file system gives none "
                       "(%2); a temporary file left there is not cleared away")
            .arg(folder, systemMessage(code)));
}

enum class Mark { Borne, Missing, Unsupported };

bool marksUnsupported(int code) {
    return code == ENOTSUP || code == EOPNOTSUPP;
}

// Marks the file just made; a file system that refuses leaves it unmarked, which only keeps it from any
// clean-up.
void markNewFile(int fd) {
    if (markFailure.load() == 0) ::fsetxattr(fd, FileReplacement::kMarkAttribute, "1", 1, 0);
}

Mark markOf(int fd) {
    int code = markFailure.load();
    if (code == 0) {
        char value[8];
        if (::fgetxattr(fd, FileReplacement::kMarkAttribute, value, sizeof value) >= 0) return Mark::Borne;
        code = errno;
    }
    return marksUnsupported(code) ? Mark::Unsupported : Mark::Missing;
}

// Locks the file just made at `fd` and marks it. Answers 0 when it is held and still bears its name,
// locked or, where the file system gives no locks, unlocked; else why the caller must make another: only a
// lock that would block means that someone else has it (a removeAbandoned elsewhere that saw it before it
// was locked), and ENOENT that it was unlinked before the lock came.
int holdNewFile(int fd, const QByteArray& name, const QString& folder) {
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return errno;
        HeldFiles& held = heldFiles();
        std::lock_guard lock(held.mutex);
        held.ids.insert(idOf(st));
    }
    int result = lockNow(fd);
    if (result != 0 && !wouldBlock(result)) {
        tellNoLocks(folder, result);
        result = 0;
    }
    struct stat st {};
    if (result == 0 && (::fstat(fd, &st) != 0 || st.st_nlink == 0)) result = ENOENT;
    if (result == 0) {
        markNewFile(fd);
        return 0;
    }
    if (wouldBlock(result)) ::unlink(name.constData());  // ours: the name goes to whoever locked it
    forgetHeld(fd);
    return result;
}

// Up to 64 bytes from the start of the file at `fd`.
QByteArray headOf(int fd) {
    QByteArray head(64, Qt::Uninitialized);
    ssize_t got = -1;
    do {
        got = ::pread(fd, head.data(), size_t(head.size()), 0);
    } while (got < 0 && errno == EINTR);
    head.resize(got > 0 ? qsizetype(got) : 0);
    return head;
}

}  // namespace

FileReplacement::Hold::Hold(Hold&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileReplacement::Hold& FileReplacement::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileReplacement::Hold::release() {
    if (fd_ < 0) return;
    forgetHeld(fd_);
    ::close(fd_);  // ends the lock
    fd_ = -1;
}

unsigned FileReplacement::newFileMode() {
    return 0666u & ~unsigned(currentMask());
}

void FileReplacement::setFailuresForTesting(int lockError, int markError) {
    lockFailure.store(lockError);
    markFailure.store(markError);
}

void FileReplacement::setUserForTesting(long long user) {
    userForTesting.store(user < 0 ? -1 : user);
}

FileReplacement::Created FileReplacement::createUnique(const QString& pattern) {
    const int at = pattern.lastIndexOf(QStringLiteral("XXXXXX"));
    if (at < 0)
        return {
            {},
            Error(kErrorDomain, EINVAL, QStringLiteral("\"%1\" has no XXXXXX to make unique.").arg(pattern)),
            {}};
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QString folder = QFileInfo(pattern).absolutePath();
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = pattern;
        for (int i = 0; i < 6; ++i)
            name[at + i] =
                QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        // 0666: the kernel takes the file-creation mask off, as for any file the user makes. Close-on-exec:
        // a program started meanwhile must not keep the lock alive after this process.
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            lastError = holdNewFile(fd, encoded, folder);
            if (lastError == 0) return {name, {}, Hold(fd)};
            ::close(fd);
            continue;
        }
        lastError = errno;
        if (lastError != EEXIST) break;
    }
    return {
        {},
        Error(kErrorDomain, lastError,
              QStringLiteral("Cannot create a file in \"%1\": %2.").arg(folder, systemMessage(lastError))),
        {}};
}

QStringList FileReplacement::removeAbandoned(const QString& folder, const QRegularExpression& name,
                                             const UnmarkedCheck& unmarked) {
    QStringList removed;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : names) {
        if (!name.match(entry).hasMatch()) continue;
        const QString path = dir.filePath(entry);
        const QByteArray encoded = QFile::encodeName(path);
        // Only what this program's writers make: a plain file of this user, never linked elsewhere.
        struct stat seen {};
        if (::lstat(encoded.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != thisUser() ||
            seen.st_nlink != 1 || heldHere(seen))
            continue;
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // A writer holds it, or the file system gives no locks and nobody can tell: it stays.
        bool take = ::fstat(fd, &opened) == 0 && idOf(opened) == idOf(seen) && lockNow(fd) == 0;
        if (take) {
            const Mark mark = markOf(fd);
            take = mark == Mark::Borne || (mark == Mark::Unsupported && unmarked && unmarked(headOf(fd)));
        }
        // Locked now, so no writer can take it again; the name must still be that very file.
        struct stat now {};
        take = take && ::lstat(encoded.constData(), &now) == 0 && idOf(now) == idOf(opened);
        if (take && ::unlink(encoded.constData()) == 0) removed << path;
        ::close(fd);
    }
    return removed;
}

Error FileReplacement::replace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(QFileInfo(to).absoluteFilePath());
    // In place, the file is no longer a temporary one: no later clean-up may take it for one.
    ::removexattr(source.constData(), kMarkAttribute);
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
