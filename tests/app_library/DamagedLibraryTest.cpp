// A damaged or foreign media library file: kept beside itself under a name of its own, byte for byte and
// with its log, while a new library starts at its path and the store says so once; a file that cannot be
// moved is reported and left in place; and a library that is only locked by another program, unreadable
// for its permissions, or beside a stray journal is never moved.
#include "tests/app_library/LibraryTestSupport.h"

#include "app/library/DamagedDatabaseFile.h"
#include "app/library/SqliteQueue.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/project/AppSettings.h"
#include "platform/core/NotificationCenter.h"

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <functional>
#include <random>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace librarytest;

// Named: the suite's sources are compiled as one unit, and others have helpers of these names.
namespace damagedlibrary {

QString libraryPath() {
    return QDir(AppSettings::pathForDBDir()).filePath(ZQDatabaseUtil::kFileName);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// `size` bytes of a fixed pseudo-random sequence.
QByteArray randomBytes(int size, unsigned seed) {
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) byte = char(generator() & 0xff);
    return bytes;
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), offset + bytes.size()) << "the library is large enough to be damaged there";
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file of the library's folder with its bytes.
QMap<QString, QByteArray> folderContents() {
    QMap<QString, QByteArray> files;
    const QDir folder(AppSettings::pathForDBDir());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, contents(folder.filePath(name)));
    return files;
}

// The kept copies' names (their companions aside).
QStringList keptCopies() {
    return QDir(AppSettings::pathForDBDir()).entryList({QStringLiteral("*-damaged-*.sqlite")}, QDir::Files);
}

