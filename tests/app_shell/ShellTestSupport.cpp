/*
 * Supports shell cases in two ways: inside the test process, where SetUp swaps the shell's hooks
 * for counters and makeDelegate puts a delegate on top, and as a child process, which Program
 * starts with folders and variables derived from one root. The in-process side works on shared
 * singletons (track manager, hooks, panels, library stores), so SetUp and TearDown both reset
 * state, and TearDown removes the windows before the delegate and the delegate before the hooks.
 * FailingWriter and SilentListener create real obstacles on disk and in the socket queue instead
 * of faking an error result.
 */
#include "tests/app_shell/ShellTestSupport.h"

#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ZQPanelSlot.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shelltest {

QString morvellaProgram() {
    return testsupport::buildDir() + "/bin/Morvella";
}

SilentListener::SilentListener(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name that fills sun_path exactly is refused too, because the zeroed address must keep a
    // terminating zero. The object then holds no descriptor and isSilent stays false.
    if (name.size() >= qsizetype(sizeof address.sun_path)) return;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0)
        return;
    // Connections that wait in the queue until it takes no more: the next one cannot complete.
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, so a full queue answers EAGAIN at once instead of hanging the constructor.
        // On Linux a backlog of 0 still queues one connection, so the second attempt is normally
        // the one refused.
        const int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (waiting < 0) return;
        // Stored before the connect, so the destructor closes it whether or not the connection
        // succeeds.
        waiting_ << waiting;
        if (::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Only EAGAIN means a full queue. Another error, or eight connections that all
            // succeed, leaves the listener reported as not silent.
            silent_ = errno == EAGAIN;
            return;
        }
    }
}

SilentListener::~SilentListener() {
    for (int waiting : std::as_const(waiting_)) ::close(waiting);
    if (listener_ >= 0) ::close(listener_);
}

// The two public paths are built from the parameter, not from root_, which is declared last and so
// is not yet initialised when they are. The runtime folder is narrowed to its owner, as the XDG
// base directory rules ask.
Program::Program(const QString& root) : dataHome(root + "/data"), runtimeDir(root + "/runtime"), root_(root) {
    for (const char* folder : {"config", "data", "runtime", "home", "cache"})
        QDir().mkpath(root_ + "/" + folder);
    ::chmod(QFile::encodeName(runtimeDir).constData(), S_IRWXU);
    QDir().mkpath(root_ + "/config/Morvella");
}

// Built afresh at each start, so changes to the public fields count for the next run.
QProcessEnvironment Program::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root_ + "/config");
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("XDG_CACHE_HOME", root_ + "/cache");
    if (withRuntime)
        env.insert("XDG_RUNTIME_DIR", runtimeDir);
    else
        env.remove("XDG_RUNTIME_DIR");
    env.insert("HOME", root_ + "/home");
    env.insert("QT_QPA_PLATFORM", platform);
    // Inserted last, so a variable in `added` replaces one of the same name set above.
    env.insert(added);
    return env;
}

void Program::start(QProcess& process, const QStringList& arguments, bool limitFileSize) const {
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (limitFileSize) {
        // The shell takes the first word after the script as $0, so the program's path lands there
        // and its arguments in $@. An ignored signal stays ignored across exec, and exec keeps the
        // process id, so the QProcess goes on controlling the program itself.
        QStringList shell{"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", morvellaProgram()};
        process.start("/bin/sh", shell + arguments);
    } else {
        process.start(morvellaProgram(), arguments);
    }
    ASSERT_TRUE(process.waitForStarted(10000));
}

QString Program::socket() const {
    return dataHome + QStringLiteral("/Morvella/instance/morvella.socket");
}

QString Program::addressFile() const {
    return dataHome + QStringLiteral("/Morvella/instance.address");
}

bool Program::waitForChannel(QProcess& process) const {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (QFileInfo(socket()).exists()) return true;
        if (process.state() != QProcess::Running) return false;
        QThread::msleep(50);
    }
    return false;
}

// `log` gathers text over several calls and the count covers all of it: to wait for a second
// appearance, pass the same log with times 2. Output is read before the state is checked, so the
// last lines of a run that has just ended still count.
bool Program::waitForLog(QProcess& process, QString& log, const QString& text, int times) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        process.waitForReadyRead(100);
        log += QString::fromUtf8(process.readAllStandardError());
        if (log.count(text) >= times) return true;
        if (process.state() != QProcess::Running) return false;
    }
    return false;
}

void FailingWriter::willCommit(const QString& path) {
    ++commits;
    // Compares the file's direct folder: with onlyIn "/t/a", a commit of "/t/a/x.ve" fails and one
    // of "/t/a/b/x.ve" goes through. Both are counted in `commits`.
    if (!onlyIn.isEmpty() && QFileInfo(path).absolutePath() != QFileInfo(onlyIn).absoluteFilePath()) return;
    // Undoes the block of an earlier commit first; otherwise the rename below would move the
    // blocking file instead of the real folder.
    restore();
    folder_ = QFileInfo(path).absolutePath();
    EXPECT_TRUE(QDir().rename(folder_, folder_ + QStringLiteral(".away")));
    QFile blocker(folder_);
    EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
}

// Does nothing when no folder is moved aside, so it can be called repeatedly. The blocking file
// has to go first, since the folder takes its name back.
void FailingWriter::restore() {
    if (folder_.isEmpty()) return;
    QFile::remove(folder_);
    QDir().rename(folder_ + QStringLiteral(".away"), folder_);
    folder_.clear();
}

