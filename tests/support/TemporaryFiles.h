// What the cases on temporary files share: writing a file, the mark of a temporary file given and read
// as FileReplacement gives and reads it, a file system without locks or marks for a while, and a clean-up
// acting for another user.
#pragma once

#include "platform/core/FileReplacement.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace tempfiles {

inline void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives the file the mark of a temporary file.
inline void mark(const QString& path) {
    ASSERT_EQ(
        ::setxattr(QFile::encodeName(path).constData(), core::FileReplacement::kMarkAttribute, "1", 1, 0), 0)
        << path.toStdString() << ": " << std::strerror(errno);
}

// Whether the file bears the mark; a failure that says so when the file system keeps no marks.
inline ::testing::AssertionResult marked(const QString& path) {
    char value[8];
    if (::getxattr(QFile::encodeName(path).constData(), core::FileReplacement::kMarkAttribute, value,
                   sizeof value) >= 0)
        return ::testing::AssertionSuccess();
    if (errno == ENOTSUP)
        return ::testing::AssertionFailure() << "the test folder keeps no extended attributes";
    return ::testing::AssertionFailure() << path.toStdString() << " bears no mark";
}

// Every lock, or every call on marks, fails with that error (0: none) while it lives.
class FileSystemFailures {
  public:
    FileSystemFailures(int lockError, int markError) {
        core::FileReplacement::setFailuresForTesting(lockError, markError);
    }
    ~FileSystemFailures() { core::FileReplacement::setFailuresForTesting(0, 0); }
    FileSystemFailures(const FileSystemFailures&) = delete;
    FileSystemFailures& operator=(const FileSystemFailures&) = delete;
};

// The clean-up acts for the user of that id while it lives, as if that user ran it.
class CleanUpFor {
  public:
    explicit CleanUpFor(long long user) { core::FileReplacement::setUserForTesting(user); }
    ~CleanUpFor() { core::FileReplacement::setUserForTesting(-1); }
    CleanUpFor(const CleanUpFor&) = delete;
    CleanUpFor& operator=(const CleanUpFor&) = delete;
};

}  // namespace tempfiles
