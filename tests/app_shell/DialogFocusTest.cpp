// On a real X display with no window manager, typed on the X keyboard and clicked with the X pointer (XTEST):
// when a window the main window opened goes (the Save As file chooser closed with Escape or its Cancel
// button, the save prompt closed, the notice of a reopened project's missing media and the missing-file
// dialog answered with OK), the main window has the keyboard again, so the next Ctrl+Q reaches it without a
// click; a click on a clip whose file is missing brings that dialog even when Qt counts it as the end of a
// double click that began on a window gone since; the Save As chooser that Save on a save prompt opens
// (Ctrl+Q, a handed-over document) has the keyboard with its proposed name selected; the notice of a project
// opened without some of its media (from the start window, with Ctrl+O) stands above the main window with the
// keyboard; in every dialog, opened as a user opens it, Escape is the Cancel button and Enter the default
// one; a held Enter, or Enter with a modifier, does not answer the export dialog's replace question nor, held
// on after its modifier is let go, press Export; the start window's file chooser keeps the keyboard over the
// end of launching and gives it back to the start window; the end of launching brings the first window back
// in front of another program's window with the keyboard; and an earlier run's work whose offer falls due
// while the main window's file chooser is up is offered, with the keyboard, once the chooser closes (and the
// import sheet that a file chosen in it brings).
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XInput.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQAboutWindow.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQSetWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/QtFileChooserService.h"
#include "app/shell/RecoveryOffer.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQDragView.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "app/project/ZQTrackModel.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/Folders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QStyleHints>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <optional>

// Named: the suite is built as one unit with the other desktop cases, which have helpers of these names.
namespace dialogfocus {

using shelltest::ShellFixture;

using xinput::xClickAt;
using xinput::xClickOn;
using xinput::xdotool;
using xinput::xKey;
using xinput::xType;

// Chooses `item` from the menu bar with real clicks: the menu's title, then (in `submenu`, when given)
// the entry that opens the submenu, then the item.
void xChooseFromMenu(QMenuBar* bar, QMenu* menu, QAction* item, QMenu* submenu = nullptr) {
    ASSERT_TRUE(bar && menu && item);
    ASSERT_NO_FATAL_FAILURE(xClickAt(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center())));
    ASSERT_TRUE(testsupport::waitUntil([menu] { return menu->isVisible(); })) << "the menu opened";
    QMenu* holder = menu;
    if (submenu) {
        ASSERT_NO_FATAL_FAILURE(
            xClickAt(menu->mapToGlobal(menu->actionGeometry(submenu->menuAction()).center())));
        ASSERT_TRUE(testsupport::waitUntil([submenu] { return submenu->isVisible(); }))
            << "the submenu opened";
        holder = submenu;
    }
    ASSERT_NO_FATAL_FAILURE(xClickAt(holder->mapToGlobal(holder->actionGeometry(item).center())));
}

// The shown top-level window of class T, or null.
template <class T>
T* shown() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(top); window && window->isVisible()) return window;
    }
    return nullptr;
}

using xinput::hasXFocus;

QFileDialog* openChooser() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(top);
            dialog && dialog->isVisible() && dialog->objectName() == QtFileChooserService::kDialogObjectName)
            return dialog;
    }
    return nullptr;
}

// The shown Cancel button of the platform's file chooser, or null.
QAbstractButton* cancelButton(QFileDialog* chooser) {
    if (!chooser) return nullptr;
    for (QAbstractButton* button : chooser->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().contains(QStringLiteral("Cancel"))) return button;
    }
    return nullptr;
}

// The name field of the platform's file chooser.
QLineEdit* nameField(QFileDialog* chooser) {
    return chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

// Where the X server stacks a top-level X window among the root's children (higher is nearer the user);
// -1 when it is not there.
int xStackingIndex(xcb_window_t window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || window == XCB_NONE) return -1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return -1;
    int found = -1;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (children[i] == window) found = i;
    }
    std::free(tree);
    return found;
}
int xStackingIndex(QWidget* window) {
    return window ? xStackingIndex(xcb_window_t(window->winId())) : -1;
}

// Hears, on an X connection of its own, of the X keyboard leaving a window (the passing moves of a grab,
// and the pointer's, aside).
class XKeyboardLeaving {
  public:
    explicit XKeyboardLeaving(QWidget* window) : c_(xcb_connect(nullptr, nullptr)), window_(window->winId()) {
        const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~XKeyboardLeaving() { xcb_disconnect(c_); }
    XKeyboardLeaving(const XKeyboardLeaving&) = delete;
    XKeyboardLeaving& operator=(const XKeyboardLeaving&) = delete;

    bool connected() const { return !xcb_connection_has_error(c_); }
    // Whether the keyboard has left the window since this began to listen, up to what the X server has
    // done by now.
    bool left() {
        // The reply comes after every event the server sent before it.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            const auto* change = reinterpret_cast<const xcb_focus_out_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_FOCUS_OUT && change->event == window_ &&
                change->mode == XCB_NOTIFY_MODE_NORMAL && change->detail != XCB_NOTIFY_DETAIL_POINTER)
                left_ = true;
            std::free(event);
        }
        return left_;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t window_;
    bool left_ = false;
};

class DialogFocusTest : public ShellFixture {};

TEST_F(DialogFocusTest, WhenItsDialogGoesTheMainWindowHasTheKeyboardAgain) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    AppSettings::setDefaultFrameRatio(0);
    makeDelegate().applicationDidFinishLaunching();
    QPointer<ZQMainWindow> window = delegate->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(hasXFocus(window));

    enum class Close { Escape, CancelButton };
    for (const Close close : {Close::Escape, Close::CancelButton}) {
        SCOPED_TRACE(close == Close::Escape ? "Escape" : "the Cancel button");
        // Save As from the keyboard; the chooser takes the keyboard.
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+shift+s"));
        ASSERT_TRUE(testsupport::waitUntil([] { return openChooser() != nullptr; }))
            << "Save As shows the chooser";
        QFileDialog* chooser = openChooser();
        ASSERT_TRUE(hasXFocus(chooser)) << "the chooser has the X keyboard";
        if (close == Close::Escape) {
            ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
        } else {
            ASSERT_NO_FATAL_FAILURE(xClickOn(cancelButton(chooser)));
        }
        ASSERT_TRUE(testsupport::waitUntil([] { return openChooser() == nullptr; })) << "the chooser closed";
        ASSERT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";

        // Ctrl+Q on the X keyboard reaches the main window: the quit asks.
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+q"));
        ASSERT_TRUE(testsupport::waitUntil([] { return savePrompt() != nullptr; }))
            << "Ctrl+Q reached the window";
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(hasXFocus(prompt));
        // The prompt's Cancel gives the keyboard back as well.
        ASSERT_NO_FATAL_FAILURE(xClickOn(prompt->cancelBtn()));
        ASSERT_TRUE(testsupport::waitUntil([] { return savePrompt() == nullptr; }));
        ASSERT_TRUE(hasXFocus(window)) << "the main window has the keyboard again after the prompt";
        EXPECT_TRUE(exits.isEmpty());
    }
}

