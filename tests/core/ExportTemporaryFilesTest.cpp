// The clean-up before an export takes only what a dead export to the same target plainly left: a file
// named as that target's temporary files, bearing the mark of its maker (or, on a file system that keeps
// no marks, begun as an unfinished movie), unlocked, a plain file of this user with one name. Every
// look-alike stays: other names and types, the user's own files named like temporary ones, links,
// folders, another user's file, a file whose writer runs, and every file where nothing can be locked.
#include "platform/core/ExportTemporaryFiles.h"
#include "platform/core/FileReplacement.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryFileWriterChild.h"
#include "tests/support/TemporaryFiles.h"
#include "tests/support/UnfinishedMovie.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace {

using core::ExportTemporaryFiles;
using core::FileReplacement;
using tempfiles::mark;
using tempfiles::write;

// What a row puts in the folder.
enum class Made {
    Left,              // a file as a dead export left it: marked, an unfinished movie, unlocked
    LeftEmpty,         // the same, killed before its writer wrote a byte
    KilledWriter,      // made and written by a writer in another process, then killed with SIGKILL
    RunningWriter,     // the same, its writer still running
    HeldHere,          // made and held by this process
    ReleasedHere,      // made by this process, its hold ended
    TextByHand,        // a 14-byte text file of the user's, no mark
    MovieByHand,       // a finished movie of the user's, no mark
    UnfinishedByHand,  // the start of an unfinished movie, written by hand, no mark
    SymbolicLink,      // a link to a file as a dead export left it (in a folder below)
    SecondName,        // another name of a file as a dead export left it (in a folder below)
    Folder,            // a folder, marked
    OtherUsers,        // a file as a dead export left it, another user's (see Folder::make)
};

// Each row on each file system: with marks and locks, without marks, without locks.
struct Row {
    const char* target;  // the export's target
    const char* name;    // the file's name; "XXXXXX" where its maker chooses
    Made made;
    bool removedWithMarks, removedWithoutMarks;
};

const Row kRows[] = {
    // What dead exports to the target left.
    {"holiday.mp4", ".holiday.export-Ab12Cd.mp4", Made::Left, true, true},
    {"holiday.mp4", ".holiday.export-0Empty.mp4", Made::LeftEmpty, true, false},
    {"holiday.mp4", ".holiday.export-XXXXXX.mp4", Made::KilledWriter, true, true},
    {"holiday.mp4", ".holiday.export-XXXXXX.mp4", Made::ReleasedHere, true, true},
    {"a+b (1).mp4", ".a+b (1).export-Zz9Zz9.mp4", Made::Left, true, true},
    // Files of the target that someone still writes.
    {"holiday.mp4", ".holiday.export-XXXXXX.mp4", Made::RunningWriter, false, false},
    {"holiday.mp4", ".holiday.export-XXXXXX.mp4", Made::HeldHere, false, false},
    // Left by dead exports, but to other targets: another name, type, case, or a name a pattern would take.
    {"holiday.mp4", ".trip.export-Ab12Cd.mp4", Made::Left, false, false},
    {"holiday.mp4", ".holiday.export-Ab12Cd.mov", Made::Left, false, false},
    {"holiday.mp4", ".Holiday.export-Ab12Cd.mp4", Made::Left, false, false},
    {"holiday.mp4", ".my.holiday.export-Ab12Cd.mp4", Made::Left, false, false},
    {"holiday.mp4", ".holiday.export-Ab12Cd.mp4.export-Ab12Cd.mp4", Made::Left, false, false},
    {"a+b (1).mp4", ".aab 1.export-Zz9Zz9.mp4", Made::Left, false, false},
    // Names that are no temporary file's.
    {"holiday.mp4", ".holiday.export-Ab12C.mp4", Made::Left, false, false},
    {"holiday.mp4", ".holiday.export-Ab12Cde.mp4", Made::Left, false, false},
    {"holiday.mp4", ".holiday.export-Ab_2Cd.mp4", Made::Left, false, false},
    {"holiday.mp4", "holiday.export-Ab12Cd.mp4", Made::Left, false, false},
    {"holiday.mp4", ".holiday.export-Ab12Cd.mp4.bak", Made::Left, false, false},
    {"holiday.mp4", ".holiday.Export-Ab12Cd.mp4", Made::Left, false, false},
    // The user's own files, named as temporary files are.
    {"holiday.mp4", ".holiday.export-backup.mp4", Made::MovieByHand, false, false},
    {"trip.mov", ".trip.export-final2.mov", Made::MovieByHand, false, false},
    {"Song.m4a", ".Song.export-take02.m4a", Made::MovieByHand, false, false},
    {"holiday.mp4", ".holiday.export-abcdef.mp4", Made::TextByHand, false, false},
    // Without marks, its start is all there is to go by: it looks as a dead export's file does.
    {"holiday.mp4", ".holiday.export-Hand01.mp4", Made::UnfinishedByHand, false, true},
    // Not a plain file of this user with one name.
    {"holiday.mp4", ".holiday.export-Link01.mp4", Made::SymbolicLink, false, false},
    {"holiday.mp4", ".holiday.export-Hard01.mp4", Made::SecondName, false, false},
    {"holiday.mp4", ".holiday.export-Dir001.mp4", Made::Folder, false, false},
    {"others.mp4", ".others.export-Other1.mp4", Made::OtherUsers, false, false},
};

