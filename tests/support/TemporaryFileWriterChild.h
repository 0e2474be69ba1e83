// A writer of a temporary file in another process: the helper program vt_temporary_file_writer, started
// with a pattern, makes the file as an export does (core::FileReplacement::createUnique, which marks and
// holds it), writes the start of an unfinished movie and some data into it, tells the case the file's path
// and then waits to be killed. It dies with the case's process too, so a failing case leaves no writer
// behind. `kill` ends it as kill -9 does (its hold ends with it); the object's end does so as well.
#pragma once

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>

namespace testsupport {

class TemporaryFileWriterChild {
  public:
    explicit TemporaryFileWriterChild(const QString& pattern) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(buildDir() + QStringLiteral("/bin/vt_temporary_file_writer"),
                       {pattern, QString::number(QCoreApplication::applicationPid())});
        // The path, once the writer has written its file; a writer that never answers fails the case.
        QByteArray line;
        while (!line.endsWith('\n') && process_.waitForReadyRead(30000)) line += process_.readAll();
        path_ = QFile::decodeName(line.trimmed());
        EXPECT_FALSE(path_.isEmpty()) << "the writer made its file (exit code " << process_.exitCode() << ")";
    }
    ~TemporaryFileWriterChild() { kill(); }
    TemporaryFileWriterChild(const TemporaryFileWriterChild&) = delete;
    TemporaryFileWriterChild& operator=(const TemporaryFileWriterChild&) = delete;

    // The file the writer made and holds.
    const QString& path() const { return path_; }

    // SIGKILL, and the writer reaped: it is gone when this returns.
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(30000);
    }

  private:
    QProcess process_;
    QString path_;
};

}  // namespace testsupport
