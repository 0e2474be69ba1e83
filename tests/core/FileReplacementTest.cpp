// A file moved into place keeps the permission bits of the file it replaces and never its set-user-ID,
// set-group-ID or sticky bits; without a file to replace it keeps its own mode; a failed move leaves the
// target as it was. Temporary files whose writer is gone (a child killed with SIGKILL, or no hold at all)
// are removed; those a writer holds, in another process or in this one, stay, and so does every file that
// only looks like one: another name, a folder, a link, a file with a second name, another user's file.
#include "platform/core/FileReplacement.h"
#include "tests/support/TemporaryFileWriterChild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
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
        write(made.path, "the new film");
        ASSERT_EQ(::chmod(QFile::encodeName(made.path).constData(), 0640), 0);

        const core::Error error = core::FileReplacement::replace(made.path, target);
        ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
        EXPECT_EQ(modeOf(target), c.expected);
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
    // Named as the exports name theirs, and held by nobody: left by a writer long gone.
    const QString unheld = dir.filePath(".song.export-Ab12Cd.m4a");
    write(unheld, "an old partial file");

    // Files that only look like temporary ones stay, whatever happens to the rest.
    const QString outside = dir.filePath("outside.txt");
    write(outside, "a file of the user's");
    QStringList lookAlikes;
    for (const char* name : {".film.export-Ab12C.mp4", ".film.export-Ab12Cde.mp4", ".film.export-Ab12Cd.mkv",
                             "film.export-Ab12Cd.mp4", ".film.export-Ab_2Cd.mp4",
                             ".film.export-Ab12Cd.mp4.bak", ".film.Export-Ab12Cd.mp4"}) {
        write(dir.filePath(name), "not a temporary file");
        lookAlikes << dir.filePath(name);
    }
    const QString folder = dir.filePath(".folder.export-Ab12Cd.mp4");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = dir.filePath(".link.export-Ab12Cd.mp4");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString secondName = dir.filePath(".hard.export-Ab12Cd.mp4");
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(secondName).constData()), 0);
    const QString fifo = dir.filePath(".fifo.export-Ab12Cd.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    lookAlikes << folder << link << secondName << fifo;
    if (::geteuid() == 0) {
        // Root can make a file that belongs to someone else.
        const QString others = dir.filePath(".others.export-Ab12Cd.mp4");
        write(others, "another user's partial file");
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

    // Once their writers are gone, they go too.
    live.kill();
    EXPECT_EQ(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary), QStringList{live.path()});
    EXPECT_TRUE(QFile::exists(here.path));
    here.hold.release();
    EXPECT_EQ(core::FileReplacement::removeAbandoned(dir.path(), kExportTemporary), QStringList{here.path});
    for (const QString& file : lookAlikes)
        EXPECT_TRUE(QFileInfo(file).exists() || QFileInfo(file).isSymLink()) << file.toStdString();
}
