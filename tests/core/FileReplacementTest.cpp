// A file moved into place keeps the permission bits of the file it replaces and never its set-user-ID,
// set-group-ID or sticky bits; without a file to replace it keeps its own mode; a failed move leaves the
// target as it was.
#include "platform/core/FileReplacement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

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
