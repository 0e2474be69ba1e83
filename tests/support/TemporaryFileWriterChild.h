// A writer in a child process: forked from the case, it makes a temporary file from a pattern as an
// export does (core::FileReplacement::createUnique, which holds it), writes some data into it, tells the
// case the file's path and then waits to be killed. It dies with the case's process too, so a failing case
// leaves no child behind. `kill` ends it as kill -9 does (its hold ends with it); the object's end does so
// as well.
#pragma once

#include "platform/core/FileReplacement.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace testsupport {

class TemporaryFileWriterChild {
  public:
    explicit TemporaryFileWriterChild(const QString& pattern) {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(fds[0]);
            core::FileReplacement::Created made = core::FileReplacement::createUnique(pattern);
            if (!made.path.isEmpty()) {
                QFile data(made.path);
                if (data.open(QIODevice::WriteOnly)) data.write(QByteArray(4096, 'x'));
                data.close();
            }
            const QByteArray path = QFile::encodeName(made.path);
            (void)!::write(fds[1], path.constData(), size_t(path.size()));
            ::close(fds[1]);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ADD_FAILURE() << "no child";
            ::close(fds[0]);
            return;
        }
        // The path, once the child has closed its end; a child that never answers fails the case.
        QByteArray path;
        char buffer[512];
        for (;;) {
            pollfd ready{fds[0], POLLIN, 0};
            const int polled = ::poll(&ready, 1, 30000);
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) {
                ADD_FAILURE() << "the writer child did not answer";
                break;
            }
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            path.append(buffer, got);
        }
        ::close(fds[0]);
        path_ = QFile::decodeName(path);
        EXPECT_FALSE(path_.isEmpty()) << "the writer child made its file";
    }
    ~TemporaryFileWriterChild() { kill(); }
    TemporaryFileWriterChild(const TemporaryFileWriterChild&) = delete;
    TemporaryFileWriterChild& operator=(const TemporaryFileWriterChild&) = delete;

    // The file the child made and holds.
    const QString& path() const { return path_; }

    // SIGKILL, and the child reaped: it is gone when this returns.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    QString path_;
};

}  // namespace testsupport
