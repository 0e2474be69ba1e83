// A file moved into place keeps the permission bits of the file it replaces and never its set-user-ID,
// set-group-ID or sticky bits, nor the mark of a temporary file; without a file to replace it keeps its
// own mode; a failed move leaves the target as it was. Temporary files whose writer is gone (a child killed
// with SIGKILL, or a hold released) are removed; those a writer holds, in another process or in this one,
// stay, and so does every file that only looks like one: another name, one made by hand without the mark,
// a folder, a link, a file with a second name, another user's file. Where the file system gives no locks,
// files are made unlocked (told once per folder) and the clean-up takes none of them; only a lock that
// would block sends the maker to another name.
#include "platform/core/FileReplacement.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryFileWriterChild.h"
#include "tests/support/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using tempfiles::mark;
using tempfiles::marked;
using tempfiles::write;

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(FileReplacement, AReplacementTakesThePermissionBitsOfTheFileItReplacesOnly) {
    // -1: no file there, and the moved file keeps its own mode. Then plain permissions, then set-user-ID,
    // set-group-ID, sticky, and all of them.
    const struct {
        int existing;  // the mode of the file at the target
        mode_t expected;
    } cases[] = {{-1, 0640},    {0644, 0644},  {0600, 0600},  {0444, 0444}, {0755, 0755},
                 {04755, 0755}, {02750, 0750}, {01666, 0666}, {07777, 0777}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("existing %1").arg(c.existing, 0, 8).toStdString());
        QTemporaryDir dir;
        const QString target = dir.filePath("film.mp4");
        if (c.existing >= 0) {
            write(target, "the older film");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode_t(c.existing)), 0);
            ASSERT_EQ(modeOf(target), mode_t(c.existing));
        }
        const core::FileReplacement::Created made =
            core::FileReplacement::createUnique(dir.filePath(".film.export-XXXXXX.mp4"));
        ASSERT_TRUE(made.error.isNull()) << made.error.toString().toStdString();
        EXPECT_EQ(modeOf(made.path), mode_t(core::FileReplacement::newFileMode()));
        EXPECT_TRUE(marked(made.path));
        write(made.path, "the new film");
        ASSERT_EQ(::chmod(QFile::encodeName(made.path).constData(), 0640), 0);

        const core::Error error = core::FileReplacement::replace(made.path, target);
        ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
        EXPECT_EQ(modeOf(target), c.expected);
        EXPECT_FALSE(marked(target)) << "in place, the file is no temporary one";
        EXPECT_EQ(contents(target), "the new film");
        EXPECT_FALSE(QFile::exists(made.path));
    }
}

TEST(FileReplacement, AFailedMoveLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    const QString target = dir.filePath("film.mp4");
    write(target, "the older film");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const core::Error error = core::FileReplacement::replace(dir.filePath("no such file"), target);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(error.domain, core::FileReplacement::kErrorDomain);
    EXPECT_EQ(contents(target), "the older film");
    EXPECT_EQ(modeOf(target), mode_t(0640));
}