// The running program with a video clip on its timeline whose file `clip` (a copy of a fixture) can be
// taken away.
class MissingMediaFixture : public ShellFixture {
  protected:
    // With `offered`, a recovery offer comes first and has the keyboard.
    void launch(bool offered = false) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        clip = path(QStringLiteral("clip.mp4"));
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        if (!offered) {
            ASSERT_TRUE(hasXFocus(window));
        }
    }
    void addClip() {
        ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip));
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip));
        advance(1.0);
        ASSERT_TRUE(clipView()) << "the clip is on the timeline";
    }
    // The clip's box on the timeline.
    ZQBasicTrackView* clipView() const {
        for (ZQBasicTrackView* view : window->findChildren<ZQBasicTrackView*>()) {
            if (view->isVisible() && view->trackItem() && view->trackItem()->assetUrl().toLocalFile() == clip)
                return view;
        }
        return nullptr;
    }
    // Runs the clock and the main loop until `done` holds (a few seconds of real time at most).
    bool settleUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil([&] {
            advance(0.05);
            return done();
        });
    }
    static QMessageBox* missingMediaNotice() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* notice = qobject_cast<QMessageBox*>(top);
                notice && notice->isVisible() && notice->objectName() == ShellProject::kMissingMediaAlertName)
                return notice;
        }
        return nullptr;
    }
    // Ctrl+Q on the X keyboard reaches the main window: the save prompt comes; Escape takes it away again
    // and the keyboard is the main window's once more.
    void expectCtrlQReachesTheWindow() {
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+q"));
        ASSERT_TRUE(settleUntil([] { return savePrompt() != nullptr; })) << "Ctrl+Q reached the window";
        ASSERT_TRUE(hasXFocus(savePrompt()));
        ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
        ASSERT_TRUE(settleUntil([] { return savePrompt() == nullptr; })) << "Escape took the prompt away";
        EXPECT_TRUE(hasXFocus(window));
        EXPECT_TRUE(exits.isEmpty());
    }

    QPointer<ZQMainWindow> window;
    QString clip;
};

// A project whose clip's file was renamed away, reopened: OK on the notice naming the file, then OK on
// the missing-file dialog that a click on the clip brings, each leave the keyboard with the main window.
TEST_F(MissingMediaFixture, AfterOkOnTheMissingFileDialogsTheMainWindowHasTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addClip());
    const QString project = path(QStringLiteral("Renamed.ve"));
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(project).isNull());
    ASSERT_TRUE(QFile::rename(clip, path(QStringLiteral("renamed.mp4"))));

    chooser().scriptAnswer({project});
    ASSERT_NO_FATAL_FAILURE(xKey("ctrl+o"));
    ASSERT_TRUE(settleUntil([] { return missingMediaNotice() != nullptr; })) << "the notice names the file";
    ASSERT_NO_FATAL_FAILURE(xClickOn(missingMediaNotice()->button(QMessageBox::Ok)));
    ASSERT_TRUE(settleUntil([] { return missingMediaNotice() == nullptr; }));
    ASSERT_TRUE(hasXFocus(window)) << "the keyboard is back after the notice";
    ASSERT_NO_FATAL_FAILURE(expectCtrlQReachesTheWindow());

    ASSERT_TRUE(settleUntil([this] { return clipView() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(xClickOn(clipView()));
    ASSERT_TRUE(settleUntil([] { return shown<ZQDeleteFileWindow>() != nullptr; }))
        << "the clip's file is missing";
    ZQDeleteFileWindow* missing = shown<ZQDeleteFileWindow>();
    EXPECT_EQ(missing->pathString(), clip);
    ASSERT_TRUE(hasXFocus(missing));
    ASSERT_NO_FATAL_FAILURE(xClickOn(missing->sureBtn()));
    ASSERT_TRUE(settleUntil([] { return shown<ZQDeleteFileWindow>() == nullptr; }));
    ASSERT_TRUE(hasXFocus(window)) << "the keyboard is back after the missing-file dialog";
    ASSERT_NO_FATAL_FAILURE(expectCtrlQReachesTheWindow());
}

// Names that could turn or break the program's text, given to a clip's file and to the project: the
// window's title, the notice of the project's missing media and the missing-file dialog that a click on
// the clip brings each show the name isolated on one line, as plain text.
class ShownNamesTest : public MissingMediaFixture, public testing::WithParamInterface<const char*> {};

TEST_P(ShownNamesTest, TheTitleTheNoticeAndTheMissingFileDialogShowTheNameIsolated) {
    const QString name = QString::fromUtf8(GetParam());
    ASSERT_NO_FATAL_FAILURE(launch());
    clip = path(name + QStringLiteral(".mp4"));
    ASSERT_NO_FATAL_FAILURE(addClip());
    const QString project = path(name + QStringLiteral(".ve"));
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(project).isNull());
    ASSERT_TRUE(QFile::rename(clip, path(QStringLiteral("renamed.mp4"))));

    chooser().scriptAnswer({project});
    ASSERT_NO_FATAL_FAILURE(xKey("ctrl+o"));
    ASSERT_TRUE(settleUntil([] { return missingMediaNotice() != nullptr; })) << "the notice names the file";
    EXPECT_EQ(window->title(), kit::ShownName::ofProject(project));
    EXPECT_EQ(window->windowTitle(), kit::ShownName::ofProject(project));
    QMessageBox* notice = missingMediaNotice();
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    const QStringList lines = notice->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 3) << "the sentence, a blank line and the one file";
    EXPECT_EQ(lines.value(2), kit::ShownName::isolated(clip));
    ASSERT_NO_FATAL_FAILURE(xClickOn(notice->button(QMessageBox::Ok)));
    ASSERT_TRUE(settleUntil([] { return missingMediaNotice() == nullptr; }));

    ASSERT_TRUE(settleUntil([this] { return clipView() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(xClickOn(clipView()));
    ASSERT_TRUE(settleUntil([] { return shown<ZQDeleteFileWindow>() != nullptr; }))
        << "the clip's file is missing";
    ZQDeleteFileWindow* missing = shown<ZQDeleteFileWindow>();
    EXPECT_EQ(missing->pathString(), clip) << "the path itself, for what follows";
    EXPECT_EQ(missing->pathLabel()->text(), kit::ShownName::isolated(clip));
    EXPECT_EQ(missing->pathLabel()->textFormat(), Qt::PlainText);
    ASSERT_NO_FATAL_FAILURE(xClickOn(missing->sureBtn()));
    ASSERT_TRUE(settleUntil([] { return shown<ZQDeleteFileWindow>() == nullptr; }));
}

std::string shownNameCase(const testing::TestParamInfo<const char*>& info) {
    static const char* const what[] = {"override", "arabic", "lineBreak", "markup"};
    return what[info.index];
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNamesTest,
                         testing::Values("\u202Eevil", "رحلة (1)", "two\nlines", "<b>bold <i>x"),
                         shownNameCase);

// A small window that goes as soon as it is pressed, as a popup over the timeline does.
class GoesWhenPressed : public QWidget {
  public:
    GoesWhenPressed() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

  protected:
    void mousePressEvent(QMouseEvent*) override { hide(); }
};

// Whether the X server shows the window now (asked on the program's own connection, so every request the
// program made before is done).
bool xViewable(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window) return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// Two clicks at one spot within the double-click time, the first on a window that goes when pressed and
// the second on the clip whose file is missing (Qt counts them as a double click, and the clip sees only
// its second half): the clip takes it as a click, and the missing-file dialog comes rather than the
// clip's editor. (The same happens to the first click of a case, at the spot where the case before it in
// this process clicked moments ago.)
TEST_F(MissingMediaFixture, ADoubleClickThatBeganOnAWindowThatWentIsAClickOnTheClip) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addClip());
    ASSERT_TRUE(QFile::remove(clip));
    // A long double-click time, as a desktop may set it: the two clicks count as one double click however
    // long the machine takes between them.
    struct DoubleClickTime {
        int kept = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        DoubleClickTime() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(600000); }
        ~DoubleClickTime() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kept); }
    } doubleClickTime;
    QStringList edits;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::KNotificationEditFile, [&](const core::Notification&) { edits << QString(); });
    struct DoubleClicks : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonDblClick) ++count;
            return false;
        }
    } doubleClicks;
    QWidget* handle = clipView()->dragView();
    handle->installEventFilter(&doubleClicks);

    const QPoint spot = clipView()->mapToGlobal(clipView()->rect().center());
    GoesWhenPressed over;
    over.setGeometry(QRect(spot - QPoint(20, 20), QSize(40, 40)));
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over));
    ASSERT_TRUE(testsupport::waitUntil([&] { return xViewable(&over); })) << "the window is over the clip";
    ASSERT_NO_FATAL_FAILURE(xClickAt(spot));
    ASSERT_TRUE(settleUntil([&] { return !over.isVisible() && !xViewable(&over); }))
        << "the first click took the window away";
    ASSERT_FALSE(shown<ZQDeleteFileWindow>()) << "the first click did not reach the clip";

    ASSERT_NO_FATAL_FAILURE(xClickAt(spot));
    const bool opened = settleUntil([] { return shown<ZQDeleteFileWindow>() != nullptr; });
    handle->removeEventFilter(&doubleClicks);
    core::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(doubleClicks.count, 1) << "the clip saw the second click as the end of a double click";
    ASSERT_TRUE(opened) << "the click on the clip brought the missing-file dialog";
    ZQDeleteFileWindow* missing = shown<ZQDeleteFileWindow>();
    EXPECT_EQ(missing->pathString(), clip);
    EXPECT_TRUE(hasXFocus(missing));
    EXPECT_TRUE(edits.isEmpty()) << "the clip was not opened for editing";
    ASSERT_NO_FATAL_FAILURE(xClickOn(missing->sureBtn()));
    ASSERT_TRUE(settleUntil([] { return shown<ZQDeleteFileWindow>() == nullptr; }));
    EXPECT_TRUE(hasXFocus(window)) << "the keyboard is back after the missing-file dialog";
}

