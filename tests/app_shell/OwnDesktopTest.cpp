// The real Morvella on an X server of its own (Xvfb), bare or with the openbox window manager on it, typed
// on with the X keyboard and clicked with the X pointer (XTEST): the Save As chooser that Save on the save
// prompt opens, and the notice naming the media files that a project opened from the start window or with
// Ctrl+O misses, each come up in front with the keyboard. A name typed in the chooser replaces the
// proposed one; Escape or Enter answers the notice and the keyboard goes back to the main window. The
// file chooser that the start window opens, closed with Escape or its Cancel button, leaves the keyboard
// with the start window. While that chooser is up the start window takes no input: a click on its
// "Open project…" opens no second chooser and the keyboard stays with the chooser, and a second launch
// brings the chooser to the front with the keyboard, as it does the main window's; a second launch handing
// over a project closes the chooser with the start window. A project's path typed into the main window's
// chooser (Ctrl+O) and chosen with Return while the name field's completions are listed leaves the keyboard
// with the main window, so the next Ctrl+O reaches it. A click on the main window beside its Open chooser,
// its "Import files…" chooser or the import's result sheet leaves the keyboard with that window, so Escape
// closes it and Ctrl+O then reaches the main window. An "Import files…" chooser opened from the File menu
// as the recovery offer of an earlier run's work falls due keeps the keyboard and stays in front while the
// offer waits, and the offer comes in front with the keyboard once the chooser has gone.
//
// Each case starts its own server (never a window manager on the display the other suites share), the
// window manager, and the program, so a case takes a few seconds.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "frameworks/ZQCommonUtils/CommLog.h"
#include "platform/core/Folders.h"
#include "ZQToolsKit/Tools/ShownName.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// A namespace of its own: the suite's sources are compiled together.
namespace owndesktop {

using shelltest::ShellFixture;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// How long a program may take to start, or Morvella to do its work, on a busy machine: the X server to
// name its display, the window manager to manage it, and Morvella to show its first window, to make its
// main window from the start window, to open a project or to import. Morvella writes and syncs files as
// it does so (well over a hundred before the main window shows), which a disk busy with other writes
// holds up for tens of seconds (measured: up to 40 s).
constexpr int kLaunchMs = 60000;

// An X server of this case's own, with openbox on it when asked; both end with it.
class OwnDisplay {
  public:
    ~OwnDisplay() {
        if (connection_) xcb_disconnect(connection_);
        for (QProcess* process : {&windowManager_, &server_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(5000)) process->kill();
            process->waitForFinished(5000);
        }
    }

    // Starts the server on a display number it picks itself, then the window manager.
    void start(bool withWindowManager) {
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        ASSERT_TRUE(server_.waitForStarted(5000)) << "Xvfb is installed";
        ASSERT_TRUE(testsupport::waitUntil([this] { return server_.canReadLine(); }, kLaunchMs))
            << "Xvfb names its display";
        name_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
        connection_ = xcb_connect(name_.toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection_)) << "the display " << name_.toStdString();
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        if (!withWindowManager) return;
        windowManager_.setProcessEnvironment(environment());
        windowManager_.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(windowManager_.waitForStarted(5000)) << "openbox is installed";
        ASSERT_TRUE(testsupport::waitUntil([this] { return !property("_NET_SUPPORTING_WM_CHECK").isEmpty(); },
                                           kLaunchMs))
            << "openbox manages the display";
    }

    // The system's environment with this display in it.
    QProcessEnvironment environment(
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
        env.insert(QStringLiteral("DISPLAY"), name_);
        return env;
    }

