// The end of an export in the running program on the X display, as a user meets it. The window manager's
// close (a WM_DELETE_WINDOW message sent through the X server, as a window manager's close command or
// Alt+F4 sends it) on the export progress window or on its veil is answered as Escape is: while the export
// runs it asks whether to cancel, the export goes on meanwhile, and "cancel" lets it write the whole file.
// After an export answered with OK, the preview shows the frame at the playhead with its text, as the
// exported file holds it at that time.
#include "tests/engine_integration/IntegrationSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"
#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr double kFilmSeconds = 12.0;

// Another X client, as a window manager is: it asks a window to close the ICCCM way, with a
// WM_PROTOCOLS client message naming WM_DELETE_WINDOW sent to the window through the X server.
class WindowManagerClose {
  public:
    WindowManagerClose() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        protocols_ = atom("WM_PROTOCOLS");
        deleteWindow_ = atom("WM_DELETE_WINDOW");
    }
    ~WindowManagerClose() { xcb_disconnect(connection_); }
    WindowManagerClose(const WindowManagerClose&) = delete;
    WindowManagerClose& operator=(const WindowManagerClose&) = delete;

    bool usable() const { return !xcb_connection_has_error(connection_) && protocols_ && deleteWindow_; }

    // Whether the window takes part in WM_DELETE_WINDOW (names it among its WM_PROTOCOLS).
    bool takesDelete(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, protocols_, XCB_ATOM_ATOM, 0, 32), nullptr);
        if (!reply) return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        bool found = false;
        for (int i = 0; i < count; ++i) found = found || atoms[i] == deleteWindow_;
        std::free(reply);
        return found;
    }

    void close(xcb_window_t window) {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = deleteWindow_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

  private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

// Runs the main loop on the real clock until `done` holds; false after `seconds`.
bool waitUntil(const std::function<bool()>& done, double seconds = 30) {
    return e2e::runUntil(done, seconds);
}

// The visible top-level window of class T; null when none.
template <class T>
T* shown() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(top); window && window->isVisible()) return window;
    }
    return nullptr;
}