QByteArray partialMovie() {
    return testsupport::unfinishedMovieStart() + QByteArray(4096, 'x');
}

// The folder of a case with each row's file in it, and what keeps them as they are.
class Folder {
  public:
    void make(const Row& row) {
        const QString path = dir_.filePath(QString::fromUtf8(row.name));
        const QString below = dir_.filePath(QStringLiteral("below/") + QString::fromUtf8(row.name));
        QDir(dir_.path()).mkpath(QStringLiteral("below"));
        QString made = path;
        switch (row.made) {
            case Made::Left:
            case Made::OtherUsers:
                ASSERT_NO_FATAL_FAILURE(write(path, partialMovie()));
                ASSERT_NO_FATAL_FAILURE(mark(path));
                // Root gives it away. Anyone else cannot: it stays theirs, and the clean-up of its target
                // acts for another user, to whom it is then another user's file.
                if (row.made == Made::OtherUsers) {
                    if (::geteuid() == 0)
                        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
                    else
                        othersTargets_ << QString::fromUtf8(row.target);
                }
                break;
            case Made::LeftEmpty:
                ASSERT_NO_FATAL_FAILURE(write(path, {}));
                ASSERT_NO_FATAL_FAILURE(mark(path));
                break;
            case Made::KilledWriter:
            case Made::RunningWriter: {
                writers_.push_back(std::make_unique<testsupport::TemporaryFileWriterChild>(path));
                made = writers_.back()->path();
                ASSERT_FALSE(made.isEmpty());
                if (row.made == Made::KilledWriter) writers_.back()->kill();
                break;
            }
            case Made::HeldHere:
            case Made::ReleasedHere: {
                FileReplacement::Created file = FileReplacement::createUnique(path);
                ASSERT_TRUE(file.error.isNull()) << file.error.message.toStdString();
                ASSERT_NO_FATAL_FAILURE(write(file.path, partialMovie()));
                made = file.path;
                if (row.made == Made::HeldHere) holds_.push_back(std::move(file.hold));
                break;
            }
            case Made::TextByHand:
                ASSERT_NO_FATAL_FAILURE(write(path, "my own notes\n "));
                break;
            case Made::MovieByHand:
                ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), path));
                break;
            case Made::UnfinishedByHand:
                ASSERT_NO_FATAL_FAILURE(write(path, partialMovie()));
                break;
            case Made::SymbolicLink:
            case Made::SecondName:
                ASSERT_NO_FATAL_FAILURE(write(below, partialMovie()));
                ASSERT_NO_FATAL_FAILURE(mark(below));
                if (row.made == Made::SymbolicLink)
                    ASSERT_TRUE(QFile::link(below, path));
                else
                    ASSERT_EQ(
                        ::link(QFile::encodeName(below).constData(), QFile::encodeName(path).constData()), 0);
                break;
            case Made::Folder:
                ASSERT_TRUE(QDir().mkdir(path));
                ASSERT_NO_FATAL_FAILURE(mark(path));
                break;
        }
        paths_.push_back(made);
    }
    // The path of the file the row at `index` made.
    const QString& path(size_t index) const { return paths_.at(index); }
    QString path() const { return dir_.path(); }
    // Whether the clean-up of `target` must act for another user (see make).
    bool cleanedUpForAnotherUser(const QString& target) const { return othersTargets_.contains(target); }

  private:
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<testsupport::TemporaryFileWriterChild>> writers_;
    std::vector<FileReplacement::Hold> holds_;
    std::vector<QString> paths_;
    QStringList othersTargets_;
};

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