    // xdotool on this display; its output.
    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(10000)) return QString();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    void key(const QString& keys) const { xdotool({QStringLiteral("key"), keys}); }
    void type(const QString& text) const {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    void clickAt(QPoint at) const {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }

    // The window with the keyboard (the client's own window under a window manager) and its title.
    xcb_window_t focus() const {
        const Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return reply ? reply->focus : XCB_NONE;
    }
    QString titleOf(xcb_window_t window) const {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
            nullptr));
        if (!reply) return QString();
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }
    // Whether the window titled `title` comes to have the keyboard within a few seconds.
    bool keyboardComesTo(const QString& title) const {
        return testsupport::waitUntil([&] { return titleOf(focus()) == title; }, 10000);
    }
    QString focusTitle() const { return titleOf(focus()); }
    // How many shown top-level windows are titled `title`.
    int countTitled(const QString& title) const {
        int count = 0;
        for (xcb_window_t window : stacking()) count += titleOf(window) == title && viewable(window);
        return count;
    }
    // Starts hearing of the keyboard leaving and coming to `window`.
    void watchKeyboardOf(xcb_window_t window) {
        const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    // Whether the keyboard leaves the watched `window` and then comes back to it within a few seconds (the
    // passing moves of a grab, and the pointer's, aside).
    bool keyboardLeavesAndComesBackTo(xcb_window_t window) {
        bool left = false;
        bool back = false;
        return testsupport::waitUntil(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                    const uint8_t type = event->response_type & 0x7f;
                    const auto* change = reinterpret_cast<const xcb_focus_in_event_t*>(event);
                    if ((type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) && change->event == window &&
                        change->mode == XCB_NOTIFY_MODE_NORMAL &&
                        change->detail != XCB_NOTIFY_DETAIL_POINTER) {
                        back = back || (left && type == XCB_FOCUS_IN);
                        left = left || type == XCB_FOCUS_OUT;
                    }
                    std::free(event);
                }
                return back && focus() == window;
            },
            10000);
    }
    // Whether the keyboard leaves the watched `window` within `timeoutMs` (the passing moves of a grab, and
    // the pointer's, aside).
    bool keyboardLeaves(xcb_window_t window, int timeoutMs) {
        bool left = false;
        testsupport::waitUntil(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                    const auto* change = reinterpret_cast<const xcb_focus_out_event_t*>(event);
                    left = left || ((event->response_type & 0x7f) == XCB_FOCUS_OUT &&
                                    change->event == window && change->mode == XCB_NOTIFY_MODE_NORMAL &&
                                    change->detail != XCB_NOTIFY_DETAIL_POINTER);
                    std::free(event);
                }
                return left;
            },
            timeoutMs);
        return left;
    }
    // Where a top-level window's own area is on the screen (within the frame a window manager adds).
    QRect geometryOf(xcb_window_t window) const {
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        if (!geometry || !origin) return {};
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    // Whether a shown top-level window is titled `title`.
    bool showsTitled(const QString& title) const {
        for (xcb_window_t window : stacking()) {
            if (titleOf(window) == title && viewable(window)) return true;
        }
        return false;
    }

    // Whether a pop-up (a menu: a window the window manager does not manage) is shown over `at`.
    bool popupShownAt(QPoint at) const {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
            if (attributes && attributes->override_redirect &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometryOf(children[i]).contains(at))
                return true;
        }
        return false;
    }
    // The top-level window titled `title` that is shown, or none.
    xcb_window_t shownTitled(const QString& title) const {
        for (xcb_window_t window : stacking()) {
            if (titleOf(window) == title && viewable(window)) return window;
        }
        return XCB_NONE;
    }

    // The top-level windows from the bottom up: the window manager's list of its clients when one runs,
    // else the root's children.
    QList<xcb_window_t> stacking() const {
        QList<xcb_window_t> windows;
        for (uint32_t window : property("_NET_CLIENT_LIST_STACKING")) windows << window;
        if (!windows.isEmpty()) return windows;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!tree) return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) windows << children[i];
        return windows;
    }
    // Whether `upper` is stacked above every shown top-level window titled `title`, of which there is one.
    bool stackedAboveTitled(xcb_window_t upper, const QString& title) const {
        const QList<xcb_window_t> order = stacking();
        int titled = 0;
        for (int i = 0; i < order.size(); ++i) {
            if (titleOf(order[i]) != title || !viewable(order[i])) continue;
            ++titled;
            if (order.indexOf(upper) <= i) return false;
        }
        return titled == 1;
    }

  private:
    xcb_atom_t atom(const char* name) const {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // A list of windows (or cardinals) set on the root window; empty when it is not set.
    QList<uint32_t> property(const char* name) const {
        QList<uint32_t> values;
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, atom(name), XCB_ATOM_ANY, 0, 4096),
            nullptr));
        if (!reply || reply->format != 32) return values;
        const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) values << words[i];
        return values;
    }
    bool viewable(xcb_window_t window) const {
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    QProcess server_;
    QProcess windowManager_;
    QString name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
};