namespace {

// The temporary files the exports make: ".NAME.export-XXXXXX.TYPE".
const QRegularExpression kExportTemporary(
    QRegularExpression::anchoredPattern(QStringLiteral("\\..*\\.export-[A-Za-z0-9]{6}\\.(mp4|mov|m4a)")));

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

TEST(FileReplacement, OnlyTemporaryFilesWhoseWriterIsGoneAreRemoved) {
    QTemporaryDir dir;
    testsupport::TemporaryFileWriterChild live(dir.filePath(".film.export-XXXXXX.mp4"));
    testsupport::TemporaryFileWriterChild dead(dir.filePath(".film.export-XXXXXX.mp4"));
    ASSERT_FALSE(live.path().isEmpty());
    ASSERT_FALSE(dead.path().isEmpty());
    dead.kill();
    // Held by this very process.
    core::FileReplacement::Created here =
        core::FileReplacement::createUnique(dir.filePath(".clip.export-XXXXXX.mov"));
    ASSERT_TRUE(here.error.isNull());
    ASSERT_TRUE(here.hold.isHeld());
    // Made as the exports make theirs, and held by nobody: left by a writer long gone.
    QString unheld;
    {
        core::FileReplacement::Created made =
            core::FileReplacement::createUnique(dir.filePath(".song.export-XXXXXX.m4a"));
        ASSERT_TRUE(made.error.isNull());
        write(made.path, "an old partial file");
        unheld = made.path;
    }

    // Files that only look like temporary ones stay, whatever happens to the rest. Each bears the mark, as
    // a temporary file does, but for the one made by hand: what keeps it is its own difference.
    const QString outside = dir.filePath("outside.txt");
    write(outside, "a file of the user's");
    QStringList lookAlikes;
    for (const char* name : {".film.export-Ab12C.mp4", ".film.export-Ab12Cde.mp4", ".film.export-Ab12Cd.mkv",
                             "film.export-Ab12Cd.mp4", ".film.export-Ab_2Cd.mp4",
                             ".film.export-Ab12Cd.mp4.bak", ".film.Export-Ab12Cd.mp4"}) {
        write(dir.filePath(name), "not a temporary file");
        ASSERT_NO_FATAL_FAILURE(mark(dir.filePath(name)));
        lookAlikes << dir.filePath(name);
    }
    const QString byHand = dir.filePath(".song.export-Ab12Cd.m4a");
    write(byHand, "named as a temporary file, made by hand");
    const QString folder = dir.filePath(".folder.export-Ab12Cd.mp4");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_NO_FATAL_FAILURE(mark(folder));
    // A temporary file in a folder below, left by a writer gone, and two more names for it here.
    ASSERT_TRUE(QDir(dir.path()).mkdir("below"));
    const QString below = dir.filePath("below/.film.export-Ab12Cd.mp4");
    write(below, "an old partial file");
    ASSERT_NO_FATAL_FAILURE(mark(below));
    const QString link = dir.filePath(".link.export-Ab12Cd.mp4");
    ASSERT_TRUE(QFile::link(below, link));
    const QString secondName = dir.filePath(".hard.export-Ab12Cd.mp4");
    ASSERT_EQ(::link(QFile::encodeName(below).constData(), QFile::encodeName(secondName).constData()), 0);
    const QString fifo = dir.filePath(".fifo.export-Ab12Cd.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    lookAlikes << byHand << folder << link << secondName << fifo << below;
    if (::geteuid() == 0) {
        // Root can make a file that belongs to someone else.
        const QString others = dir.filePath(".others.export-Ab12Cd.mp4");
        write(others, "another user's partial file");
        ASSERT_NO_FATAL_FAILURE(mark(others));
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        lookAlikes << others;
    }

    EXPECT_EQ(sorted(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary)),
              sorted({dead.path(), unheld}));
    EXPECT_FALSE(QFile::exists(dead.path()));
    EXPECT_FALSE(QFile::exists(unheld));
    EXPECT_TRUE(QFile::exists(live.path())) << "its writer runs";
    EXPECT_TRUE(QFile::exists(here.path)) << "held by this process";
    for (const QString& file : lookAlikes)
        EXPECT_TRUE(QFileInfo(file).exists() || QFileInfo(file).isSymLink()) << file.toStdString();
    EXPECT_EQ(contents(outside), "a file of the user's");
    EXPECT_EQ(contents(byHand), "named as a temporary file, made by hand");

    // Once their writers are gone, they go too.
    live.kill();
    EXPECT_EQ(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary), QStringList{live.path()});
    EXPECT_TRUE(QFile::exists(here.path));
    here.hold.release();
    EXPECT_EQ(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary), QStringList{here.path});
    for (const QString& file : lookAlikes)
        EXPECT_TRUE(QFileInfo(file).exists() || QFileInfo(file).isSymLink()) << file.toStdString();
}

namespace {

// The process's log lines while it lives.
class LogCatcher {
  public:
    LogCatcher() { previous() = qInstallMessageHandler(&LogCatcher::take); }
    ~LogCatcher() {
        qInstallMessageHandler(previous());
        lines().clear();
    }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    QStringList containing(const QString& text) const { return lines().filter(text); }

  private:
    static void take(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
    static QStringList& lines() {
        static QStringList caught;
        return caught;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

}  // namespace

TEST(FileReplacement, WhereTheFileSystemGivesNoLocksFilesAreMadeUnlockedAndNeverClearedAway) {
    const struct {
        int error;
        const char* name;
    } cases[] = {{ENOLCK, "ENOLCK"}, {EOPNOTSUPP, "EOPNOTSUPP"}, {ENOSYS, "ENOSYS"}, {EINVAL, "EINVAL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        LogCatcher log;
        QStringList made;
        {
            const tempfiles::FileSystemFailures noLocks(c.error, 0);
            for (int i = 0; i < 2; ++i) {
                core::FileReplacement::Created file =
                    core::FileReplacement::createUnique(dir.filePath(".film.export-XXXXXX.mp4"));
                ASSERT_TRUE(file.error.isNull()) << file.error.message.toStdString();
                EXPECT_TRUE(file.hold.isHeld());
                EXPECT_TRUE(marked(file.path));
                made << file.path;
            }  // each hold ends with its turn: nobody writes the files any more
            EXPECT_EQ(log.containing(QStringLiteral("written without a lock")).size(), 1)
                << "told once for the folder";
            EXPECT_EQ(log.containing(dir.path()).size(), 1);
            // A file that cannot be locked may be another's that is being written: it stays.
            EXPECT_EQ(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary), QStringList());
            for (const QString& file : made) EXPECT_TRUE(QFile::exists(file));
        }
        // The same files, once the locks work: nobody holds them, and they go.
        EXPECT_EQ(sorted(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary)), sorted(made));
    }
}

TEST(FileReplacement, OnlyALockThatWouldBlockSendsTheMakerToAnotherName) {
    QTemporaryDir dir;
    LogCatcher log;
    const tempfiles::FileSystemFailures heldElsewhere(EWOULDBLOCK, 0);
    const core::FileReplacement::Created file =
        core::FileReplacement::createUnique(dir.filePath(".film.export-XXXXXX.mp4"));
    // Every name it tried was locked by someone else as soon as it was made: each was given up.
    EXPECT_FALSE(file.error.isNull());
    EXPECT_EQ(file.error.code, EWOULDBLOCK);
    EXPECT_TRUE(file.path.isEmpty());
    EXPECT_FALSE(file.hold.isHeld());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(log.containing(QStringLiteral("without a lock")).isEmpty());
}