// ---- The windows that come with a project or from the save prompt ----

// Save on the save prompt of an untitled project: the prompt that Ctrl+Q raises, or the one a document
// handed over by a second launch raises. The prompt's Save is pressed with Enter or clicked; the file
// chooser comes with the keyboard and its proposed name selected, so a typed name replaces it, or Escape
// takes it away with the prompt.
enum class Asking { quit, handOver };
enum class SavePress { returnKey, click };

struct SaveAsCase {
    const char* name;
    Asking asking;
    SavePress press;
    bool typeName;  // else Escape
};

void PrintTo(const SaveAsCase& c, std::ostream* out) {
    *out << c.name;
}

const SaveAsCase kSaveAsCases[] = {
    {"QuitEnterThenName", Asking::quit, SavePress::returnKey, true},
    {"QuitClickThenEscape", Asking::quit, SavePress::click, false},
    {"HandOverEnterThenEscape", Asking::handOver, SavePress::returnKey, false},
    {"HandOverClickThenName", Asking::handOver, SavePress::click, true},
};

class SaveAsFromPromptTest : public MissingMediaFixture, public testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAsFromPromptTest, TheChooserHasTheKeyboardWithTheProposedNameSelected) {
    const SaveAsCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString other = writeProject(QStringLiteral("Other.ve"));
    const QString typed = path(QStringLiteral("Typed"));
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    AppSettings::setDefaultFrameRatio(0);
    ShellProgram program({QStringLiteral("Morvella")});
    ASSERT_FALSE(program.handOver()) << "the first instance";
    program.start(ShellProgram::Services::Keep);
    drain();
    window = program.delegate().window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(hasXFocus(window));
    // An edit: a text row, not saved anywhere yet.
    manager().tracklists().append(ZQTrackModel::create(ZQTrackTypeText, 4));
    manager().setProjectChange(true);