enum class Desktop { bare, openbox };
enum class Path {
    saveAsFromPrompt,       // Ctrl+Q on an untitled project, Enter on the prompt, a name typed, Enter
    noticeFromStartWindow,  // "Open project…" on the start window, the project's path typed, Enter
    noticeFromCtrlO,        // Ctrl+O in the main window, the project's path typed, Enter
    chooserEscape,          // "Open project…" on the start window, Escape in the chooser
    chooserCancel,          // "Open project…" on the start window, a click on the chooser's Cancel
    chooserClickBehind,     // "Open project…", the chooser moved aside, "Open project…" clicked again
    chooserSecondLaunch,    // "Open project…", the program launched again, then a project's path typed
    chooserHandedProject,   // "Open project…", the program launched again with a project
    ctrlOSecondLaunch,      // Ctrl+O in the main window, the program launched again, a project's path typed
    ctrlOTyped,             // Ctrl+O in the main window, a project's path typed, Return, then Ctrl+O again
    clickBesideOpen,        // Ctrl+O, a click on the main window beside the chooser, Escape, Ctrl+O
    clickBesideImport,      // File, Import, "Import files…", a click beside the chooser, Escape, Ctrl+O
    clickBesideImportSheet,  // "Import files…", an empty file chosen, a click beside the result sheet, Escape
    importOverTheOffer,      // 16:9 with work to recover, "Import files…", the offer due while it is up
};

struct DesktopCase {
    const char* name;
    Desktop desktop;
    Path path;
};

// The start window, 800 x 500 points, centred on the screen: its "Open project…" button, and its 16:9.
const QPoint kOpenProjectButton(640, 262 + 428);
const QPoint kRatio169Button(240 + 180, 262 + 295);
// In the main window's own area: its File menu, and a spot of its media library's empty list (left of
// the dialogs, which come centred over the window).
const QPoint kFileMenu(20, 44);
const QPoint kMediaArea(170, 290);

void PrintTo(const DesktopCase& c, std::ostream* out) {
    *out << c.name;
}