// Runs SQL on the file as another program would; `keepLog` leaves its write-ahead log as a crash would.
void runSql(const QString& path, const char* sql, bool keepLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// What SQLite's own check says of the file (with its log), as a program opening it would see. The log
// and index a read-only look makes beside a file in write-ahead-log mode are removed again.
QString quickCheck(const QString& path) {
    QStringList made;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (!QFileInfo::exists(path + suffix)) made.append(path + suffix);
    const auto removeMade = qScopeGuard([&made] {
        for (const QString& file : made) QFile::remove(file);
    });
    sqlite3* db = nullptr;
    QString answer;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            answer = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

// The damage reports the store posts while it lives.
class DamageReports {
  public:
    DamageReports() {
        token_ = core::NotificationCenter::defaultCenter().addObserver(
            ZQDatabaseUtil::kNotificationDamaged,
            [this](const core::Notification& notification) { reports.append(notification.userInfo); });
    }
    ~DamageReports() { core::NotificationCenter::defaultCenter().removeObserver(token_); }
    QList<QVariantMap> reports;

  private:
    core::NotificationCenter::ObserverToken token_ = 0;
};

// While it lives, files obey their permissions on this thread and on the threads it starts, also for root:
// root's override of file permissions is taken out of the thread's effective capabilities, and put back
// at the end (threads started meanwhile keep going without it).
class FilePermissionsApply {
  public:
    FilePermissionsApply() { drop(); }
    ~FilePermissionsApply() {
        if (restore_) ::syscall(SYS_capset, &header_, saved_);
    }

  private:
    void drop() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ASSERT_EQ(::syscall(SYS_capget, &header_, saved_), 0);
        __user_cap_data_struct without[2] = {saved_[0], saved_[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            without[capability / 32].effective &= ~(1u << (capability % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header_, without), 0);
        restore_ = true;
    }

    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool restore_ = false;
};

// Another program that holds the file locked (an exclusive transaction) until released.
class LockHolder {
  public:
    explicit LockHolder(const QString& path) {
        const char* script =
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "c.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
            "c.execute('BEGIN EXCLUSIVE')\n"
            "print('locked', flush=True)\n"
            "sys.stdin.read()\n";
        process_.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                       {QStringLiteral("-c"), QString::fromLatin1(script), path});
        // On a busy machine the interpreter can take many seconds to start: wait for its whole line.
        QDeadlineTimer deadline(60000);
        if (!process_.waitForStarted(int(deadline.remainingTime()))) return;
        while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired())
            process_.waitForReadyRead(int(deadline.remainingTime()));
        locked = process_.canReadLine() && process_.readLine().trimmed() == "locked";
    }
    ~LockHolder() { release(); }
    void release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    bool locked = false;

  private:
    QProcess process_;
};

class DamagedLibraryTest : public LibraryFixture {
  protected:
    ZQDatabaseUtil& db() { return ZQDatabaseUtil::instance(); }
    QString media(const QString& name) const { return QDir(root()).filePath("media/" + name); }

    // A closed library of 200 rows, "old.mp3" among them, and nothing else in its folder.
    void makeLibrary() {
        ZQDatabaseUtil::resetForTesting();
        QDir folder(AppSettings::pathForDBDir());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(folder.remove(name));
        ZQDatabaseUtil::Records records{audioRecord(media("old.mp3"), "1")};
        for (int i = 0; i < 199; ++i)
            records.append(
                audioRecord(media(QStringLiteral("filler-%1.mp3").arg(i)), QString::number(i + 2)));
        ASSERT_TRUE(db().insertResources(records));
        ZQDatabaseUtil::resetForTesting();
        ASSERT_EQ(folderContents().keys(), QStringList{ZQDatabaseUtil::kFileName});
    }
};

TEST_F(DamagedLibraryTest, ADamagedOrForeignFileIsKeptAsItWasAndANewLibraryStarts) {
    const QByteArray text = QByteArray("This is a text file, not a database.\n").repeated(50);
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
    } cases[] = {
        {"3,000 random bytes over its rows",
         [](const QString& path) { overwrite(path, 8192, randomBytes(3000, 1)); }},
        {"3,000 random bytes over its first page",
         [](const QString& path) { overwrite(path, 100, randomBytes(3000, 2)); }},
        {"its header overwritten", [](const QString& path) { overwrite(path, 0, randomBytes(3000, 3)); }},
        {"cut in half",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
        {"a text file, not SQLite", [&text](const QString& path) { write(path, text); }},
        {"a text file beside a journal",
         [&text](const QString& path) {
             write(path, text);
             write(path + "-journal", QByteArray("\x01 a journal of something") + randomBytes(600, 4));
         }},
        {"damaged beside a log that was never checkpointed",
         [](const QString& path) {
             runSql(
                 path,
                 "PRAGMA wal_autocheckpoint=0; UPDATE Library SET filename = 'from the log' WHERE fid = '1'",
                 true);
             ASSERT_TRUE(QFileInfo(path + "-wal").size() > 0) << "the log holds the update";
             overwrite(path, 8192, randomBytes(3000, 5));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
        const QString path = libraryPath();
        ASSERT_NO_FATAL_FAILURE(c.damage(path));
        ASSERT_NE(quickCheck(path), "ok") << "the file is damaged indeed";
        const QMap<QString, QByteArray> before = folderContents();

        DamageReports damage;
        EXPECT_TRUE(db().getResourceWithType(0).isEmpty()) << "a new, empty library";
        ASSERT_EQ(damage.reports.size(), 1) << "said once";
        EXPECT_EQ(damage.reports[0].value(ZQDatabaseUtil::kDamagedPathKey).toString(), path);
        const QString kept = damage.reports[0].value(ZQDatabaseUtil::kKeptPathKey).toString();
        const QFileInfo keptInfo(kept);
        EXPECT_EQ(keptInfo.absolutePath(), QFileInfo(path).absolutePath()) << "kept beside it";
        EXPECT_TRUE(keptInfo.fileName().startsWith("ZEDezodu-damaged-")) << kept.toStdString();
        // Byte for byte, the file and each companion it had, under the kept name; nothing else. (The log's
        // index, "-shm", holds nothing of its own: a reader rebuilds it from the log.)
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QString suffix = it.key().mid(ZQDatabaseUtil::kFileName.size());
            if (suffix != "-shm") {
                EXPECT_EQ(contents(kept + suffix), it.value()) << "kept: " << it.key().toStdString();
            }
        }
        for (const QString& suffix : DamagedDatabaseFile::kCompanionSuffixes)
            EXPECT_EQ(QFileInfo::exists(kept + suffix), before.contains(ZQDatabaseUtil::kFileName + suffix))
                << suffix.toStdString();

        // The new library works, and holds nothing of the old one or of its log.
        EXPECT_FALSE(db().isSourceExistWithPath(media("old.mp3")));
        ASSERT_TRUE(db().insertResource(audioRecord(media("new.mp3"), "900")));
        EXPECT_EQ(db().getResourceWithType(0).size(), 1);
        EXPECT_EQ(db().getResourceWithType(0)[0]->filePath(), media("new.mp3"));

        // The next start finds the new library sound: nothing is said or moved again.
        ZQDatabaseUtil::resetForTesting();
        EXPECT_TRUE(db().isSourceExistWithPath(media("new.mp3")));
        EXPECT_EQ(damage.reports.size(), 1);
        EXPECT_EQ(keptCopies().join(' ').toStdString(), keptInfo.fileName().toStdString());
        EXPECT_EQ(contents(kept), before.value(ZQDatabaseUtil::kFileName));
    }
}

TEST_F(DamagedLibraryTest, EveryCopyKeepsANameOfItsOwn) {
    const QDateTime when(QDate(2024, 5, 17), QTime(9, 30, 5));
    const QString folder = AppSettings::pathForDBDir();
    const QString path = QDir(folder).filePath("ZEDezodu.sqlite");
    const struct {
        QString path;
        int attempt;
        QString kept;
    } names[] = {
        {path, 1, "ZEDezodu-damaged-20240517-093005.sqlite"},
        {path, 3, "ZEDezodu-damaged-20240517-093005-3.sqlite"},
        {QDir(folder).filePath("library"), 1, "library-damaged-20240517-093005"},
        {QDir(folder).filePath("a.b.db"), 2, "a.b-damaged-20240517-093005-2.db"},
    };
    for (const auto& n : names)
        EXPECT_EQ(DamagedDatabaseFile::keptPath(n.path, when, n.attempt), QDir(folder).filePath(n.kept));

    // Three damaged files set aside in the same second; a name whose journal alone is taken is passed over.
    const auto name = [&](int attempt) { return DamagedDatabaseFile::keptPath(path, when, attempt); };
    ASSERT_NO_FATAL_FAILURE(write(path, "first"));
    const DamagedDatabaseFile::Result first = DamagedDatabaseFile::setAside(path, when);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.keptPath, name(1));
    ASSERT_NO_FATAL_FAILURE(write(path, "second"));
    ASSERT_NO_FATAL_FAILURE(write(path + "-wal", "the second's log"));
    const DamagedDatabaseFile::Result second = DamagedDatabaseFile::setAside(path, when);
    EXPECT_EQ(second.keptPath, name(2));
    ASSERT_NO_FATAL_FAILURE(write(name(3) + "-journal", "someone else's"));
    ASSERT_NO_FATAL_FAILURE(write(path, "third"));
    const DamagedDatabaseFile::Result third = DamagedDatabaseFile::setAside(path, when);
    EXPECT_EQ(third.keptPath, name(4));

    EXPECT_EQ(contents(name(1)), "first");
    EXPECT_EQ(contents(name(2)), "second");
    EXPECT_EQ(contents(name(2) + "-wal"), "the second's log");
    EXPECT_EQ(contents(name(3) + "-journal"), "someone else's");
    EXPECT_FALSE(QFileInfo::exists(name(3)));
    EXPECT_EQ(contents(name(4)), "third");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));

    const DamagedDatabaseFile::Result missing = DamagedDatabaseFile::setAside(path, when);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_TRUE(missing.keptPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(name(5)));
}