    if (c.asking == Asking::quit) {
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+q"));
    } else {
        shelltest::Program second(path(QStringLiteral("second")));
        second.dataHome = core::Folders::applicationSupport();
        second.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        second.platform = QStringLiteral("offscreen");
        QProcess launch;
        ASSERT_NO_FATAL_FAILURE(second.start(launch, {other}));
        ASSERT_TRUE(launch.waitForFinished(20000));
        ASSERT_TRUE(
            QString::fromUtf8(launch.readAllStandardError()).contains("the document was handed over"));
    }
    ASSERT_TRUE(settleUntil([] { return savePrompt() != nullptr; })) << "the save prompt asks";
    QPointer<ZQWorkChangeSaveWindow> prompt = savePrompt();
    ASSERT_TRUE(hasXFocus(prompt));
    if (c.press == SavePress::returnKey) {
        ASSERT_NO_FATAL_FAILURE(xKey("Return"));
    } else {
        ASSERT_NO_FATAL_FAILURE(xClickOn(prompt->saveBtn()));
    }
    ASSERT_TRUE(settleUntil([] { return openChooser() != nullptr; })) << "Save asks for a file";
    QPointer<QFileDialog> chooser = openChooser();
    ASSERT_TRUE(hasXFocus(chooser)) << "the chooser has the X keyboard";
    QLineEdit* name = nameField(chooser);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), AppSettings::sorceFileNameCount(1));

    if (!c.typeName) {
        ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
        EXPECT_TRUE(settleUntil([&] { return !chooser && !prompt; }))
            << "Escape took the chooser away, and the prompt with it";
        EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";
        EXPECT_TRUE(manager().currentFileName().isEmpty()) << "nothing was saved or opened";
        EXPECT_TRUE(exits.isEmpty());
        return;
    }
    ASSERT_NO_FATAL_FAILURE(xType(typed));
    EXPECT_TRUE(settleUntil([&] { return chooser && nameField(chooser)->text() == typed; }))
        << "the typed name replaced the proposed one: "
        << (chooser ? nameField(chooser)->text().toStdString() : std::string("(no chooser)"));
    ASSERT_NO_FATAL_FAILURE(xKey("Return"));
    EXPECT_TRUE(settleUntil([&] { return QFile::exists(typed + ".ve"); })) << "the project was saved";
    if (c.asking == Asking::quit) {
        EXPECT_TRUE(settleUntil([&] { return exits == QList<int>{0}; })) << "then the program quits";
    } else {
        EXPECT_TRUE(settleUntil([&] { return manager().currentFileName() == other; }))
            << "then the handed-over document opens";
        EXPECT_TRUE(exits.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(EachPrompt, SaveAsFromPromptTest, testing::ValuesIn(kSaveAsCases),
                         [](const testing::TestParamInfo<SaveAsCase>& info) {
                             return std::string(info.param.name);
                         });

// A project whose clip's file is gone, opened through the real file chooser from the start window's
// "Open project…" or with Ctrl+O: the notice naming the file is above the main window with the keyboard,
// and Escape or Enter answers it.
enum class Opening { startWindow, ctrlO };

struct NoticeCase {
    const char* name;
    Opening opening;
    const char* key;  // as xdotool names it
};

void PrintTo(const NoticeCase& c, std::ostream* out) {
    *out << c.name;
}

const NoticeCase kNoticeCases[] = {
    {"StartWindowEscape", Opening::startWindow, "Escape"},
    {"StartWindowReturn", Opening::startWindow, "Return"},
    {"CtrlOEscape", Opening::ctrlO, "Escape"},
    {"CtrlOKeypadEnter", Opening::ctrlO, "KP_Enter"},
};

class MissingMediaNoticeTest : public MissingMediaFixture, public testing::WithParamInterface<NoticeCase> {};

TEST_P(MissingMediaNoticeTest, TheNoticeIsInFrontWithTheKeyboard) {
    const NoticeCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString project = writeProjectWithoutItsClip(QStringLiteral("Missing.ve"));
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    if (c.opening == Opening::startWindow) {
        AppSettings::setDefaultFrameRatio(-1);
        makeDelegate().applicationDidFinishLaunching();
        QPointer<ZQMainSelectWindow> start = delegate->mainSelectWindow();
        ASSERT_TRUE(start);
        ASSERT_TRUE(hasXFocus(start));
        ASSERT_NO_FATAL_FAILURE(xClickOn(start->openButton()));
    } else {
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+o"));
    }
    ASSERT_TRUE(settleUntil([] { return openChooser() != nullptr; })) << "the chooser opened";
    ASSERT_TRUE(hasXFocus(openChooser()));
    ASSERT_NO_FATAL_FAILURE(xType(project));
    ASSERT_NO_FATAL_FAILURE(xKey("Return"));
    ASSERT_TRUE(settleUntil([] { return missingMediaNotice() != nullptr; })) << "the notice names the file";
    // The main window's own steps after the switch from the start window are over.
    advance(ZQMainSelectWindow::kSwitchFollowUpDelay + 0.1);
    window = delegate->window();
    ASSERT_TRUE(window);
    QPointer<QMessageBox> notice = missingMediaNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(hasXFocus(notice)) << "the notice has the keyboard";
    EXPECT_GT(xStackingIndex(notice), xStackingIndex(window)) << "the notice is above the main window";

    ASSERT_NO_FATAL_FAILURE(xKey(c.key));
    EXPECT_TRUE(settleUntil([&] { return !notice || !notice->isVisible(); }))
        << "the key answered the notice";
    EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";
    EXPECT_EQ(manager().currentFileName(), project);
    EXPECT_TRUE(exits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachWayOfOpening, MissingMediaNoticeTest, testing::ValuesIn(kNoticeCases),
                         [](const testing::TestParamInfo<NoticeCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The start window's file chooser ----

// "Open project…" on the start window, clicked with the X pointer: the file chooser comes with the
// keyboard. The step that shows the start window again at the end of launching may come while it is up
// (a click in the start window's first moments): the chooser stays above the start window with the
// keyboard, which never leaves it meanwhile. Closed with Escape or its Cancel button, it leaves the keyboard
// with the start window (a bare X server gives it to no window), and a typed path opens the project. A
// project handed over meanwhile (a second launch, the file manager) replaces the start window with the main
// window, and the chooser goes with the start window there and then: it would stay up, modal to a window no
// longer shown.
enum class FollowUp { beforeTheClick, underTheChooser };
enum class Answer { escape, cancel, path, documentHandedOver };

struct StartChooserCase {
    const char* name;
    FollowUp followUp;  // when the launch's follow-up step comes
    Answer answer;
};

void PrintTo(const StartChooserCase& c, std::ostream* out) {
    *out << c.name;
}

const StartChooserCase kStartChooserCases[] = {
    {"EscapeAfterTheLaunchFollowUp", FollowUp::beforeTheClick, Answer::escape},
    {"CancelAfterTheLaunchFollowUp", FollowUp::beforeTheClick, Answer::cancel},
    {"LaunchFollowUpUnderTheChooserThenEscape", FollowUp::underTheChooser, Answer::escape},
    {"LaunchFollowUpUnderTheChooserThenCancel", FollowUp::underTheChooser, Answer::cancel},
    {"LaunchFollowUpUnderTheChooserThenAPath", FollowUp::underTheChooser, Answer::path},
    {"ADocumentHandedOverTakesItAway", FollowUp::beforeTheClick, Answer::documentHandedOver},
};

class StartWindowChooserTest : public MissingMediaFixture,
                               public testing::WithParamInterface<StartChooserCase> {};

TEST_P(StartWindowChooserTest, TheChooserThenTheStartWindowHasTheKeyboard) {
    const StartChooserCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString project = writeProject(QStringLiteral("Chosen.ve"));
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    AppSettings::setDefaultFrameRatio(-1);
    makeDelegate().applicationDidFinishLaunching();
    QPointer<ZQMainSelectWindow> start = delegate->mainSelectWindow();
    ASSERT_TRUE(start);
    ASSERT_TRUE(hasXFocus(start));
    // The clock moves only here: the follow-up step comes exactly where the case puts it.
    const double followUp = AppDelegate::kLaunchFollowUpDelay + 0.05;
    if (c.followUp == FollowUp::beforeTheClick) {
        advance(followUp);
        ASSERT_EQ(updateChecks, 1) << "the launch's follow-up step ran";
        ASSERT_TRUE(hasXFocus(start));
    }
    ASSERT_NO_FATAL_FAILURE(xClickOn(start->openButton()));
    ASSERT_TRUE(testsupport::waitUntil([] { return openChooser() != nullptr; })) << "the chooser opened";
    QPointer<QFileDialog> chooser = openChooser();
    ASSERT_TRUE(hasXFocus(chooser)) << "the chooser has the X keyboard";
    if (c.followUp == FollowUp::underTheChooser) {
        XKeyboardLeaving leaving(chooser);
        ASSERT_TRUE(leaving.connected());
        advance(followUp);
        ASSERT_TRUE(chooser);
        EXPECT_GT(xStackingIndex(chooser), xStackingIndex(start))
            << "the chooser stays above the start window";
        EXPECT_TRUE(hasXFocus(chooser)) << "the chooser keeps the keyboard";
        // Never handed to the start window and back, which takes no key: keys typed meanwhile would be lost.
        EXPECT_FALSE(leaving.left()) << "the keyboard stayed with the chooser all along";
    }

    switch (c.answer) {
        case Answer::escape:
            ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
            break;
        case Answer::cancel:
            ASSERT_NO_FATAL_FAILURE(xClickOn(cancelButton(chooser)));
            break;
        case Answer::path:
            ASSERT_NO_FATAL_FAILURE(xType(project));
            ASSERT_NO_FATAL_FAILURE(xKey("Return"));
            EXPECT_TRUE(settleUntil([&] { return manager().currentFileName() == project; }))
                << "the typed project opened";
            advance(ZQMainSelectWindow::kSwitchFollowUpDelay + 0.1);
            window = delegate->window();
            ASSERT_TRUE(window);
            EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard";
            EXPECT_TRUE(exits.isEmpty());
            return;
        case Answer::documentHandedOver:
            // The clock stands still: nothing that comes later can take the chooser away.
            delegate->applicationOpenUrls({project});
            window = delegate->window();
            ASSERT_TRUE(window);
            EXPECT_FALSE(openChooser()) << "the chooser went with the start window";
            EXPECT_FALSE(start->isVisible());
            EXPECT_TRUE(settleUntil([&] { return manager().currentFileName() == project; }))
                << "the project handed over opened";
            EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard";
            EXPECT_TRUE(exits.isEmpty());
            return;
    }
    ASSERT_TRUE(testsupport::waitUntil([] { return openChooser() == nullptr; })) << "the chooser closed";
    EXPECT_TRUE(hasXFocus(start)) << "the start window has the keyboard again";
    EXPECT_FALSE(delegate->window()) << "nothing was opened";
    EXPECT_TRUE(exits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, StartWindowChooserTest, testing::ValuesIn(kStartChooserCases),
                         [](const testing::TestParamInfo<StartChooserCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The end of launching ----

// A window of another program that takes the keyboard in the first moments of the launch (the terminal
// the program was started from, clicked meanwhile): the step that ends the launch brings the program's first
// window, the start window or the main window, to the front with the keyboard again.
class OtherProgramsWindow {
  public:
    // Shown over `area` of the screen with the keyboard, on an X connection of its own.
    explicit OtherProgramsWindow(const QRect& area) : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t background = screen->black_pixel;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(area.x()),
                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        xcb_map_window(c_, window_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~OtherProgramsWindow() { xcb_disconnect(c_); }
    OtherProgramsWindow(const OtherProgramsWindow&) = delete;
    OtherProgramsWindow& operator=(const OtherProgramsWindow&) = delete;

    xcb_window_t id() const { return window_; }
    // Gives this window the X keyboard; whether it has it.
    bool takeKeyboard() {
        if (xcb_connection_has_error(c_)) return false;
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const bool taken = focus && focus->focus == window_;
        std::free(focus);
        return taken;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_NONE;
};

struct LaunchCase {
    const char* name;
    int ratio;  // the frame ratio set, or -1: the start window asks for one
};

void PrintTo(const LaunchCase& c, std::ostream* out) {
    *out << c.name;
}

const LaunchCase kLaunchCases[] = {
    {"StartWindow", -1},
    {"MainWindow", 0},
};

class EndOfLaunchingTest : public MissingMediaFixture, public testing::WithParamInterface<LaunchCase> {};

TEST_P(EndOfLaunchingTest, TheFirstWindowComesBackToTheFrontWithTheKeyboard) {
    const LaunchCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    AppSettings::setDefaultFrameRatio(c.ratio);
    makeDelegate().applicationDidFinishLaunching();
    QPointer<QWidget> first = c.ratio < 0 ? static_cast<QWidget*>(delegate->mainSelectWindow())
                                          : static_cast<QWidget*>(delegate->window());
    ASSERT_TRUE(first);
    ASSERT_TRUE(hasXFocus(first));

    // The clock stands still until the other program's window has the keyboard, over the first window.
    OtherProgramsWindow other(first->frameGeometry().adjusted(40, 40, -40, -40));
    ASSERT_TRUE(testsupport::waitUntil([&] { return other.takeKeyboard(); })) << "the other window is up";
    ASSERT_TRUE(testsupport::waitUntil([] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return QApplication::activeWindow() == nullptr;
    })) << "the program knows it lost the keyboard";
    ASSERT_LT(xStackingIndex(first), xStackingIndex(other.id()));
    // The pointer comes back over the first window: the program has heard of the X server's time since the
    // other window took the keyboard (the window system ignores a request for the keyboard stamped with a
    // time before that).
    struct PointerEntered : QObject {
        QWidget* window = nullptr;
        bool entered = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) &&
                watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window)
                entered = true;
            return false;
        }
    } pointer;
    pointer.window = first;
    qApp->installEventFilter(&pointer);
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "1", "1"}));
    const QPoint inside = first->frameGeometry().topLeft() + QPoint(20, 20);
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y())}));
    const bool entered = testsupport::waitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return pointer.entered;
    });
    qApp->removeEventFilter(&pointer);
    ASSERT_TRUE(entered) << "the program saw the pointer come";

    advance(AppDelegate::kLaunchFollowUpDelay + 0.05);
    ASSERT_EQ(updateChecks, 1) << "the launch's follow-up step ran";
    EXPECT_TRUE(hasXFocus(first)) << "the first window has the keyboard again, not "
                                  << xinput::focusedWindowName().toStdString();
    EXPECT_GT(xStackingIndex(first), xStackingIndex(other.id())) << "the first window is in front";
    EXPECT_TRUE(exits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachFirstWindow, EndOfLaunchingTest, testing::ValuesIn(kLaunchCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- A held Enter, or Enter with a modifier ----

// The export dialog, its file already there: Enter on Export asks whether to replace it, with Yes as the
// default. The repeats of a held Enter, or Enter with Ctrl or Shift, must not go on to answer Yes and
// write over the file. And Enter pressed with Ctrl or Shift on the dialog's first page, held on after the
// modifier is let go, presses nothing, repeats and all: its repeats come without the modifier and would
// press Export (asking, or exporting unasked with a new name). That holds however the X server sends the
// repeats: as a release and a press of the same moment (as it does to this program), which the dialog tells
// as a held key's repeats; or as presses alone (as it does to a program that asks for XKB's detectable
// auto-repeat), where nothing tells a repeat from a new press and only the key's own release ends what the
// modifier began. A Return pressed afterwards presses Export.
enum class EnterPress { held, withCtrl, withShift, heldPastItsModifier };

struct EnterCase {
    const char* name;
    EnterPress press;
    const char* modifier = nullptr;  // as xdotool names it: held with Return, then let go
};

void PrintTo(const EnterCase& c, std::ostream* out) {
    *out << c.name;
}

const EnterCase kEnterCases[] = {
    {"HeldEnter", EnterPress::held},
    {"CtrlEnter", EnterPress::withCtrl},
    {"ShiftEnter", EnterPress::withShift},
    {"CtrlEnterHeldPastCtrl", EnterPress::heldPastItsModifier, "Control_L"},
    {"ShiftEnterHeldPastShift", EnterPress::heldPastItsModifier, "Shift_L"},
};

// Counts the presses of Return that reach a window of the application while it lives (a held key's
// repeats among them, whether or not Qt tells them as repeats), those of them without a modifier, and the
// releases of Return that come to a window of the window system (a text field keeps those it gets from
// its widget window).
class ReturnPresses : public QObject {
  public:
    ReturnPresses() { qApp->installEventFilter(this); }
    ~ReturnPresses() override { qApp->removeEventFilter(this); }
    int count = 0;
    int plain = 0;
    int releases = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        if (!press && event->type() != QEvent::KeyRelease) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return) return false;
        if (!press) {
            if (watched->isWindowType()) ++releases;
        } else if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            ++count;
            if (static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) ++plain;
        }
        return false;
    }
};