const DesktopCase kCases[] = {
    {"BareSaveAsFromThePrompt", Desktop::bare, Path::saveAsFromPrompt},
    {"BareNoticeFromTheStartWindow", Desktop::bare, Path::noticeFromStartWindow},
    {"BareNoticeFromCtrlO", Desktop::bare, Path::noticeFromCtrlO},
    {"OpenboxSaveAsFromThePrompt", Desktop::openbox, Path::saveAsFromPrompt},
    {"OpenboxNoticeFromTheStartWindow", Desktop::openbox, Path::noticeFromStartWindow},
    {"OpenboxNoticeFromCtrlO", Desktop::openbox, Path::noticeFromCtrlO},
    {"BareStartWindowChooserEscape", Desktop::bare, Path::chooserEscape},
    {"BareStartWindowChooserCancel", Desktop::bare, Path::chooserCancel},
    {"OpenboxStartWindowChooserEscape", Desktop::openbox, Path::chooserEscape},
    {"OpenboxStartWindowChooserCancel", Desktop::openbox, Path::chooserCancel},
    {"BareStartWindowUnderItsChooserTakesNoClick", Desktop::bare, Path::chooserClickBehind},
    {"BareSecondLaunchBringsTheChooserToTheFront", Desktop::bare, Path::chooserSecondLaunch},
    {"BareProjectHandedOverClosesTheChooser", Desktop::bare, Path::chooserHandedProject},
    {"OpenboxStartWindowUnderItsChooserTakesNoClick", Desktop::openbox, Path::chooserClickBehind},
    {"OpenboxSecondLaunchBringsTheChooserToTheFront", Desktop::openbox, Path::chooserSecondLaunch},
    {"OpenboxProjectHandedOverClosesTheChooser", Desktop::openbox, Path::chooserHandedProject},
    {"BareSecondLaunchBringsTheMainWindowsChooserToTheFront", Desktop::bare, Path::ctrlOSecondLaunch},
    {"OpenboxSecondLaunchBringsTheMainWindowsChooserToTheFront", Desktop::openbox, Path::ctrlOSecondLaunch},
    {"BareTypedProjectFromCtrlO", Desktop::bare, Path::ctrlOTyped},
    {"OpenboxTypedProjectFromCtrlO", Desktop::openbox, Path::ctrlOTyped},
    {"BareClickBesideTheOpenChooser", Desktop::bare, Path::clickBesideOpen},
    {"BareClickBesideTheImportChooser", Desktop::bare, Path::clickBesideImport},
    {"BareClickBesideTheImportResultSheet", Desktop::bare, Path::clickBesideImportSheet},
    {"OpenboxClickBesideTheOpenChooser", Desktop::openbox, Path::clickBesideOpen},
    {"OpenboxClickBesideTheImportChooser", Desktop::openbox, Path::clickBesideImport},
    {"OpenboxClickBesideTheImportResultSheet", Desktop::openbox, Path::clickBesideImportSheet},
    {"BareImportChooserOpenedAsTheRecoveryOfferComes", Desktop::bare, Path::importOverTheOffer},
};

// Where the centre of the Cancel button is in the platform's file chooser of `size`: the same chooser laid
// out here, off the screen, as the program lays out its own.
QPoint cancelButtonCentre(QSize size) {
    QFileDialog chooser;
    chooser.setAttribute(Qt::WA_DontShowOnScreen);
    chooser.resize(size);
    chooser.show();
    for (QAbstractButton* button : chooser.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().contains(QStringLiteral("Cancel")))
            return button->mapTo(&chooser, button->rect().center());
    }
    ADD_FAILURE() << "the file chooser has a Cancel button";
    return {};
}

