// Helpers of the shell's tests: the per-case world of the application tests, with the shell's hooks
// recording instead of ending the process, starting the GL engine or checking for updates, a delegate
// installed as the shell services, small project fixtures (a titled project file, unsaved changes, a
// writer whose commits fail), and runs of the real program as a child process.
#pragma once

#include "tests/support/AppTestSupport.h"

#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/AppDelegate.h"

#include <QAbstractButton>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

#include <memory>

class ZQWorkChangeSaveWindow;
class QMessageBox;

namespace shelltest {

// Fails every commit, so the file at the path stays as it was: just before the commit it moves the file's
// folder aside and leaves a plain file in its place; `restore` (or the writer's end) moves it back. With
// `onlyIn` set, only the commits of files in that folder fail.
class FailingWriter : public ZQProjectFile::Writer {
  public:
    ~FailingWriter() override { restore(); }
    void restore();
    int commits = 0;
    QString onlyIn;

  protected:
    void willCommit(const QString& path) override;

  private:
    QString folder_;
};

// The program this build tree made.
QString morvellaProgram();

// A running instance that is there but silent: a socket at `path` that is listened on and never accepts,
// its queue full, so that a connection to it waits and never completes.
class SilentListener {
  public:
    explicit SilentListener(const QString& path);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    // Whether the socket listens with its queue full.
    bool isSilent() const { return silent_; }

  private:
    int listener_ = -1;
    QList<int> waiting_;
    bool silent_ = false;
};

// Runs of the real Morvella in folders of their own under `root` (settings, data, runtime, home), or in
// the folders given: the data folder and the runtime folder may be another run's (or this process's).
class Program {
  public:
    explicit Program(const QString& root);
    QProcessEnvironment environment() const;
    // Starts the program with these arguments; `limitFileSize` makes every write to a file fail (a file
    // size limit of 0, its signal ignored, so writes answer EFBIG).
    void start(QProcess& process, const QStringList& arguments, bool limitFileSize = false) const;
    // The socket a run listens on, beside the lock in its data folder, whatever its runtime folder.
    QString socket() const;
    // The file in which the running program names its socket.
    QString addressFile() const;
    // Waits until the first instance listens.
    bool waitForChannel(QProcess& process) const;
    // Reads the program's log (standard error) until `text` has appeared `times` times; false on timeout.
    static bool waitForLog(QProcess& process, QString& log, const QString& text, int times = 1);

    // XDG_DATA_HOME (the user's files, which the single-instance lock guards) and XDG_RUNTIME_DIR.
    QString dataHome;
    QString runtimeDir;
    // Without it the program runs with no XDG_RUNTIME_DIR.
    bool withRuntime = true;
    // The Qt platform of the run ("xcb" on the test display; "offscreen" for a run that only hands over).
    QString platform = QStringLiteral("xcb");
    // Set on top of the rest (a library to preload and its settings).
    QProcessEnvironment added;

  private:
    QString root_;
};

class ShellFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A delegate installed as the shell services (the recording shell stays until this is called).
    AppDelegate& makeDelegate();
    // Makes a titled project file with the default tracks at `name` in the case's folder; answers its path.
    QString writeProject(const QString& name);
    // Makes a project file at `name` whose one clip names a media file that is no longer there; the open
    // project is as it was at the start of the case.
    QString writeProjectWithoutItsClip(const QString& name);
    // Makes the project's saves fail from now on (until `restoreSaves`).
    FailingWriter* failSaves();
    void restoreSaves();
    // The open save prompt, the open recovery prompt, the open error alert; null when none.
    static ZQWorkChangeSaveWindow* savePrompt();
    static QWidget* recoveryPrompt();
    static QMessageBox* errorAlert();
    // A click on a button as a user makes it.
    static void click(QAbstractButton* button);
    // Closes and deletes every top-level window, then runs what is pending.
    void closeAllWindows();
    QString marker() const;
    QString path(const QString& name) const;
    ZQTrackManager& manager() const;

    std::unique_ptr<AppDelegate> delegate;
    QList<int> exits;
    int updateChecks = 0;
    int openGLStarts = 0;
    int openGLStops = 0;
    bool trayAvailable = false;
};

}  // namespace shelltest