// Turns on the X server's repeat of held keys (on by default; a held key's case relies on it).
void xKeyRepeatOn() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    ASSERT_TRUE(c);
    const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
    xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &on);
    xcb_get_keyboard_control_reply_t* control =
        xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr);
    ASSERT_TRUE(control);
    const bool repeats = control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON;
    std::free(control);
    ASSERT_TRUE(repeats) << "the X server repeats held keys";
}

// While it lives, the X server sends this program a held key's repeats as presses alone, without the
// release it sends before each otherwise (XKB's detectable auto-repeat, a flag of the X client: here Qt's
// connection).
class XRepeatsWithoutReleases {
  public:
    XRepeatsWithoutReleases() { on_ = set(true); }
    ~XRepeatsWithoutReleases() {
        if (on_) set(false);
    }
    XRepeatsWithoutReleases(const XRepeatsWithoutReleases&) = delete;
    XRepeatsWithoutReleases& operator=(const XRepeatsWithoutReleases&) = delete;
    bool on() const { return on_; }

  private:
    // XkbPerClientFlags on the core keyboard, changing only the detectable auto-repeat flag; answers
    // whether the X server now has it as asked.
    static bool set(bool on) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return false;
        static xcb_extension_t xkb = {"XKEYBOARD", 0};
        constexpr uint8_t kPerClientFlags = 21;
        constexpr uint16_t kCoreKeyboard = 0x0100;
        constexpr uint32_t kDetectableAutoRepeat = 1;
        struct {
            uint8_t major = 0, minor = 0;  // filled in by xcb, with the length
            uint16_t length = 0;
            uint16_t deviceSpec = kCoreKeyboard;
            uint16_t pad = 0;
            uint32_t change = kDetectableAutoRepeat;
            uint32_t value = 0;
            uint32_t ctrlsToChange = 0, autoCtrls = 0, autoCtrlValues = 0;
        } request;
        static_assert(sizeof request == 28);
        request.value = on ? kDetectableAutoRepeat : 0;
        iovec parts[3] = {};
        parts[2] = {&request, sizeof request};
        const xcb_protocol_request_t kind = {1, &xkb, kPerClientFlags, 0};
        const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &kind);
        xcb_generic_error_t* error = nullptr;
        auto* reply = static_cast<uint8_t*>(xcb_wait_for_reply(c, sequence, &error));
        std::free(error);
        if (!reply) return false;
        uint32_t supported = 0, value = 0;  // after the reply's 8-byte header
        std::memcpy(&supported, reply + 8, 4);
        std::memcpy(&value, reply + 12, 4);
        std::free(reply);
        return (supported & kDetectableAutoRepeat) && bool(value & kDetectableAutoRepeat) == on;
    }
    bool on_ = false;
};