void clickOn(QWidget* widget) {
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Chooses an entry of a dialog's pop-up box, as its menu does.
void pick(ZQComboBox* box, const QString& text) {
    ASSERT_TRUE(box->textList().contains(text)) << text.toStdString();
    box->setTitle(text);
    if (box->selectedBlock()) box->selectedBlock()(text, std::nullopt);
}

// Saves `image` as <renders>/export_end/<name>.png for review.
void keep(const QImage& image, const QString& name) {
    const QString folder = testsupport::renderDir() + QStringLiteral("/export_end");
    QDir().mkpath(folder);
    image.save(QStringLiteral("%1/%2.png").arg(folder, name));
}

// How many pixels of `rect` in `image` differ from `background` by more than `tolerance` in some channel.
int countAway(const QImage& image, const QColor& background, int tolerance, const QRect& rect) {
    return rect.width() * rect.height() - e2e::countNear(image, background, tolerance, rect);
}

class ExportEndTest : public apptest::AppFixture {
  protected:
    void SetUp() override {
        apptest::AppFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The export, the player and the builder's delayed steps run on the real clock, as for a user.
        core::MainQueue::setClock(nullptr);
        ShellPanels::reset();
        ShellHooks::reset();
        ShellHooks::current().exit = [this](int code) { exits << code; };
        // The end at once (an export that does not stop) would end the test's process as though it passed.
        ShellHooks::current().exitAtOnce = [](int code) {
            ADD_FAILURE() << "the program would end at once, code " << code;
        };
        ShellHooks::current().checkSilent = [] {};
    }

    void TearDown() override {
        if (program) {
            for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
            program->delegate().applicationWillTerminate();
            for (QWidget* window : QApplication::topLevelWidgets()) window->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            program.reset();
        }
        ShellHooks::reset();
        ShellPanels::reset();
        apptest::AppFixture::TearDown();
    }

    ZQMainWindow* window() const { return program->delegate().window(); }
    ZQAVPreView* preview() const { return qobject_cast<ZQAVPreView*>(window()->preView()); }

    // The program's own start-up with the 16:9 frame ratio chosen before: the main window, the GL engine.
    void launch() {
        AppSettings::setDefaultFrameRatio(0);
        program = std::make_unique<ShellProgram>(QStringList{QStringLiteral("Morvella")});
        ASSERT_FALSE(program->handOver());
        program->start(ShellProgram::Services::Keep);
        ASSERT_TRUE(
            waitUntil([&] { return window() && window()->isVisible() && window()->openGLStarted(); }));
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }

    // A film of one flat blue clip of `seconds`, made for the case, on the main track.
    void addBlueClip(double seconds) {
        const QString clip = QDir(root()).filePath(QStringLiteral("blue.mp4"));
        ASSERT_TRUE(e2e::ffmpeg({"-f", "lavfi", "-i",
                                 QStringLiteral("color=c=0x2850C8:s=640x360:r=30:d=%1").arg(seconds), "-c:v",
                                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, clip));
        ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeVideo) == 1; }));
        settleEngine();
    }

    // The text library's first template, added with the add button its grid item shows under the pointer.
    void addTextFromLibrary() {
        ZQSideBarButtonCell* textTab = window()->sideBar()->buttonAtRow(1);
        ASSERT_NO_FATAL_FAILURE(clickOn(textTab));
        auto* library = window()->findChild<QWidget*>(QStringLiteral("textLibraryView"));
        ASSERT_TRUE(library);
        ASSERT_TRUE(waitUntil([&] { return library->isVisible(); }, 5));
        auto* grid = library->findChild<JXGridView*>();
        ASSERT_TRUE(grid);
        ASSERT_TRUE(waitUntil([&] { return grid->shownItem(0) != nullptr; }, 10));
        auto* item = qobject_cast<JXGridViewItem*>(grid->shownItem(0));
        ASSERT_TRUE(item);
        QTest::mouseMove(grid, item->geometry().center());
        auto* add = item->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        ASSERT_TRUE(add);
        ASSERT_TRUE(waitUntil([&] { return add->isVisible(); }, 5)) << "the add button shows on hover";
        ASSERT_NO_FATAL_FAILURE(clickOn(add));
        ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeText) == 1; }, 10));
        settleEngine();
    }

    // File > Export > video: MP4 at `solution` into the documents folder as `name`; the progress window.
    ZQAVExportProgressWindow* startExport(const QString& name, const QString& solution) {
        window()->mainMenu()->exportVideoItem()->trigger();
        ZQAVExportWindow* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = shown<ZQAVExportWindow>()) != nullptr; }, 5));
        if (!dialog) return nullptr;
        pick(dialog->formatBox(), QStringLiteral("MP4"));
        pick(dialog->solutionBox(), solution);
        pick(dialog->positionBox(), QStringLiteral("Documents"));
        dialog->nameEditField()->selectAll();
        QTest::keyClicks(dialog->nameEditField(), name);
        clickOn(dialog->exportBtn());
        ZQAVExportProgressWindow* progress = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (progress = shown<ZQAVExportProgressWindow>()) != nullptr; }, 5));
        return progress;
    }
    QString exportedPath(const QString& name) const {
        return QDir(AppSettings::documentDir()).filePath(name + QStringLiteral(".MP4"));
    }

    // Waits until the engine has rebuilt its player for the last edit: no "updatePlayer" for 0.8 s.
    void settleEngine() {
        apptest::NotificationRecorder updates({QStringLiteral("updatePlayer")});
        int seen = -1;
        for (int round = 0; round < 10 && seen != updates.count(QStringLiteral("updatePlayer")); ++round) {
            seen = updates.count(QStringLiteral("updatePlayer"));
            e2e::runFor(0.8);
        }
    }

    qsizetype itemsOn(uint32_t type) const {
        for (const auto& track : ZQTrackManager::trackManager().tracklists()) {
            if (track->trackType() == type) return track->trackItems().size();
        }
        return 0;
    }

    std::unique_ptr<ShellProgram> program;
    QList<int> exits;
};

// ---- The window manager's close ----

// Which window the window manager closes: the progress window itself, or the veil under it.
enum class Closed { ProgressWindow, Veil };

class WindowManagerCloseTest : public ExportEndTest, public ::testing::WithParamInterface<Closed> {};

