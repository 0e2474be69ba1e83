// Helpers of the shell's tests: the per-case world of the application tests, with the shell's hooks
// recording instead of ending the process, starting the GL engine or checking for updates, a delegate
// installed as the shell services, and small project fixtures (a titled project file, unsaved changes, a
// writer whose commits fail).
#pragma once

#include "tests/support/AppTestSupport.h"

#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/AppDelegate.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <memory>

class ZQWorkChangeSaveWindow;
class QMessageBox;

namespace shelltest {

// Fails every commit, so the file at the path stays as it was: just before the commit it moves the file's
// folder aside and leaves a plain file in its place; `restore` (or the writer's end) moves it back.
class FailingWriter : public ZQProjectFile::Writer {
  public:
    ~FailingWriter() override { restore(); }
    void restore();
    int commits = 0;

  protected:
    void willCommit(const QString& path) override;

  private:
    QString folder_;
};

class ShellFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A delegate installed as the shell services (the recording shell stays until this is called).
    AppDelegate& makeDelegate();
    // Makes a titled project file with the default tracks at `name` in the case's folder; answers its path.
    QString writeProject(const QString& name);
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