class EnterGuardTest : public MissingMediaFixture, public testing::WithParamInterface<EnterCase> {};

TEST_P(EnterGuardTest, TheReplaceQuestionIsNotAnsweredYes) {
    const EnterCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    ZQMainMenu* menu = window->mainMenu();
    ASSERT_NO_FATAL_FAILURE(
        xChooseFromMenu(menu, menu->fileItem(), menu->exportVideoItem(), menu->exportItem()));
    ASSERT_TRUE(settleUntil([] { return shown<ZQAVExportWindow>() != nullptr; })) << "the export dialog";
    QPointer<ZQAVExportWindow> dialog = shown<ZQAVExportWindow>();
    ASSERT_TRUE(hasXFocus(dialog));
    const QString target = dialog->outputFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    const QByteArray earlier("an earlier export");
    {
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(earlier);
    }

    ASSERT_NO_FATAL_FAILURE(xKeyRepeatOn());
    ReturnPresses presses;
    const auto xKeyDown = [](const char* key) {
        xdotool({QStringLiteral("keydown"), QString::fromLatin1(key)});
    };
    const auto xKeyUp = [](const char* key) { xdotool({QStringLiteral("keyup"), QString::fromLatin1(key)}); };
    if (c.press == EnterPress::held) {
        ASSERT_NO_FATAL_FAILURE(xKeyDown("Return"));
        const bool repeated = settleUntil([&] { return presses.count >= 4; });
        ASSERT_NO_FATAL_FAILURE(xKeyUp("Return"));
        ASSERT_TRUE(repeated) << "the held key repeats";
    } else if (c.press == EnterPress::heldPastItsModifier) {
        ASSERT_EQ(dialog->focusWidget(), dialog->nameEditField()) << "typing the name";
        for (const bool withoutReleases : {false, true}) {
            SCOPED_TRACE(withoutReleases ? "repeats sent as presses alone"
                                         : "repeats sent as a release and a press");
            std::optional<XRepeatsWithoutReleases> repeatsAlone;
            if (withoutReleases) {
                repeatsAlone.emplace();
                ASSERT_TRUE(repeatsAlone->on()) << "the X server sends repeats without releases";
            }
            ReturnPresses held;
            ASSERT_NO_FATAL_FAILURE(xKeyDown(c.modifier));
            ASSERT_NO_FATAL_FAILURE(xKeyDown("Return"));
            const bool repeatedWith = settleUntil([&] { return held.count >= 2; });
            ASSERT_NO_FATAL_FAILURE(xKeyUp(c.modifier));
            // About half a second of repeats: Qt does not tell every one of them as a repeat.
            const bool repeatedAlone = repeatedWith && settleUntil([&] { return held.plain >= 12; });
            const int releasesWhileHeld = held.releases;
            ASSERT_NO_FATAL_FAILURE(xKeyUp("Return"));
            ASSERT_TRUE(repeatedWith) << "the held key repeats with the modifier";
            ASSERT_TRUE(repeatedAlone) << "and without it once it is let go";
            EXPECT_EQ(releasesWhileHeld == 0, withoutReleases) << "releases between the repeats";
            advance(1.0);
            ASSERT_TRUE(dialog && dialog->isVisible()) << "the dialog is still up";
            ASSERT_FALSE(dialog->replaceView()->isVisible()) << "Export was not pressed";
            ASSERT_FALSE(shown<ZQAVExportProgressWindow>()) << "no export started";
        }
        // Released, Return is itself again.
        ASSERT_NO_FATAL_FAILURE(xKey("Return"));
        ASSERT_TRUE(settleUntil([&] { return dialog && dialog->replaceView()->isVisible(); }))
            << "a Return pressed afterwards presses Export";
    } else {
        ASSERT_NO_FATAL_FAILURE(xKey("Return"));
        ASSERT_TRUE(settleUntil([&] { return dialog && dialog->replaceView()->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(xKey(c.press == EnterPress::withCtrl ? "ctrl+Return" : "shift+Return"));
    }
    advance(1.0);
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), earlier) << "the file is as it was";
    EXPECT_FALSE(shown<ZQAVExportProgressWindow>()) << "no export started";
    EXPECT_TRUE(dialog && dialog->isVisible() && dialog->replaceView()->isVisible())
        << "the replace question is still asked";
}

INSTANTIATE_TEST_SUITE_P(EachPress, EnterGuardTest, testing::ValuesIn(kEnterCases),
                         [](const testing::TestParamInfo<EnterCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Escape and Enter ----

enum class Dialog { savePrompt, about, settings, exportSetUp, missingFile, recovery };

struct KeyCase {
    const char* name;
    Dialog dialog;
    const char* key;  // as xdotool names it
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

const KeyCase kKeyCases[] = {
    {"SavePromptEscapeCancels", Dialog::savePrompt, "Escape"},
    {"SavePromptReturnSaves", Dialog::savePrompt, "Return"},
    {"AboutEscapeCloses", Dialog::about, "Escape"},
    {"SettingsEscapeCloses", Dialog::settings, "Escape"},
    {"ExportEscapeCancels", Dialog::exportSetUp, "Escape"},
    {"MissingFileEscapeClosesAndKeepsTheLibrary", Dialog::missingFile, "Escape"},
    {"MissingFileKeypadEnterIsOk", Dialog::missingFile, "KP_Enter"},
    {"RecoveryEscapeDeclines", Dialog::recovery, "Escape"},
    {"RecoveryReturnRecovers", Dialog::recovery, "Return"},
};

class DialogKeysTest : public MissingMediaFixture, public testing::WithParamInterface<KeyCase> {
  protected:
    // Opens the dialog as a user does, in the running program; answers it once it has the X keyboard.
    ZQBaseWindow* open(Dialog dialog) {
        ZQMainMenu* menu = window->mainMenu();
        switch (dialog) {
            case Dialog::savePrompt:
                xKey("ctrl+q");
                break;
            case Dialog::about:
                xChooseFromMenu(menu, menu->helpItem(), menu->actionNamed(QStringLiteral("aboutItem")));
                break;
            case Dialog::settings:
                xChooseFromMenu(menu, menu->fileItem(), menu->settingItem());
                break;
            case Dialog::exportSetUp:
                xChooseFromMenu(menu, menu->fileItem(), menu->exportVideoItem(), menu->exportItem());
                break;
            case Dialog::missingFile:
                addClip();
                QFile::remove(clip);
                xClickOn(clipView());
                break;
            case Dialog::recovery:
                break;  // offered at launch
        }
        ZQBaseWindow* opened = nullptr;
        settleUntil([&] { return (opened = shownDialog(dialog)) != nullptr; });
        EXPECT_TRUE(opened) << "the dialog opened";
        if (opened) {
            EXPECT_TRUE(hasXFocus(opened)) << "the dialog has the X keyboard";
        }
        return opened;
    }
    static ZQBaseWindow* shownDialog(Dialog dialog) {
        switch (dialog) {
            case Dialog::savePrompt:
                return shown<ZQWorkChangeSaveWindow>();
            case Dialog::about:
                return shown<ZQAboutWindow>();
            case Dialog::settings:
                return shown<ZQSetWindow>();
            case Dialog::exportSetUp:
                return shown<ZQAVExportWindow>();
            case Dialog::missingFile:
                return shown<ZQDeleteFileWindow>();
            case Dialog::recovery:
                return shown<ZQFileRecoveryWindow>();
        }
        return nullptr;
    }
};

TEST_P(DialogKeysTest, EscapeIsTheCancelButtonAndEnterTheDefaultOne) {
    const KeyCase& c = GetParam();
    const bool escape = QByteArray(c.key) == "Escape";
    const QString saved = path(QStringLiteral("Saved.ve"));
    std::optional<RecoveryOffer::Outcome> recovery;
    if (c.dialog == Dialog::recovery) {
        // An auto-save left by an earlier run: the project with its default tracks.
        const QString autoSaved = writeProject(QStringLiteral("tempFile.ve"));
        ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(AppSettings::kKeyDefoultSaveFilePath,
                                                                autoSaved);
    }
    ASSERT_NO_FATAL_FAILURE(launch(c.dialog == Dialog::recovery));
    if (c.dialog == Dialog::savePrompt) chooser().scriptAnswer({saved});
    QStringList dropped;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::NotificationDeleteLibary,
        [&](const core::Notification& n) { dropped << n.object.toString(); });

    QPointer<ZQBaseWindow> dialog = open(c.dialog);
    ASSERT_TRUE(dialog);
    // Asked once the offer is up: before, there is no offer to settle.
    if (c.dialog == Dialog::recovery)
        RecoveryOffer::whenSettled([&](RecoveryOffer::Outcome outcome) { recovery = outcome; });
    ASSERT_NO_FATAL_FAILURE(xKey(c.key));
    EXPECT_TRUE(settleUntil([&] { return !dialog || !dialog->isVisible(); })) << "the key closed the dialog";
    settleUntil([&] { return c.dialog != Dialog::recovery || recovery.has_value(); });
    core::NotificationCenter::defaultCenter().removeObserver(token);

    switch (c.dialog) {
        case Dialog::savePrompt:
            // Cancel drops the quit; Save asks for a file for the untitled project, writes it and quits.
            EXPECT_EQ(QFile::exists(saved), !escape);
            EXPECT_EQ(exits, escape ? QList<int>{} : QList<int>{0});
            break;
        case Dialog::about:
        case Dialog::settings:
            EXPECT_TRUE(window->isVisible());
            break;
        case Dialog::exportSetUp:
            EXPECT_FALSE(shown<ZQAVExportProgressWindow>()) << "no export started";
            break;
        case Dialog::missingFile:
            // OK asks the library to drop the file; Escape only closes the dialog.
            EXPECT_EQ(dropped, escape ? QStringList{} : QStringList{clip});
            break;
        case Dialog::recovery:
            ASSERT_TRUE(recovery.has_value()) << "the offer was answered";
            EXPECT_EQ(*recovery,
                      escape ? RecoveryOffer::Outcome::Declined : RecoveryOffer::Outcome::Recovered);
            break;
    }
    if (c.dialog != Dialog::savePrompt || escape) {
        EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";
        EXPECT_TRUE(exits.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogKeysTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The recovery offer and a file chooser opened just before it ----

// An earlier run's work waits for its offer; 16:9 is clicked in the start window, and Ctrl+O pressed as
// soon as the main window has the keyboard, before the offer is due. The offer waits while the chooser is
// up (drawn over it, it would take neither click nor key), then comes in front with the keyboard however
// the chooser closes; a project chosen in it waits for the answer, and opens once the offer is declined.
// A file chosen in the "Import files…" chooser instead brings the import's sheet as the chooser goes: the
// offer waits for the sheet too, which has the keyboard until it is answered.
enum class ChooserEnd { escape, cancelButton, typedProject, importRefused };

struct OfferAfterChooserCase {
    const char* name;
    ChooserEnd end;
};

void PrintTo(const OfferAfterChooserCase& c, std::ostream* out) {
    *out << c.name;
}

const OfferAfterChooserCase kOfferAfterChooserCases[] = {
    {"Escape", ChooserEnd::escape},
    {"CancelButton", ChooserEnd::cancelButton},
    {"TypedProjectWaitsForTheAnswer", ChooserEnd::typedProject},
    {"ImportedFileTheOfferWaitsForTheSheet", ChooserEnd::importRefused},
};

class OfferAfterChooserTest : public MissingMediaFixture,
                              public testing::WithParamInterface<OfferAfterChooserCase> {
  protected:
    // Runs what is pending with the clock standing still, until `done` holds.
    static bool drainUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil([&] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return done();
        });
    }
};

TEST_P(OfferAfterChooserTest, TheOfferWaitsForTheChooserThenHasTheKeyboard) {
    const OfferAfterChooserCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // An auto-save left by an earlier run: the project with its default tracks.
    const QString autoSaved = writeProject(QStringLiteral("tempFile.ve"));
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(AppSettings::kKeyDefoultSaveFilePath, autoSaved);
    const QString chosen = writeProject(QStringLiteral("Chosen.ve"));
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    AppSettings::setDefaultFrameRatio(-1);
    makeDelegate().applicationDidFinishLaunching();
    QPointer<ZQMainSelectWindow> start = delegate->mainSelectWindow();
    ASSERT_TRUE(start);
    ASSERT_TRUE(hasXFocus(start));

    // The clock stands still from the click to Ctrl+O: the offer is not due yet.
    ASSERT_NO_FATAL_FAILURE(xClickOn(start->ratio169Button()));
    ASSERT_TRUE(drainUntil([this] { return delegate->window() != nullptr; }))
        << "16:9 brings the main window";
    window = delegate->window();
    ASSERT_TRUE(hasXFocus(window));
    if (c.end == ChooserEnd::importRefused) {
        ZQMainMenu* menu = window->mainMenu();
        ASSERT_NO_FATAL_FAILURE(
            xChooseFromMenu(menu, menu->fileItem(), menu->importFileSubItem(), menu->importFileItem()));
    } else {
        ASSERT_NO_FATAL_FAILURE(xKey("ctrl+o"));
    }
    ASSERT_TRUE(drainUntil([] { return openChooser() != nullptr; })) << "the chooser opened";
    QPointer<QFileDialog> chooser = openChooser();
    ASSERT_TRUE(hasXFocus(chooser));
    ASSERT_FALSE(recoveryPrompt()) << "the offer is not due yet";

    advance(ZQMainWindow::kRecoveryOfferDelay + ZQMainSelectWindow::kSwitchFollowUpDelay + 0.1);
    EXPECT_FALSE(recoveryPrompt()) << "the offer waits while the chooser is up";
    ASSERT_TRUE(chooser && chooser->isVisible());
    EXPECT_TRUE(hasXFocus(chooser)) << "the chooser keeps the keyboard";

    switch (c.end) {
        case ChooserEnd::escape:
            ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
            break;
        case ChooserEnd::cancelButton:
            ASSERT_NO_FATAL_FAILURE(xClickOn(cancelButton(chooser)));
            break;
        case ChooserEnd::typedProject:
            // Typed at a person's pace: the name field lists its completions, and Return chooses the file.
            ASSERT_NO_FATAL_FAILURE(xType(chosen));
            ASSERT_NO_FATAL_FAILURE(xKey("Return"));
            break;
        case ChooserEnd::importRefused:
            // An empty file: the sheet stays up, listing it as not imported.
            ASSERT_TRUE(QFile(path(QStringLiteral("empty.mp4"))).open(QIODevice::WriteOnly));
            ASSERT_NO_FATAL_FAILURE(xType(path(QStringLiteral("empty.mp4"))));
            ASSERT_NO_FATAL_FAILURE(xKey("Return"));
            break;
    }
    ASSERT_TRUE(settleUntil([&] { return !chooser || !chooser->isVisible(); })) << "the chooser closed";
    if (c.end == ChooserEnd::importRefused) {
        ASSERT_TRUE(settleUntil([] {
            auto* sheet = shown<ZQSourceImportController>();
            return sheet && sheet->refusalList()->isVisible();
        })) << "the sheet lists the file as not imported";
        QPointer<ZQSourceImportController> sheet = shown<ZQSourceImportController>();
        EXPECT_FALSE(recoveryPrompt()) << "the offer waits while the sheet is up";
        EXPECT_TRUE(hasXFocus(sheet))
            << "the sheet has the keyboard, not " << xinput::focusedWindowName().toStdString();
        ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
        ASSERT_TRUE(settleUntil([&] { return !sheet || !sheet->isVisible(); })) << "Escape closed the sheet";
    }
    ASSERT_TRUE(settleUntil([] { return recoveryPrompt() != nullptr; })) << "then the offer comes";
    QPointer<QWidget> offer = recoveryPrompt();
    EXPECT_TRUE(hasXFocus(offer)) << "the offer has the X keyboard, not "
                                  << xinput::focusedWindowName().toStdString();
    EXPECT_TRUE(settleUntil([&] { return QApplication::activeWindow() == offer; }))
        << "Qt counts the offer as active";
    EXPECT_GT(xStackingIndex(offer), xStackingIndex(window)) << "the offer is above the main window";
    const bool typed = c.end == ChooserEnd::typedProject;
    EXPECT_EQ(delegate->recoveryFile(), typed) << "the project chosen waits for the answer";
    EXPECT_TRUE(manager().currentFileName().isEmpty()) << "nothing opened before the answer";

    // Escape declines: the marker goes, and the project chosen opens.
    ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
    ASSERT_TRUE(settleUntil([&] { return !offer || !offer->isVisible(); })) << "Escape answered the offer";
    advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
    EXPECT_TRUE(marker().isEmpty()) << "declined";
    EXPECT_EQ(manager().currentFileName(), typed ? chosen : QString());
    EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";
    EXPECT_TRUE(exits.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachWayTheChooserCloses, OfferAfterChooserTest,
                         testing::ValuesIn(kOfferAfterChooserCases),
                         [](const testing::TestParamInfo<OfferAfterChooserCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace dialogfocus
