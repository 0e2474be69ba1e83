// vt_temporary_file_writer PATTERN PARENT_PID — a writer of a temporary file in a process of its own, for
// the tests of the clean-up of temporary files (see TemporaryFileWriterChild.h). It makes a file from
// PATTERN as an export does (core::FileReplacement::createUnique, which marks and holds it), writes into it
// the start of an unfinished movie and some data, prints the file's path on a line of its own, and then
// waits to be killed. It dies with PARENT_PID, so a failing case leaves no writer behind.
#include "platform/core/FileReplacement.h"
#include "tests/support/UnfinishedMovie.h"

#include <QFile>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATTERN PARENT_PID\n", argv[0]);
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(std::atoll(argv[2]))) return 3;  // the parent ended before the line above
    const core::FileReplacement::Created made =
        core::FileReplacement::createUnique(QFile::decodeName(argv[1]));
    if (made.path.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(made.error.message));
        return 1;
    }
    QFile data(made.path);
    if (!data.open(QIODevice::WriteOnly) ||
        data.write(testsupport::unfinishedMovieStart() + QByteArray(4096, 'x')) < 0)
        return 1;
    data.close();
    std::printf("%s\n", QFile::encodeName(made.path).constData());
    std::fflush(stdout);
    for (;;) ::pause();
}