TEST(ExportTemporaryFiles, TheCleanUpTakesOnlyWhatADeadExportToTheSameTargetLeft) {
    enum class FileSystem { MarksAndLocks, NoMarks, NoLocks };
    const struct {
        FileSystem fileSystem;
        const char* name;
        int lockError, markError;
    } fileSystems[] = {
        {FileSystem::MarksAndLocks, "marks and locks", 0, 0},
        {FileSystem::NoMarks, "no marks (ENOTSUP)", 0, ENOTSUP},
        {FileSystem::NoLocks, "no locks (ENOLCK)", ENOLCK, 0},
    };
    for (const auto& fileSystem : fileSystems) {
        SCOPED_TRACE(fileSystem.name);
        const tempfiles::FileSystemFailures failures(fileSystem.lockError, fileSystem.markError);
        Folder folder;
        QStringList targets;
        for (const Row& row : kRows) {
            SCOPED_TRACE(row.name);
            ASSERT_NO_FATAL_FAILURE(folder.make(row));
            if (!targets.contains(QString::fromUtf8(row.target))) targets << QString::fromUtf8(row.target);
        }
        // An export to each target; each takes what it takes.
        QStringList removed;
        for (const QString& target : targets) {
            const QString type = QFileInfo(target).suffix();
            std::optional<tempfiles::CleanUpFor> anotherUser;
            if (folder.cleanedUpForAnotherUser(target)) anotherUser.emplace(::geteuid() + 1);
            const QStringList taken =
                ExportTemporaryFiles::removeAbandoned(QDir(folder.path()).filePath(target), type);
            for (const QString& path : taken)
                EXPECT_TRUE(QFileInfo(path).fileName().startsWith("." + QFileInfo(target).completeBaseName() +
                                                                  ".export-"))
                    << path.toStdString() << " taken for " << target.toStdString();
            removed += taken;
        }
        for (size_t i = 0; i < std::size(kRows); ++i) {
            const Row& row = kRows[i];
            const bool expected = fileSystem.fileSystem == FileSystem::NoLocks   ? false
                                  : fileSystem.fileSystem == FileSystem::NoMarks ? row.removedWithoutMarks
                                                                                 : row.removedWithMarks;
            const QString& path = folder.path(i);
            EXPECT_EQ(removed.contains(path), expected) << row.name << " (row " << i << ")";
            EXPECT_EQ(exists(path), !expected) << row.name << " (row " << i << ")";
        }
    }
}

TEST(ExportTemporaryFiles, TheNameOfATemporaryFileSitsBesideItsTarget) {
    EXPECT_EQ(ExportTemporaryFiles::pattern("/films/holiday.mp4", "mp4"),
              "/films/.holiday.export-XXXXXX.mp4");
    EXPECT_EQ(ExportTemporaryFiles::pattern("/films/a+b (1).MP4", "mp4"),
              "/films/.a+b (1).export-XXXXXX.mp4");
    EXPECT_EQ(ExportTemporaryFiles::pattern("/films/song.v2.m4a", "m4a"),
              "/films/.song.v2.export-XXXXXX.m4a");
}

TEST(ExportTemporaryFiles, OnlyTheStartAnUnfinishedMovieKeepsCountsAsOne) {
    const QByteArray start = testsupport::unfinishedMovieStart();
    QByteArray sized = start;  // the writer put the size in: finished
    sized[43] = '\x10';
    QByteArray wide = start;  // as a QuickTime movie begins
    wide.replace(36, 4, "wide");
    QByteArray noReserve = start;
    noReserve.replace(36, 4, "skip");
    QByteArray tooLarge = start;  // an ftyp of 256 bytes
    tooLarge[2] = '\x01';
    tooLarge[3] = '\x00';
    const struct {
        const char* name;
        QByteArray head;
        bool unfinished;
    } cases[] = {
        {"an unfinished MPEG-4 movie", start + QByteArray(16, 'x'), true},
        {"its start alone", start, true},
        {"an unfinished QuickTime movie", wide, true},
        {"the size written", sized, false},
        {"another box after ftyp", noReserve, false},
        {"cut short", start.left(44), false},
        {"empty", {}, false},
        {"text", "my own notes\n ", false},
        {"ftyp too large", tooLarge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExportTemporaryFiles::isUnfinishedMovie(c.head), c.unfinished);
    }
    // And a real finished movie's start.
    QFile movie(testsupport::fixture("clip_av.mp4"));
    ASSERT_TRUE(movie.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ExportTemporaryFiles::isUnfinishedMovie(movie.read(64)));
}