TEST_P(WindowManagerCloseTest, AsksBeforeCancellingAndCancelLetsTheExportFinish) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addBlueClip(kFilmSeconds));
    QPointer<ZQAVExportProgressWindow> progress =
        startExport(QStringLiteral("Closed"), QStringLiteral("1280x720"));
    ASSERT_TRUE(progress);
    QPointer<ZQMaskWindow> veil = progress->maskWindow();
    ASSERT_TRUE(veil);
    ASSERT_TRUE(waitUntil([&] { return progress && progress->progressView()->value() > 0; }))
        << "the export writes";

    WindowManagerClose manager;
    ASSERT_TRUE(manager.usable()) << "no second connection to the X server";
    QWidget* target =
        GetParam() == Closed::ProgressWindow ? static_cast<QWidget*>(progress.data()) : veil.data();
    const auto targetId = xcb_window_t(target->winId());
    ASSERT_TRUE(manager.takesDelete(targetId)) << "a window manager would destroy the window instead";
    manager.close(targetId);
    ASSERT_TRUE(waitUntil([&] { return !progress || progress->cancelView()->isVisible(); }, 10))
        << "the close asks first";
    ASSERT_TRUE(progress) << "the close did not take the window away";
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(veil && veil->isVisible()) << "the veil stays under the question";
    EXPECT_FALSE(progress->successView()->isVisible()) << "the export still runs";

    // While the question waits, the export goes on writing.
    const int asked = progress->progressView()->value();
    EXPECT_TRUE(waitUntil([&] { return progress && progress->progressView()->value() > asked; }, 60))
        << "the export goes on behind the question";

    // A second close while the question is up is its "cancel" as well, as Escape is: the export stays.
    ASSERT_TRUE(progress);
    manager.close(targetId);
    ASSERT_TRUE(waitUntil([&] { return !progress || !progress->cancelView()->isVisible(); }, 10));
    ASSERT_TRUE(progress);
    ASSERT_TRUE(waitUntil([&] { return !progress || progress->successView()->isVisible(); }, 120))
        << "the export completes";
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->successField()->text(), QStringLiteral("Export successful"));
    const QString file = exportedPath(QStringLiteral("Closed"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const auto asset = media::Asset::load(file);
    ASSERT_TRUE(asset);
    EXPECT_NEAR(asset->duration().seconds(), kFilmSeconds, 0.1) << "the whole film is written";

    // On the result, the window manager's close is its OK: the window and its veil go.
    manager.close(xcb_window_t(progress->winId()));
    EXPECT_TRUE(waitUntil([&] { return !progress && !veil; }, 10));
    EXPECT_TRUE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(ExportEnd, WindowManagerCloseTest,
                         ::testing::Values(Closed::ProgressWindow, Closed::Veil),
                         [](const ::testing::TestParamInfo<Closed>& info) {
                             return info.param == Closed::ProgressWindow ? std::string("ProgressWindow")
                                                                         : std::string("Veil");
                         });

// The shut-down countdown after the export takes the window manager's close as its "cancel": the window
// goes and no power-off is asked for.
TEST_F(ExportEndTest, OnTheShutDownCountdownTheWindowManagersCloseCancelsTheShutDown) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addBlueClip(kFilmSeconds));
    QPointer<ZQAVExportProgressWindow> progress =
        startExport(QStringLiteral("Countdown"), QStringLiteral("640x360"));
    ASSERT_TRUE(progress);
    ASSERT_NO_FATAL_FAILURE(pick(progress->completedBox(), progress->completedBox()->textList().at(
                                                               ZQAVExportProgressWindow::ShutDown)));
    ASSERT_TRUE(waitUntil([&] { return !progress || progress->countdownRunning(); }, 120));
    ASSERT_TRUE(progress);
    QPointer<ZQMaskWindow> veil = progress->maskWindow();

    WindowManagerClose manager;
    ASSERT_TRUE(manager.usable());
    manager.close(xcb_window_t(progress->winId()));
    EXPECT_TRUE(waitUntil([&] { return !progress && !veil; }, 10)) << "the window and its veil go";
    ASSERT_EQ(&CommPowerService::instance(), &power());
    EXPECT_EQ(power().powerOffRequests, 0);
    EXPECT_TRUE(QFile::exists(exportedPath(QStringLiteral("Countdown"))));
}

// ---- The preview after an export ----

TEST_F(ExportEndTest, AfterTheExportThePreviewShowsTheTextAtThePlayheadAsTheFileDoes) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addBlueClip(2.0));
    ASSERT_NO_FATAL_FAILURE(addTextFromLibrary());

    QPointer<ZQAVExportProgressWindow> progress =
        startExport(QStringLiteral("Titled"), QStringLiteral("640x360"));
    ASSERT_TRUE(progress);
    ASSERT_TRUE(waitUntil([&] { return !progress || progress->successView()->isVisible(); }, 120));
    ASSERT_TRUE(progress);
    ASSERT_EQ(progress->successField()->text(), QStringLiteral("Export successful"));
    clickOn(progress->successOKBtn());
    ASSERT_TRUE(waitUntil([&] { return !progress; }, 10));

    // The exported frame at the playhead holds the text.
    const media::Time playhead = ZQAVBuilder::sharedInstance().player()->currentTime();
    const QImage exported = e2e::fileFrameAt(exportedPath(QStringLiteral("Titled")), playhead);
    ASSERT_FALSE(exported.isNull());
    keep(exported, QStringLiteral("exported_at_playhead"));
    const QColor blue(0x28, 0x50, 0xC8);
    const QRect whole(0, 0, 640, 360);
    const int textInFile = countAway(exported, blue, 40, whole);
    ASSERT_GT(textInFile, 400) << "the exported frame at " << playhead.seconds() << " s shows the text";

    // The preview's picture as the screen shows it, at the file's size; it comes to show the text too,
    // with nothing else done (no seek, no play).
    ZQAVPreScrollView* surface = preview()->preScrollView();
    auto screenPicture = [&] {
        const QRectF picture = surface->renderRectInViewport();
        const QPoint topLeft = surface->viewport()->mapToGlobal(picture.topLeft().toPoint());
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, topLeft.x(), topLeft.y(), int(picture.width()), int(picture.height()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    QImage shown;
    const bool textShown = waitUntil(
        [&] {
            shown = screenPicture();
            return countAway(shown, blue, 40, whole) > textInFile / 2;
        },
        10);
    keep(shown, QStringLiteral("preview_after_export"));
    EXPECT_TRUE(textShown) << "the preview shows no text at " << playhead.seconds() << " s";
    EXPECT_EQ(ZQAVBuilder::sharedInstance().player()->currentTime(), playhead) << "the playhead stays";
    EXPECT_GE(e2e::psnr(shown, exported), 30.0) << "the preview shows what the file holds";
}

}  // namespace