class OwnDesktopTest : public ShellFixture, public testing::WithParamInterface<DesktopCase> {
  protected:
    void TearDown() override {
        // The program before its display: it would complain of a broken connection.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        display.reset();
        ShellFixture::TearDown();
    }
    // Starts the real program on the display, in English, showing the main window at once (`startWindow`
    // false) or the start window; its log goes to the test's unless `readLog` (for waitForLog).
    // `settings` adds lines to the program's settings. With `offerRelease` the program holds its recovery
    // offer back until that file exists.
    void launch(bool startWindow, bool readLog = false, const QByteArray& extraSettings = {},
                const QString& offerRelease = {}) {
        shelltest::Program run(path(QStringLiteral("run")));
        dataHome = run.dataHome;
        QFile settings(path(QStringLiteral("run/config/Morvella/Morvella.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nuserdefaultAppLanguage=en\n");
        settings.write(extraSettings);
        if (!startWindow) settings.write("KFrameRatio=0\n");
        settings.close();
        environment = display->environment(run.environment());
        if (!offerRelease.isEmpty())
            environment.insert(QStringLiteral("MORVELLA_HOLD_RECOVERY_OFFER"), offerRelease);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(readLog ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        program.start(shelltest::morvellaProgram(), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }
    // Launches the program again on the display, as the user would, with these arguments: it hands them
    // to the one running and ends.
    void launchAgain(const QStringList& arguments) {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.start(shelltest::morvellaProgram(), arguments);
        ASSERT_TRUE(later.waitForFinished(30000));
        ASSERT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
    }

    // Whether the window titled `title` comes and then has the keyboard: a window that comes after the
    // program's work (its first window, the main window that the start window makes way for, a project's
    // notice or title, an import's result). The work is waited for on its own (kLaunchMs); once the
    // window is shown, the keyboard comes to it within the usual few seconds.
    ::testing::AssertionResult comesWithTheKeyboard(const QString& title) {
        const bool shown = testsupport::waitUntil(
            [&] { return display->showsTitled(title) || program.state() != QProcess::Running; }, kLaunchMs);
        if (!shown || program.state() != QProcess::Running)
            return ::testing::AssertionFailure()
                   << "the program is " << (program.state() == QProcess::Running ? "running" : "not running")
                   << " and shows no window titled " << title.toStdString() << "; the keyboard is with "
                   << display->focusTitle().toStdString();
        if (!display->keyboardComesTo(title))
            return ::testing::AssertionFailure()
                   << "the window titled " << title.toStdString() << " is shown, the keyboard is with "
                   << display->focusTitle().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Opens the main window's File menu with a click; once it is shown, `keys` move in it.
    void openFileMenu(xcb_window_t main) {
        const QPoint file = display->geometryOf(main).topLeft() + kFileMenu;
        display->clickAt(file);
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return display->popupShownAt(file + QPoint(8, 40)); }, 10000))
            << "the File menu opened";
    }
    // File, Import, "Import files…", with the keyboard once the File menu is open.
    void chooseImportFiles() {
        // New, Open, Recent, Save, Save as, Import; the first item of its submenu.
        for (int i = 0; i < 6; ++i) display->key(QStringLiteral("Down"));
        display->key(QStringLiteral("Right"));
        display->key(QStringLiteral("Return"));
    }

    // Whether the program has run the step that shows its first window again at the end of launching:
    // that step asks for the silent update check, which the program's log file tells.
    bool launchFollowUpRan() const {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("silent update check");
    }
    // The program's log file.
    QString logFile() const {
        const QString log = QDir(core::Folders::applicationSupport()).relativeFilePath(CommLog::LogFile());
        return QDir(dataHome).filePath(log);
    }

    std::unique_ptr<OwnDisplay> display = std::make_unique<OwnDisplay>();
    QProcess program;
    QProcessEnvironment environment;
    QString dataHome;
};

TEST_P(OwnDesktopTest, TheWindowThatComesHasTheKeyboardAndIsInFront) {
    const DesktopCase& c = GetParam();
    const QString project = writeProjectWithoutItsClip(QStringLiteral("missing.ve"));
    OwnDisplay& display = *this->display;
    ASSERT_NO_FATAL_FAILURE(display.start(c.desktop == Desktop::openbox));
    const bool clickBeside = c.path == Path::clickBesideOpen || c.path == Path::clickBesideImport ||
                             c.path == Path::clickBesideImportSheet;
    const bool startWindow = c.path != Path::saveAsFromPrompt && c.path != Path::noticeFromCtrlO &&
                             c.path != Path::ctrlOSecondLaunch && c.path != Path::ctrlOTyped && !clickBeside;
    const bool secondLaunch = c.path == Path::chooserSecondLaunch || c.path == Path::ctrlOSecondLaunch;
    QByteArray settings;
    QString offerRelease;
    if (c.path == Path::importOverTheOffer) {
        // An auto-save left by an earlier run: the project with its default tracks.
        settings = "KDefoultSaveFilePath=" + writeProject(QStringLiteral("tempFile.ve")).toUtf8() + "\n";
        offerRelease = path(QStringLiteral("release-offer"));
    }
    const bool readLog = secondLaunch || c.path == Path::importOverTheOffer;
    ASSERT_NO_FATAL_FAILURE(launch(startWindow, readLog, settings, offerRelease));

    if (clickBeside) {
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Untitled")));
        const xcb_window_t main = display.focus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return launchFollowUpRan(); }, 10000));
        QString title = QStringLiteral("Open");
        if (c.path == Path::clickBesideOpen) {
            display.key(QStringLiteral("ctrl+o"));
        } else {
            ASSERT_NO_FATAL_FAILURE(openFileMenu(main));
            chooseImportFiles();
        }
        ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Open"))) << display.focusTitle().toStdString();
        if (c.path == Path::clickBesideImportSheet) {
            // An empty file: the sheet stays, listing it as not imported, until the user has read it.
            const QString empty = path(QStringLiteral("empty.mp4"));
            QFile file(empty);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            display.type(empty);
            display.key(QStringLiteral("Return"));
            title = QStringLiteral("Morvella");  // the sheet's
            ASSERT_TRUE(comesWithTheKeyboard(title));
            ASSERT_FALSE(display.showsTitled(QStringLiteral("Open"))) << "the chooser closed";
        }
        const xcb_window_t modal = display.focus();
        const QPoint beside = display.geometryOf(main).topLeft() + kMediaArea;
        ASSERT_FALSE(display.geometryOf(modal).adjusted(-8, -32, 8, 8).contains(beside));
        // The click gives the main window the keyboard (Qt itself does on a bare server, openbox mostly does
        // too): it passes it straight back to the window that keeps it from taking input. The keys typed then
        // reach that window: Escape closes it. Escape waits for the keyboard to have left with the click (a
        // key typed before would still reach the window), and for it to be back; pressed again while the
        // window is up, as the keyboard may still move between the two once more.
        display.watchKeyboardOf(modal);
        display.clickAt(beside);
        display.keyboardLeaves(modal, 3000);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                if (!display.showsTitled(title)) return true;
                if (display.focus() == modal) display.key(QStringLiteral("Escape"));
                return false;
            },
            10000))
            << "Escape closed the " << title.toStdString() << " window; the keyboard is with "
            << display.focusTitle().toStdString();
        EXPECT_TRUE(display.keyboardComesTo(QStringLiteral("Untitled")))
            << display.focusTitle().toStdString();
        display.key(QStringLiteral("ctrl+o"));
        EXPECT_TRUE(display.keyboardComesTo(QStringLiteral("Open")))
            << "Ctrl+O reached the main window, and its chooser has the keyboard, not "
            << display.focusTitle().toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        return;
    }

    if (c.path == Path::importOverTheOffer) {
        // "Import files…" is chosen from the File menu, and the offer falls due while its chooser is up:
        // the program holds the offer back until then, however long the way there takes on a busy
        // machine. The offer waits for the chooser, which keeps the keyboard and stays in front.
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Morvella")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return launchFollowUpRan(); }, 10000));
        display.clickAt(kRatio169Button);
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Untitled")));
        ASSERT_NO_FATAL_FAILURE(openFileMenu(display.focus()));
        chooseImportFiles();
        ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Open"))) << display.focusTitle().toStdString();
        const xcb_window_t chooser = display.focus();
        QFile release(offerRelease);
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        release.close();
        QString log;
        ASSERT_TRUE(shelltest::Program::waitForLog(
            program, log, QStringLiteral("the recovery offer waits for a modal window")))
            << "the offer fell due and waits for the chooser: " << log.toStdString();
        EXPECT_FALSE(display.showsTitled(QStringLiteral("Project recovery"))) << "the offer waits";
        EXPECT_EQ(display.focus(), chooser)
            << "the chooser keeps the keyboard, not " << display.focusTitle().toStdString();
        EXPECT_TRUE(display.stackedAboveTitled(chooser, QStringLiteral("Untitled")));
        display.key(QStringLiteral("Escape"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !display.showsTitled(QStringLiteral("Open")); }))
            << "Escape closed the chooser";
        EXPECT_TRUE(display.keyboardComesTo(QStringLiteral("Project recovery")))
            << "then the offer has the keyboard, not " << display.focusTitle().toStdString();
        EXPECT_TRUE(display.stackedAboveTitled(display.shownTitled(QStringLiteral("Project recovery")),
                                               QStringLiteral("Untitled")))
            << "the offer is in front of the main window";
        // Escape declines it: the main window has the keyboard.
        display.key(QStringLiteral("Escape"));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return !display.showsTitled(QStringLiteral("Project recovery"));
        })) << "Escape answered the offer";
        EXPECT_TRUE(display.keyboardComesTo(QStringLiteral("Untitled")))
            << display.focusTitle().toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        return;
    }

    if (c.path == Path::saveAsFromPrompt) {
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Untitled")));
        display.key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return display.focusTitle() != QStringLiteral("Untitled");
        })) << "the save prompt has the keyboard";
        display.key(QStringLiteral("Return"));
        ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Save As"))) << display.focusTitle().toStdString();
        // Typed over the proposed name, which is selected: the file has the typed name alone.
        const QString typed = path(QStringLiteral("Typed"));
        display.type(typed);
        display.key(QStringLiteral("Return"));
        EXPECT_TRUE(program.waitForFinished(15000)) << "saved, the program quits";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(typed + ".ve")) << "the project was saved under the typed name";
        return;
    }

    if (c.path == Path::ctrlOTyped) {
        // A project that opens without a word: no notice comes to take the keyboard.
        const QString chosen = writeProject(QStringLiteral("Chosen.ve"));
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Untitled")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return launchFollowUpRan(); }, 10000));
        display.key(QStringLiteral("ctrl+o"));
        ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Open"))) << display.focusTitle().toStdString();
        // Typed at a person's pace, the path has the name field list its completions; Return chooses the
        // file while the list is up.
        display.type(chosen);
        display.key(QStringLiteral("Return"));
        EXPECT_TRUE(comesWithTheKeyboard(kit::ShownName::isolated(QStringLiteral("Chosen"))))
            << "the main window shows the project with the keyboard";
        display.key(QStringLiteral("ctrl+o"));
        EXPECT_TRUE(display.keyboardComesTo(QStringLiteral("Open")))
            << "Ctrl+O reached the main window and its chooser has the keyboard, not the window titled \""
            << display.focusTitle().toStdString() << "\"; a chooser is "
            << (display.showsTitled(QStringLiteral("Open")) ? "" : "not ") << "shown";
        EXPECT_EQ(program.state(), QProcess::Running);
        return;
    }

    if (c.path == Path::chooserEscape || c.path == Path::chooserCancel) {
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Morvella")));
        // The launch's follow-up step gives the start window the keyboard too: it comes before the click,
        // so that the keyboard the start window has at the end is the one the chooser gave back.
        ASSERT_TRUE(testsupport::waitUntil([&] { return launchFollowUpRan(); }, 10000));
        display.clickAt(kOpenProjectButton);
        ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Open"))) << display.focusTitle().toStdString();
        if (c.path == Path::chooserEscape) {
            display.key(QStringLiteral("Escape"));
        } else {
            const QRect chooser = display.geometryOf(display.focus());
            display.clickAt(chooser.topLeft() + cancelButtonCentre(chooser.size()));
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return !display.showsTitled(QStringLiteral("Open")); }))
            << "the chooser closed";
        EXPECT_TRUE(display.keyboardComesTo(QStringLiteral("Morvella")))
            << "the start window has the keyboard again, not " << display.focusTitle().toStdString();
        EXPECT_EQ(program.state(), QProcess::Running);
        return;
    }

    if (c.path == Path::chooserClickBehind || c.path == Path::chooserHandedProject || secondLaunch) {
        // The window the chooser is modal to.
        const QString below = QString::fromLatin1(startWindow ? "Morvella" : "Untitled");
        ASSERT_TRUE(comesWithTheKeyboard(below));
        ASSERT_TRUE(testsupport::waitUntil([&] { return launchFollowUpRan(); }, 10000));
        if (startWindow)
            display.clickAt(kOpenProjectButton);
        else
            display.key(QStringLiteral("ctrl+o"));
        ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Open"))) << display.focusTitle().toStdString();
        const xcb_window_t chooser = display.focus();
        if (c.path == Path::chooserClickBehind) {
            // Moved aside, it leaves the button it came from bare.
            display.xdotool({QStringLiteral("windowmove"), QString::number(chooser), QStringLiteral("0"),
                             QStringLiteral("0")});
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return !display.geometryOf(chooser).adjusted(-8, -32, 8, 8).contains(kOpenProjectButton);
            })) << "the chooser moved aside";
            // The click gives the start window the keyboard (Qt itself does on a bare server, openbox does
            // too): it passes it straight back to the chooser, and opens nothing.
            display.watchKeyboardOf(chooser);
            display.clickAt(kOpenProjectButton);
            EXPECT_TRUE(display.keyboardLeavesAndComesBackTo(chooser))
                << "the chooser has the keyboard again, not " << display.focusTitle().toStdString();
            EXPECT_EQ(display.countTitled(QStringLiteral("Open")), 1) << "no second chooser";
            EXPECT_TRUE(display.stackedAboveTitled(chooser, QStringLiteral("Morvella")))
                << "the chooser is above the start window";
            EXPECT_FALSE(display.showsTitled(QStringLiteral("Untitled"))) << "no new project was made";
        } else if (secondLaunch) {
            // Each later launch asks the running program for its window. The second one's request is read
            // once the program has dealt with the first and sent the X server what it did.
            QString log;
            for (int launches = 1; launches <= 2; ++launches) {
                ASSERT_NO_FATAL_FAILURE(launchAgain({}));
                ASSERT_TRUE(shelltest::Program::waitForLog(
                    program, log, QStringLiteral("a later launch asks for the window"), launches))
                    << log.toStdString();
            }
            EXPECT_EQ(display.focus(), chooser)
                << "the chooser has the keyboard, not " << display.focusTitle().toStdString();
            EXPECT_TRUE(display.stackedAboveTitled(chooser, below))
                << "the chooser is above the window it is modal to";
            EXPECT_EQ(display.countTitled(QStringLiteral("Open")), 1);
            // The keys typed reach it.
            display.type(project);
            display.key(QStringLiteral("Return"));
            EXPECT_TRUE(comesWithTheKeyboard(QStringLiteral("File")))
                << "the typed project opened, and its notice has the keyboard";
        } else {
            const QString handed = writeProject(QStringLiteral("Handed.ve"));
            ASSERT_NO_FATAL_FAILURE(launchAgain({handed}));
            // The main window comes untitled, and opens the project a moment later. The chooser is gone
            // before it comes: it goes with the start window.
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return display.showsTitled(QStringLiteral("Untitled")); }, kLaunchMs));
            EXPECT_FALSE(display.showsTitled(QStringLiteral("Open")))
                << "the chooser went with the start window";
            EXPECT_TRUE(comesWithTheKeyboard(kit::ShownName::isolated(QStringLiteral("Handed"))))
                << "the main window shows the project with the keyboard";
            EXPECT_FALSE(display.showsTitled(QStringLiteral("Open")));
            EXPECT_FALSE(display.showsTitled(QStringLiteral("Morvella")));
        }
        EXPECT_EQ(program.state(), QProcess::Running);
        return;
    }

    if (c.path == Path::noticeFromStartWindow) {
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Morvella")));
        display.clickAt(kOpenProjectButton);
    } else {
        ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("Untitled")));
        display.key(QStringLiteral("ctrl+o"));
    }
    ASSERT_TRUE(display.keyboardComesTo(QStringLiteral("Open"))) << display.focusTitle().toStdString();
    display.type(project);
    display.key(QStringLiteral("Return"));
    ASSERT_TRUE(comesWithTheKeyboard(QStringLiteral("File"))) << "the notice has the keyboard";
    // The main window is titled with the project's name.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return display.stackedAboveTitled(display.focus(), kit::ShownName::isolated(QStringLiteral("missing")));
    })) << "the notice is above the main window";
    display.key(QString::fromLatin1(c.path == Path::noticeFromStartWindow ? "Escape" : "Return"));
    EXPECT_TRUE(display.keyboardComesTo(kit::ShownName::isolated(QStringLiteral("missing"))))
        << "the key answered the notice and the main window has the keyboard: "
        << display.focusTitle().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(EachDesktop, OwnDesktopTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DesktopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace owndesktop