// The library's store and template catalogue live in the case's folders (the catalogue writes the
// templates' drag placeholders there when it loads): each case opens its own.
namespace {
void resetLibrarySingletons() {
    ZQPlistHelper::resetForTesting();
    ZQDatabaseUtil::resetForTesting();
}
}  // namespace

void ShellFixture::SetUp() {
    apptest::AppFixture::SetUp();
    resetLibrarySingletons();
    ShellPanels::reset();
    // The engine's player stays out of the fast cases: the preview's place keeps its slot.
    ShellPanels::current().preview = [] { return new ZQPanelSlot(QStringLiteral("preView"), Qt::black); };
    // These lambdas hold `this`, so they must not outlive the case; TearDown resets the hooks.
    // They read the fixture's fields when called, so a case may change trayAvailable midway.
    ShellHooks& hooks = ShellHooks::current();
    hooks.exit = [this](int code) { exits << code; };
    // The end at once would end the test's process as though every case had passed.
    hooks.exitAtOnce = [](int code) { ADD_FAILURE() << "the program would end at once, code " << code; };
    hooks.checkSilent = [this] { ++updateChecks; };
    hooks.startOpenGL = [this] { ++openGLStarts; };
    hooks.stopOpenGL = [this] { ++openGLStops; };
    hooks.trayAvailable = [this] { return trayAvailable; };
}

// The delegate is destroyed while the recording hooks are still in place, so a hook called on its
// way out reaches the counters and not the real shell.
void ShellFixture::TearDown() {
    closeAllWindows();
    delegate.reset();
    ShellHooks::reset();
    ShellPanels::reset();
    resetLibrarySingletons();
    apptest::AppFixture::TearDown();
}

// A second call constructs the new delegate before the old one is destroyed. A case that needs the
// old one gone first resets `delegate` itself.
AppDelegate& ShellFixture::makeDelegate() {
    delegate = std::make_unique<AppDelegate>();
    delegate->installServices();
    return *delegate;
}

QString ShellFixture::path(const QString& name) const {
    return QDir(root()).filePath(name);
}

ZQTrackManager& ShellFixture::manager() const {
    return ZQTrackManager::trackManager();
}

QString ShellFixture::writeProject(const QString& name) {
    const QString file = path(name);
    auto& project = manager();
    const QString previous = project.currentFileName();
    const bool changed = project.projectChange();
    // Tracks already open are what gets written. Only an empty manager is filled by reloadData,
    // and it is emptied again after the save.
    const bool hadTracks = !project.tracklists().isEmpty();
    if (!hadTracks) project.reloadData();
    EXPECT_TRUE(project.saveCurrentVallueWithFilePath(file).isNull());
    // Back to the state before: the file is a fixture, not the open project.
    project.setCurrentFileName(previous);
    project.setProjectChange(changed);
    if (!hadTracks) project.tracklists().clear();
    project.clearFilePath();
    return file;
}

// The clip has to exist while the item is made and saved, so it is a copy that is deleted at the
// end: "Trip.ve" uses "Trip-gone.mp4".
QString ShellFixture::writeProjectWithoutItsClip(const QString& name) {
    const QString gone = path(QFileInfo(name).completeBaseName() + QStringLiteral("-gone.mp4"));
    EXPECT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), gone));
    auto item = ZQAVVideoItem::create(QUrl::fromLocalFile(gone), media::Time::makeWithSeconds(0, 600));
    auto track = ZQTrackModel::create(ZQTrackTypeVideo, 0);
    track->setTrackItems({item});
    ZQAVBuilder::sharedInstance().addAssetWithUpdate(item, false);
    manager().tracklists() = {track};
    const QString file = path(name);
    EXPECT_TRUE(manager().saveCurrentVallueWithFilePath(file).isNull());
    // The singletons are reset, not put back value by value as in writeProject, so call this
    // before the case builds up state in them.
    apptest::resetAppSingletons();
    drain();
    EXPECT_TRUE(QFile::remove(gone));
    return file;
}

// The manager owns the writer; the returned pointer is good only until restoreSaves or another
// writer replaces it.
FailingWriter* ShellFixture::failSaves() {
    auto writer = std::make_unique<FailingWriter>();
    FailingWriter* failing = writer.get();
    manager().setFileWriterForTesting(std::move(writer));
    return failing;
}

void ShellFixture::restoreSaves() {
    manager().setFileWriterForTesting(nullptr);  // the writer's end moves the folder back
}

ZQWorkChangeSaveWindow* ShellFixture::savePrompt() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* prompt = qobject_cast<ZQWorkChangeSaveWindow*>(window); prompt && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

QWidget* ShellFixture::recoveryPrompt() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZQFileRecoveryWindow*>(window) && window->isVisible()) return window;
    }
    return nullptr;
}

// Searches all widgets, not just the top-level ones, and uses the object name to tell the error
// alert from other message boxes.
QMessageBox* ShellFixture::errorAlert() {
    for (QWidget* window : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<QMessageBox*>(window);
            alert && alert->objectName() == ShellProject::kErrorAlertName && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// A failed assertion leaves only this helper, and the case carries on. Clicking a disabled button
// does nothing, so that shows up as a missing effect.
void ShellFixture::click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not shown";
    button->click();
}

// Hiding sends no close event, so no window can ask about unsaved changes or refuse. Deletion is
// deferred because deleting one window may delete another in this list, and the deferred deletions
// are then sent explicitly, since processing events outside an event loop can leave them waiting.
void ShellFixture::closeAllWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
        window->deleteLater();
    }
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString ShellFixture::marker() const {
    return ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(
        AppSettings::kKeyDefoultSaveFilePath, QString());
}

}  // namespace shelltest
