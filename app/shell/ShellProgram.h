// ShellProgram — the program's start-up path, shared by main and the tests that drive the whole
// application: the single-instance hand-over, the desktop's services, the delegate, the termination
// signals and the session's save request, the single-instance channel, and the end of launching on the
// main loop. main calls exec itself; a test runs the main loop its own way. One instance per process,
// made after the QApplication; main thread only.
//
//   ShellProgram program(QApplication::arguments());
//   if (program.handOver()) return program.exitCode();
//   program.start(ShellProgram::Services::Desktop);
//   return QApplication::exec();
#pragma once

#include "app/shell/AppDelegate.h"

#include <QString>
#include <QStringList>

#include <memory>

class SingleInstanceChannel;
class TerminationSignals;

class ShellProgram {
  public:
    // Which outside services the start-up puts in place: the desktop's own (the program), or the ones
    // already installed (a test's recording services) kept as they are.
    enum class Services { Desktop, Keep };

    explicit ShellProgram(const QStringList& arguments);
    ~ShellProgram();
    ShellProgram(const ShellProgram&) = delete;
    ShellProgram& operator=(const ShellProgram&) = delete;

    // The first ".ve" path among the arguments, made absolute; empty when there is none.
    static QString firstDocument(const QStringList& arguments);
    const QString& document() const { return document_; }

    // Hands the document (or, without one, the request to show the window) to an instance that already
    // runs, else claims the single instance for this one. True when this launch ends here: a running
    // instance took over, or one runs that does not answer or cannot be reached (logged, and the user told
    // in a message box, see AlreadyRunningNotice); exitCode() is then the code to end with.
    bool handOver();
    int exitCode() const { return exitCode_; }
    // Everything up to the main loop; the end of launching runs as the loop's first step.
    void start(Services services);

    AppDelegate& delegate() { return *delegate_; }
    SingleInstanceChannel* channel() const { return channel_.get(); }

  private:
    QString document_;
    int exitCode_ = 0;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<SingleInstanceChannel> channel_;
};