TEST_F(DamagedLibraryTest, ALockedUnreadableOrJournalledLibraryIsNeverSetAside) {
    enum class Condition { LockedByAnotherProgram, UnreadableForItsPermissions, BesideAStrayJournal };
    const struct {
        const char* what;
        Condition condition;
    } cases[] = {
        {"locked by another program", Condition::LockedByAnotherProgram},
        {"unreadable for its permissions", Condition::UnreadableForItsPermissions},
        {"an older library beside a stray journal", Condition::BesideAStrayJournal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
        const QString path = libraryPath();
        std::unique_ptr<LockHolder> lock;
        std::unique_ptr<FilePermissionsApply> permissions;
        switch (c.condition) {
            case Condition::LockedByAnotherProgram:
                lock = std::make_unique<LockHolder>(path);
                ASSERT_TRUE(lock->locked) << "python3 holds the file locked";
                break;
            case Condition::UnreadableForItsPermissions:
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
                permissions = std::make_unique<FilePermissionsApply>();
                ASSERT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << "the file cannot be read";
                break;
            case Condition::BesideAStrayJournal:
                runSql(path, "PRAGMA journal_mode=DELETE");
                write(path + "-journal", QByteArray("\x01 not a journal of this file") + randomBytes(600, 6));
                break;
        }
        const QMap<QString, QByteArray> before = folderContents();
        DamageReports damage;
        const bool usable = c.condition == Condition::BesideAStrayJournal;
        EXPECT_EQ(db().isSourceExistWithPath(media("old.mp3")), usable);
        EXPECT_EQ(db().insertResource(audioRecord(media("new.mp3"), "900")), usable);
        EXPECT_TRUE(damage.reports.isEmpty()) << "nothing to tell";
        EXPECT_TRUE(keptCopies().isEmpty()) << "nothing set aside";
        if (!usable) {
            EXPECT_EQ(folderContents(), before) << "left exactly as it was";
        }
        ZQDatabaseUtil::resetForTesting();  // its thread goes before the permissions come back

        // Once free again, the library opens with every row.
        lock.reset();
        permissions.reset();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        EXPECT_TRUE(db().isSourceExistWithPath(media("old.mp3")));
        EXPECT_EQ(db().getResourceWithType(0).size(), usable ? 201 : 200);
        EXPECT_TRUE(damage.reports.isEmpty());
        EXPECT_TRUE(keptCopies().isEmpty());
    }
}

TEST_F(DamagedLibraryTest, ADamagedFileThatCannotBeMovedIsReportedAndLeftInPlace) {
    ASSERT_NO_FATAL_FAILURE(makeLibrary());
    const QString path = libraryPath();
    ASSERT_NO_FATAL_FAILURE(write(path, QByteArray("This is a text file, not a database.\n").repeated(50)));
    const QByteArray foreign = contents(path);
    const QString folder = AppSettings::pathForDBDir();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    {
        FilePermissionsApply permissions;
        ASSERT_FALSE(QFile(QDir(folder).filePath("probe")).open(QIODevice::WriteOnly))
            << "the folder is closed";
        DamageReports damage;
        EXPECT_TRUE(db().getResourceWithType(0).isEmpty());
        EXPECT_FALSE(db().insertResource(audioRecord(media("new.mp3"), "900")));
        ASSERT_EQ(damage.reports.size(), 1);
        EXPECT_EQ(damage.reports[0].value(ZQDatabaseUtil::kDamagedPathKey).toString(), path);
        EXPECT_TRUE(damage.reports[0].value(ZQDatabaseUtil::kKeptPathKey).toString().isEmpty())
            << "not moved";
        ZQDatabaseUtil::resetForTesting();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(folderContents().keys(), QStringList{ZQDatabaseUtil::kFileName});
    EXPECT_EQ(contents(path), foreign);
}

// Only SQLite's word that the file is corrupt or no database counts as damage, also in its extended codes.
TEST(SqliteFileStateTest, OnlyCorruptionOrNoDatabaseMeansDamaged) {
    const struct {
        int code;
        SqliteFileState state;
    } cases[] = {
        {SQLITE_OK, SqliteFileState::Sound},
        {SQLITE_CORRUPT, SqliteFileState::Damaged},
        {SQLITE_CORRUPT_INDEX, SqliteFileState::Damaged},
        {SQLITE_CORRUPT_VTAB, SqliteFileState::Damaged},
        {SQLITE_NOTADB, SqliteFileState::Damaged},
        {SQLITE_BUSY, SqliteFileState::Unavailable},
        {SQLITE_BUSY_RECOVERY, SqliteFileState::Unavailable},
        {SQLITE_LOCKED, SqliteFileState::Unavailable},
        {SQLITE_CANTOPEN, SqliteFileState::Unavailable},
        {SQLITE_PERM, SqliteFileState::Unavailable},
        {SQLITE_READONLY, SqliteFileState::Unavailable},
        {SQLITE_READONLY_ROLLBACK, SqliteFileState::Unavailable},
        {SQLITE_IOERR_READ, SqliteFileState::Unavailable},
        {SQLITE_IOERR_SHORT_READ, SqliteFileState::Unavailable},
        {SQLITE_NOMEM, SqliteFileState::Unavailable},
        {SQLITE_FULL, SqliteFileState::Unavailable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqliteDatabase::stateOfFailure(c.code), c.state) << sqlite3_errstr(c.code) << " " << c.code;
}

}  // namespace damagedlibrary
