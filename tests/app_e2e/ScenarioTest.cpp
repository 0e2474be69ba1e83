// Morvella as a user drives it, from the first launch to the export, through the program's own start-up
// path on the X display: the start window, an import by a dropped folder, clips added by the library's
// add buttons and drops, edits, the preview played with the space key, Save As, a reopen from the recent
// list, exports, and bad input. After every step the timeline, the project and the engine must agree, and
// a screenshot is saved (<build>/renders/scenario) and read at a few pixels chosen for the step.
#include "tests/app_e2e/ScenarioSupport.h"
#include "tests/app_timeline/TimelineTestSupport.h"
#include "tests/engine_integration/IntegrationSupport.h"
#include "tests/frameworks/WidgetEvents.h"
#include "tests/support/AppTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Play/ZQAVPlayerLayer.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/grid/JXGridViewItemBase.h"
#include "app/library/media/ZQMediaEmptyView.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ShellProgram.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWaveView.h"
#include "app/timeline/MainRowMenus.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"
#include "platform/media/Player.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCursor>
#include <QWheelEvent>
#include <QWindow>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

using scenario::dragAndDrop;
using scenario::dragFirstItem;
using scenario::dragOver;
using scenario::screenshot;
using scenario::waitUntil;

constexpr double kFrame = 1.0 / 30.0;

// A drag of the slider's knob to the point whose value is nearest `value`, as a mouse makes it.
void dragSlider(ZQSlider* slider, double value) {
    ASSERT_TRUE(slider);
    ASSERT_TRUE(slider->isVisible()) << slider->objectName().toStdString();
    double best = 0, bestError = 1e300;
    for (int x = 0; x <= slider->width(); ++x) {
        const double error = std::abs(slider->valueForPoint(QPointF(x, slider->height() / 2.0)) - value);
        if (error < bestError) bestError = error, best = x;
    }
    const QPointF knob = slider->knobCenter();
    const QPointF to(best, slider->height() / 2.0);
    events::press(slider, knob);
    events::drag(slider, (knob + to) / 2);
    events::drag(slider, to);
    events::release(slider, to);
}

// A drag of the knob to `fraction` of the slider's width (0 the left end, 1 the right).
void dragSliderAlong(ZQSlider* slider, double fraction) {
    ASSERT_TRUE(slider);
    dragSlider(slider, slider->valueForPoint(QPointF(slider->width() * fraction, slider->height() / 2.0)));
}

// A press at the first point of `path`, a drag through the others in steps and a release at the last
// (points of `target`), delivered through the window as the window system delivers them; a hover at the
// press first, as the pointer arrives there (the clip handles pick a move or an edge trim from the hover).
// The pointer itself is put at the press: the timeline reads it when a drag starts.
void mouseDrag(QWidget* target, const QList<QPoint>& path, const std::function<void()>& beforeRelease = {}) {
    ASSERT_TRUE(target && target->isVisible());
    ASSERT_GE(path.size(), 2);
    QWidget* top = target->window();
    QWindow* handle = top->windowHandle();
    ASSERT_TRUE(handle);
    const QPoint a = target->mapTo(top, path.first());
    QCursor::setPos(top->mapToGlobal(a));
    QTest::mouseMove(handle, a);
    QTest::mousePress(handle, Qt::LeftButton, {}, a);
    constexpr int kSteps = 8;
    QPoint at = a;
    for (qsizetype leg = 1; leg < path.size(); ++leg) {
        const QPoint from = at, to = target->mapTo(top, path[leg]);
        for (int i = 1; i <= kSteps; ++i) QTest::mouseMove(handle, at = from + (to - from) * i / kSteps);
    }
    if (beforeRelease) beforeRelease();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
}

// Whether a press at `at` of `view` would reach it (nothing covers it, it lies in the visible part).
bool reachable(QWidget* view, QPoint at) {
    QWidget* top = view->window();
    QWidget* hit = top->childAt(view->mapTo(top, at));
    return hit && (hit == view || view->isAncestorOf(hit));
}

// The timeline's rows scrolled with the mouse wheel until `at` of `view` can be pressed.
void scrollIntoReach(ZQTrackView* timeline, QWidget* view, QPoint at) {
    QWidget* viewport = timeline->scrollView()->viewport();
    for (int turn = 0; turn < 20 && !reachable(view, at); ++turn) {
        const QPoint inViewport = view->mapTo(viewport, at);
        const int notch = inViewport.y() > viewport->height() / 2 ? -120 : 120;
        const QPointF over(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(over, viewport->mapToGlobal(over), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(reachable(view, at)) << "the wheel brings the clip into view";
}

// A click on a button as a user makes it.
void clickOn(QWidget* button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

class ScenarioTest : public apptest::AppFixture {
  protected:
    void SetUp() override {
        apptest::AppFixture::SetUp();
        // Playback, delayed steps and the import's settle steps run on the real clock, as for a user.
        core::MainQueue::setClock(nullptr);
        ShellPanels::reset();
        ShellHooks::reset();
        ShellHooks::current().exit = [this](int code) { exits << code; };
        ShellHooks::current().checkSilent = [this] { ++updateChecks; };
        media = QDir(root()).filePath(QStringLiteral("Media"));
        ASSERT_TRUE(QDir().mkpath(media));
        for (const char* name : {"clip_a.mp4", "clip_b.mp4", "picture.png", "music.mp3", "photo.heic"}) {
            const QString from = testsupport::fixture(QStringLiteral("scenario/") + name);
            ASSERT_TRUE(QFile::copy(from, path(name))) << name;
        }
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

    QString path(const QString& name) const { return QDir(media).filePath(name); }

    // Waits until the engine has rebuilt its player for the last edit: no "updatePlayer" for 0.8 s.
    void settleEngine() {
        apptest::NotificationRecorder updates({QStringLiteral("updatePlayer")});
        int seen = -1;
        for (int round = 0; round < 10 && seen != updates.count(QStringLiteral("updatePlayer")); ++round) {
            seen = updates.count(QStringLiteral("updatePlayer"));
            waitUntil([] { return false; }, 0.8);
        }
    }
    ZQMainWindow* window() const { return program->delegate().window(); }
    ZQTrackView* timeline() const { return qobject_cast<ZQTrackView*>(window()->trackView()); }
    ZQAVPreView* preview() const { return qobject_cast<ZQAVPreView*>(window()->preView()); }
    ZQTrackManager& project() const { return ZQTrackManager::trackManager(); }
    ZQMediaLibraryView* library() const {
        return window()->findChild<ZQMediaLibraryView*>(QStringLiteral("mediaLibraryView"));
    }

    // The project's track types in list order.
    QList<uint32_t> trackTypes() const {
        QList<uint32_t> types;
        for (const auto& track : project().tracklists()) types << track->trackType();
        return types;
    }
    int rowOfType(uint32_t type, int nth = 0) const {
        const auto& tracks = project().tracklists();
        for (int i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->trackType() == type && nth-- == 0) return i;
        }
        return -1;
    }
    qsizetype itemsOn(uint32_t type) const {
        const int row = rowOfType(type);
        return row < 0 ? 0 : project().tracklists()[row]->trackItems().size();
    }
    // The items on all the tracks of `type`.
    qsizetype itemsOnAll(uint32_t type) const {
        qsizetype count = 0;
        for (const auto& track : project().tracklists())
            if (track->trackType() == type) count += track->trackItems().size();
        return count;
    }

    // What every step ends with: the three views of the timeline agree, and the window's picture.
    // A clip's thumbnail tiles come from the thumbnail cache's workers, and on a busy machine after the
    // repaints of the step that added the clip: waits until the strip at the left of `view` shows `colour`.
    bool stripShows(QWidget* view, const QColor& colour) {
        return waitUntil([&] {
            const QImage now = view->grab().toImage();
            return scenario::near(now.pixelColor(8, view->height() / 2), colour, 40);
        }, 10);
    }
    QImage checkpoint(const QString& name) {
        waitUntil([] { return false; }, 0.15);  // the repaints of the step
        EXPECT_EQ(scenario::timelineDisagreement(), QString()) << name.toStdString();
        const auto problem = timelinetest::timelineProblem(*timeline());
        EXPECT_FALSE(problem) << name.toStdString() << ": " << problem.value_or(QString()).toStdString();
        return screenshot(window(), name);
    }

    void launch();
    void chooseWideScreen();
    void importFolder();
    void addClips();
    void addTextTemplate();
    void addTransition();
    void addFilter();
    void editClipA();
    void cropAndBlur();
    void splitClipB();
    void snapTextClip();
    void trimPicture();
    void detachClipASound();
    void muteMainTrack();
    // The point of the timeline's rows at `seconds`, in `row`'s points.
    double xOfTime(double seconds) const { return TimelineGeometry::pointsForSeconds(seconds, project().timeScale()); }
    std::shared_ptr<ZQAVBaseItem> itemOf(uint32_t type, qsizetype index) const {
        return project().tracklists()[rowOfType(type)]->trackItems().value(index);
    }
    // The clip view that shows `item` on its row; null when none.
    ZQBasicTrackView* clipView(const std::shared_ptr<ZQAVBaseItem>& item) const {
        for (ZQBasicTrackView* view : timeline()->findChildren<ZQBasicTrackView*>()) {
            if (view->trackItem() == item && view->isVisible()) return view;
        }
        return nullptr;
    }
    std::shared_ptr<ZQAVVideoItem> clipA() const {
        return std::dynamic_pointer_cast<ZQAVVideoItem>(project().tracklists()[rowOfType(ZQTrackTypeVideo)]->trackItems().first());
    }
    // A point of the clip at `x` where the clip itself is under the pointer: its middle height, or above or
    // below a transition's badge that covers it (a press there selects the transition, not the clip).
    static QPoint uncovered(ZQBasicTrackView* view, int x) {
        for (int y : {view->height() / 2, view->height() - 4, 4}) {
            if (!qobject_cast<ZQTransforTrackView*>(view->childAt(QPoint(x, y)))) return {x, y};
        }
        return {x, view->height() / 2};
    }
    // Selects the clip by a click on it, then opens the video panel with the toolbar's edit button.
    QWidget* openVideoPanel(const std::shared_ptr<ZQAVBaseItem>& item) {
        return openPanel(item, timeline()->trackEditBtn(), ShellPanels::kVideo);
    }
    // Selects the clip by a click on it, then opens the panel of `kind` with that toolbar button.
    QWidget* openPanel(const std::shared_ptr<ZQAVBaseItem>& item, QWidget* button, ShellPanels::EditKind kind) {
        ZQBasicTrackView* view = clipView(item);
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        // The press lands on whatever the clip shows there, as under a pointer: at its centre, or above or
        // below a badge that covers the centre (a transition's badge selects the transition, not the clip).
        const QPoint at = uncovered(view, view->width() / 2);
        QWidget* under = view->childAt(at);
        QWidget* target = under ? under : view;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, at));
        waitUntil([&] { return timeline()->selectedItem() == item; }, 5);
        EXPECT_EQ(timeline()->selectedItem(), item);
        clickOn(button);
        QWidget* panel = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            panel = window()->editPanel(kind);
            return panel && panel->isVisible();
        }, 5));
        return panel;
    }
    void previewPlayback();
    void saveAs();
    void reopen();
    void exportMp4();
    void exportM4a();
    void badInput();

    std::unique_ptr<ShellProgram> program;
    QList<int> exits;
    int updateChecks = 0;
    QString media;
    QString savedProject;
    double musicStart = 0;
    // Where clip A's detached sound plays.
    double detachedStart = 0, detachedEnd = 0;
    int64_t transitionKept = 0;
    QRectF cropKept;
    QList<QRectF> blurKept;
    double textStartKept = -1;
    // Frames of the timeline rendered on the player's path before saving, at kCompareTimes.
    QList<QImage> framesBeforeSave;
    static inline const QList<double> kCompareTimes = {0.2, 1.2, 2.5};
};

// 1. The first launch with no frame ratio chosen shows the start window; 16:9 opens the main window with
// its four default rows.
void ScenarioTest::launch() {
    AppSettings::setDefaultFrameRatio(-1);
    program = std::make_unique<ShellProgram>(QStringList{QStringLiteral("Morvella")});
    ASSERT_FALSE(program->handOver()) << "no other instance runs in this case's runtime folder";
    program->start(ShellProgram::Services::Keep);
    ASSERT_EQ(&core::DesktopServices::instance(), &desktop()) << "the start-up keeps the test's services";
    ASSERT_EQ(&CommPowerService::instance(), &power());
    ASSERT_TRUE(waitUntil([&] {
        auto* start = program->delegate().mainSelectWindow();
        return start && start->isVisible();
    }));
    ZQMainSelectWindow* start = program->delegate().mainSelectWindow();
    EXPECT_FALSE(program->delegate().window());
    waitUntil([] { return false; }, 0.3);
    const QImage image = screenshot(start, QStringLiteral("01_start_window"));
    EXPECT_EQ(image.size(), QSize(ZQMainSelectWindow::kWidth, ZQMainSelectWindow::kHeight));
    EXPECT_TRUE(start->ratio169Button()->isVisible());
}

void ScenarioTest::chooseWideScreen() {
    ZQMainSelectWindow* start = program->delegate().mainSelectWindow();
    ASSERT_TRUE(start);
    QTest::mouseClick(start->ratio169Button(), Qt::LeftButton, {}, start->ratio169Button()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible() && window()->openGLStarted(); }));
    EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), 0);
    ASSERT_TRUE(timeline());
    ASSERT_TRUE(preview());
    ASSERT_TRUE(library());
    EXPECT_EQ(trackTypes(), (QList<uint32_t>{ZQTrackTypeVideo, ZQTrackTypePictureInPicture, ZQTrackTypeText, ZQTrackTypeAudio}));
    EXPECT_EQ(timeline()->numberOfRows(), 4);
    EXPECT_TRUE(ShellPanels::waitingSlots().isEmpty()) << ShellPanels::waitingSlots().join(", ").toStdString();
    EXPECT_EQ(updateChecks, 2) << "at launch and at the switch to the main window";
    // A desktop makes the shown window the active one; a bare X server leaves that to the test.
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    const QImage image = checkpoint(QStringLiteral("02_main_window"));
    ASSERT_EQ(image.size(), window()->size());
    QWidget* surface = preview();
    EXPECT_TRUE(scenario::near(scenario::pixelOf(image, window(), surface, surface->rect().center()), Qt::black, 4))
        << "an empty timeline shows black";
    EXPECT_TRUE(library()->emptyView()->isVisible());
}

// 2. The fixture folder dropped on the media library: the sheet counts its files and ends; five entries,
// each with its cover.
void ScenarioTest::importFolder() {
    ZQMediaLibraryView* panel = library();
    ASSERT_TRUE(panel->isVisible());
    QStringList counts;
    ASSERT_TRUE(scenario::dropFiles(panel, {media}, panel->rect().center()));
    ASSERT_TRUE(waitUntil([&] {
        auto* sheet = scenario::shown<QLabel>(QStringLiteral("countField"));
        if (sheet && (counts.isEmpty() || counts.last() != sheet->text())) counts << sheet->text();
        return panel->dataArray().size() == 5 && !scenario::shown<QLabel>(QStringLiteral("countField"));
    }, 60)) << counts.join(" | ").toStdString();
    EXPECT_GE(counts.size(), 2) << "the sheet counts up: " << counts.join(" | ").toStdString();
    QStringList names;
    for (const auto& record : panel->dataArray()) {
        names << QFileInfo(record->filePath()).fileName();
        // Pictures and videos keep a cover made from their frames; a sound shows the music badge. Covers are
        // written in the background and may still be on their way when the sheet goes.
        if (!record->filePath().endsWith(QLatin1String(".mp3"))) {
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(record->coverPath()); }))
                << record->filePath().toStdString();
        }
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"clip_a.mp4", "clip_b.mp4", "music.mp3", "photo.heic", "picture.png"}));
    ASSERT_TRUE(waitUntil([&] { return !panel->emptyView()->isVisible(); }));
    const QImage image = checkpoint(QStringLiteral("03_imported"));
    // Every entry's picture is drawn: the grid's first item shows its cover, not the grid's background.
    JXGridView* grid = panel->gridView();
    for (int i = 0; i < 5; ++i) {
        auto* item = qobject_cast<JXGridViewItem*>(grid->shownItem(i));
        ASSERT_TRUE(item) << i;
        EXPECT_FALSE(item->itemImage().isNull()) << i;
    }
}

// 3. Clip A, clip B and the picture by their add buttons (main row, in that order); the mp3 dropped on
// the audio row.
void ScenarioTest::addClips() {
    ZQMediaLibraryView* panel = library();
    JXGridView* grid = panel->gridView();
    auto addByButton = [&](const QString& name) {
        SCOPED_TRACE(name.toStdString());
        int index = -1;
        for (int i = 0; i < panel->dataArray().size(); ++i) {
            if (QFileInfo(panel->dataArray()[i]->filePath()).fileName() == name) index = i;
        }
        ASSERT_GE(index, 0);
        auto* item = qobject_cast<JXGridViewItem*>(grid->shownItem(index));
        ASSERT_TRUE(item);
        // The pointer over the item shows its add button.
        QTest::mouseMove(grid, item->geometry().center());
        auto* button = item->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }, 5)) << "the add button shows on hover";
        const qsizetype before = itemsOn(ZQTrackTypeVideo);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeVideo) == before + 1; }, 10));
    };
    ASSERT_NO_FATAL_FAILURE(addByButton(QStringLiteral("clip_a.mp4")));
    ASSERT_NO_FATAL_FAILURE(addByButton(QStringLiteral("clip_b.mp4")));
    ASSERT_NO_FATAL_FAILURE(addByButton(QStringLiteral("picture.png")));
    const auto& main = project().tracklists()[rowOfType(ZQTrackTypeVideo)]->trackItems();
    ASSERT_EQ(main.size(), 3);
    auto a = std::dynamic_pointer_cast<ZQAVVideoItem>(main[0]);
    auto b = std::dynamic_pointer_cast<ZQAVVideoItem>(main[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(QFileInfo(a->assetUrl().toLocalFile()).fileName(), "clip_a.mp4");
    EXPECT_EQ(QFileInfo(b->assetUrl().toLocalFile()).fileName(), "clip_b.mp4");
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVPhotoItem>(main[2]));
    EXPECT_NEAR(main[1]->startTime().seconds(), 2.0, 0.05);
    EXPECT_TRUE(project().projectChange());

    const int audioRow = rowOfType(ZQTrackTypeAudio);
    ASSERT_GE(audioRow, 0);
    ZQBasicTrackTableCellView* row = timeline()->rowAt(audioRow);
    ASSERT_TRUE(scenario::dropFiles(row, {path("music.mp3")}, QPoint(20, row->height() / 2)));
    ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeAudio) == 1; }, 10));
    const auto music = project().tracklists()[rowOfType(ZQTrackTypeAudio)]->trackItems().first();
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVAudioItem>(music));
    EXPECT_NEAR(music->timeRange().duration.seconds(), 3.0, 0.1);
    musicStart = music->startTime().seconds();
    EXPECT_GT(musicStart, 0.4) << "the music starts where it was dropped";
    // Clip A's strip on the main row shows its blue frames.
    ZQBasicTrackTableCellView* mainRow = timeline()->rowAt(rowOfType(ZQTrackTypeVideo));
    EXPECT_TRUE(stripShows(mainRow, QColor(0x28, 0x50, 0xC8))) << "clip A's thumbnails come";
    const QImage image = checkpoint(QStringLiteral("04_added"));
    const QColor strip = scenario::pixelOf(image, window(), mainRow, QPoint(8, mainRow->height() / 2));
    EXPECT_TRUE(scenario::near(strip, QColor(0x28, 0x50, 0xC8), 40)) << strip.name().toStdString();
}

// A text template dragged from the text library's grid onto the text row. The grid's drag runner stands
// in for the window system's drag: inside it the drag events reach the row as the window would send them.
void ScenarioTest::addTextTemplate() {
    window()->sideBar(window()->sideBar(), 1);
    auto* library = window()->findChild<QWidget*>(QStringLiteral("textLibraryView"));
    ASSERT_TRUE(library);
    ASSERT_TRUE(waitUntil([&] { return library->isVisible(); }, 5));
    JXGridView* grid = library->findChild<JXGridView*>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitUntil([&] { return grid->shownItem(0) != nullptr; }, 10));
    const int textRow = rowOfType(ZQTrackTypeText);
    ASSERT_GE(textRow, 0);
    ZQBasicTrackTableCellView* row = timeline()->rowAt(textRow);
    bool accepted = false;
    dragFirstItem(grid, [&](std::unique_ptr<QMimeData> mime, const QImage&, JXGridView*) {
        accepted = dragAndDrop(row, mime.get(), QPoint(30, row->height() / 2));
    });
    EXPECT_TRUE(accepted) << "the text row takes the template";
    ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeText) == 1; }, 10));
    window()->sideBar(window()->sideBar(), 0);
    checkpoint(QStringLiteral("04b_text_template"));
}

// The mean colour of a frame.
QColor meanColour(const QImage& frame) {
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    double r = 0, g = 0, b = 0;
    const double n = double(rgb.width()) * rgb.height();
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
    return QColor(int(r / n), int(g / n), int(b / n));
}

// A transition dragged from its library's grid onto clip A, through the grid's drag runner: clip A shows
// the transition's badge, the engine's clip carries its type, and inside the transition the player shows
// neither clip's colour alone.
void ScenarioTest::addTransition() {
    window()->sideBar(window()->sideBar(), 4);
    auto* library = window()->findChild<QWidget*>(QStringLiteral("transitionLibraryView"));
    ASSERT_TRUE(library);
    ASSERT_TRUE(waitUntil([&] { return library->isVisible(); }, 5));
    JXGridView* grid = library->findChild<JXGridView*>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitUntil([&] { return grid->shownItem(0) != nullptr; }, 10));
    const auto a = clipA();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->transitionType(), 0);
    ZQBasicTrackView* aView = clipView(a);
    ASSERT_TRUE(aView);
    ZQBasicTrackTableCellView* row = timeline()->rowAt(rowOfType(ZQTrackTypeVideo));
    QString dropped;
    bool accepted = false;
    auto player = ZQAVBuilder::sharedInstance().player();
    ASSERT_TRUE(player);
    // A double click previews the transition on the player; the drag that follows carries it to clip A.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->shownItem(0)->geometry().center());
    ASSERT_TRUE(waitUntil([&] { return player->isPreViewMode(); }, 5)) << "the double click previews the transition";
    bool previewBeforeDrop = false, previewAfterDrop = true;
    dragFirstItem(grid, [&](std::unique_ptr<QMimeData> mime, const QImage&, JXGridView*) {
        if (mime->hasUrls() && !mime->urls().isEmpty()) dropped = mime->urls().first().toLocalFile();
        previewBeforeDrop = player->isPreViewMode();
        accepted = dragAndDrop(row, mime.get(), aView->mapTo(row, aView->rect().center()));
        previewAfterDrop = player->isPreViewMode();
    });
    window()->sideBar(window()->sideBar(), 0);
    EXPECT_TRUE(dropped.endsWith(QLatin1String(".transition"))) << dropped.toStdString();
    EXPECT_TRUE(accepted) << "clip A takes the transition";
    EXPECT_TRUE(previewBeforeDrop) << "the preview plays while the transition is dragged";
    EXPECT_FALSE(previewAfterDrop) << "the drop ends the library's preview";
    ASSERT_TRUE(waitUntil([&] { return a->transitionType() != 0; }, 5)) << "the transition is on clip A";
    EXPECT_TRUE(a->containTransition()) << "the engine plays clip A into the next clip";
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(itemOf(ZQTrackTypeVideo, 1))->transitionType(), 0)
        << "only clip A";
    transitionKept = a->transitionType();
    auto* shown = qobject_cast<ZQVideoTrackPreviewView*>(clipView(a));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->hasTransforView()) << "clip A shows the transition's badge";
    ZQTransforTrackView* badge = shown->transforView();
    EXPECT_TRUE(badge->isVisible());
    // A click on clip A selects it; the preview shows the timeline.
    const QPoint press = shown->dragView()->mapFrom(shown, uncovered(shown, int(std::lround(xOfTime(0.3)))));
    QTest::mouseClick(shown->dragView(), Qt::LeftButton, {}, press);
    ASSERT_TRUE(waitUntil([&] { return timeline()->selectedItem() == a; }, 5));
    ASSERT_TRUE(waitUntil([&] { return !player->isPreViewMode(); }, 5)) << "the preview shows the timeline again";
    settleEngine();
    // The engine's redraw after the preview plays a few frames and pauses: wait until the picture stays.
    double still = -1;
    ASSERT_TRUE(waitUntil([&] {
        const auto& shownFrame = player->playerLayer()->currentFrame();
        const double now = shownFrame.isNull() ? -1 : shownFrame.time.seconds();
        const bool kept = player->avplayer()->rate() == 0.0 && now >= 0 && now == still;
        still = now;
        return kept && !waitUntil([&] { return player->avplayer()->rate() != 0.0; }, 1.0);
    }, 15)) << "the preview comes to rest";
    // Clip A's blue turns into clip B's orange over clip A: halfway the picture is neither.
    const QImage frame = e2e::playerFrameAt(ZQAVBuilder::sharedInstance(), media::Time::makeWithSeconds(1.0));
    ASSERT_FALSE(frame.isNull());
    const QColor mean = meanColour(frame);
    EXPECT_FALSE(scenario::near(mean, QColor(0x28, 0x50, 0xC8), 30))
        << "not clip A alone: " << mean.name().toStdString();
    EXPECT_FALSE(scenario::near(mean, QColor(0xD8, 0x8C, 0x28), 30))
        << "not clip B alone: " << mean.name().toStdString();
    const QImage image = checkpoint(QStringLiteral("04bb_transition"));
    // The badge is drawn over the clip: its middle is not the clip's bar.
    const QColor drawn = scenario::pixelOf(image, window(), badge, badge->rect().center());
    const QColor bar = scenario::pixelOf(image, window(), shown, QPoint(2, shown->height() - 3));
    EXPECT_FALSE(scenario::near(drawn, bar, 20)) << drawn.name().toStdString() << " " << bar.name().toStdString();
}

// A filter dragged from its library over the main row: a filter track appears below it, and the drop
// there puts the filter on it.
void ScenarioTest::addFilter() {
    window()->sideBar(window()->sideBar(), 2);
    auto* library = window()->findChild<QWidget*>(QStringLiteral("filterLibraryView"));
    ASSERT_TRUE(library);
    ASSERT_TRUE(waitUntil([&] { return library->isVisible(); }, 5));
    JXGridView* grid = library->findChild<JXGridView*>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitUntil([&] { return grid->shownItem(0) != nullptr; }, 10));
    const int mainRow = rowOfType(ZQTrackTypeVideo);
    const qsizetype rowsBefore = project().tracklists().size();
    bool appeared = false, accepted = false;
    dragFirstItem(grid, [&](std::unique_ptr<QMimeData> mime, const QImage&, JXGridView*) {
        ZQBasicTrackTableCellView* over = timeline()->rowAt(mainRow);
        const QPoint at(40, over->height() / 2);
        dragOver(over, mime.get(), at);
        appeared = waitUntil([&] { return rowOfType(ZQTrackTypeFilter) == mainRow + 1; }, 5);
        if (!appeared) return;
        QDragLeaveEvent leave;
        QApplication::sendEvent(over, &leave);
        ZQBasicTrackTableCellView* filterRow = timeline()->rowAt(rowOfType(ZQTrackTypeFilter));
        accepted = dragAndDrop(filterRow, mime.get(), at);
    });
    EXPECT_TRUE(appeared) << "a filter track appears below the main row";
    EXPECT_TRUE(accepted) << "the filter track takes the filter";
    ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeFilter) == 1; }, 10));
    EXPECT_EQ(project().tracklists().size(), rowsBefore + 1);
    window()->sideBar(window()->sideBar(), 0);
    checkpoint(QStringLiteral("04c_filter"));
}

// 4. The video panel on clip A: brightness and speed 2x, Cancel puts both back; then a brightness
// change kept with OK.
void ScenarioTest::editClipA() {
    const auto a = clipA();
    ASSERT_TRUE(a);
    const double brightness = a->brightness();
    const double end = a->startTime().seconds() + a->timeRange().duration.seconds();
    QWidget* panel = openVideoPanel(a);
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(dragSliderAlong(panel->findChild<ZQSlider*>(QStringLiteral("brightnessSlider")), 0.85));
    EXPECT_GT(a->brightness(), brightness + 0.1);
    ASSERT_NO_FATAL_FAILURE(dragSlider(panel->findChild<ZQSlider*>(QStringLiteral("speedSliderProgress")), 2.0));
    ASSERT_TRUE(waitUntil([&] { return std::abs(a->speed() - 2.0) < 0.05; }, 5)) << a->speed();
    waitUntil([] { return false; }, 0.5);
    EXPECT_NEAR(a->startTime().seconds() + a->timeRange().duration.seconds(), end / 2, 0.05)
        << "at twice the speed the clip lasts half as long";
    checkpoint(QStringLiteral("05a_video_panel"));
    clickOn(panel->findChild<QWidget*>(QStringLiteral("cancelBtn")));
    ASSERT_TRUE(waitUntil([&] { return !window()->editPanel(ShellPanels::kVideo); }, 5));
    waitUntil([] { return false; }, 0.5);
    EXPECT_DOUBLE_EQ(a->brightness(), brightness) << "Cancel restores the brightness";
    EXPECT_DOUBLE_EQ(a->speed(), 1.0) << "Cancel restores the speed";
    EXPECT_NEAR(a->startTime().seconds() + a->timeRange().duration.seconds(), end, 0.05);
    checkpoint(QStringLiteral("05b_video_cancelled"));

    panel = openVideoPanel(a);
    ASSERT_TRUE(panel);
    ASSERT_NO_FATAL_FAILURE(dragSliderAlong(panel->findChild<ZQSlider*>(QStringLiteral("brightnessSlider")), 0.75));
    const double kept = a->brightness();
    EXPECT_GT(kept, brightness + 0.05);
    clickOn(panel->findChild<QWidget*>(QStringLiteral("sureBtn")));
    ASSERT_TRUE(waitUntil([&] { return !window()->editPanel(ShellPanels::kVideo); }, 5));
    EXPECT_DOUBLE_EQ(a->brightness(), kept) << "OK keeps the change";
    checkpoint(QStringLiteral("05c_video_kept"));
}

// A crop of clip B (its right-top corner dragged in) and a blur area on clip A, both kept with OK.
void ScenarioTest::cropAndBlur() {
    const auto& main = project().tracklists()[rowOfType(ZQTrackTypeVideo)]->trackItems();
    const auto a = std::dynamic_pointer_cast<ZQAVMainItem>(main[0]);
    const auto b = std::dynamic_pointer_cast<ZQAVMainItem>(main[1]);
    ASSERT_TRUE(a && b);
    auto* crop = qobject_cast<ZQCutEditView*>(openPanel(b, timeline()->trackCutBtn(), ShellPanels::kCut));
    ASSERT_TRUE(crop);
    ASSERT_TRUE(waitUntil([&] { return crop->cutBgView()->hasPicture(); }, 10));
    const QRectF region = ClipPictureGeometry::inset(crop->dragView()->frame());
    ClipPictureArea* area = crop->cutBgView();
    const QPointF from(region.right() - 2, region.bottom() - 2), to(region.right() - 80, region.bottom() - 50);
    events::press(area->viewport(), QPointF(area->mapFromScene(from)));
    events::drag(area->viewport(), QPointF(area->mapFromScene((from + to) / 2)));
    events::drag(area->viewport(), QPointF(area->mapFromScene(to)));
    events::release(area->viewport(), QPointF(area->mapFromScene(to)));
    EXPECT_FALSE(b->cropFrame().isEmpty()) << "the drag crops clip B";
    checkpoint(QStringLiteral("05d_crop_panel"));
    clickOn(crop->findChild<QWidget*>(QStringLiteral("sureBtn")));
    // OK hides the panel (the main window releases it with the next edit).
    ASSERT_TRUE(waitUntil([&] { return !crop->isVisible(); }, 5));
    cropKept = b->cropFrame();
    EXPECT_FALSE(cropKept.isEmpty());

    QWidget* blur = openPanel(a, timeline()->trackGaussEditBtn(), ShellPanels::kGauss);
    ASSERT_TRUE(blur);
    const qsizetype areas = a->gaussAreas().size();
    clickOn(blur->findChild<QWidget*>(QStringLiteral("addItemBtn")));
    ASSERT_TRUE(waitUntil([&] { return a->gaussAreas().size() == areas + 1; }, 5)) << "Add makes a blur area";
    checkpoint(QStringLiteral("05e_blur_panel"));
    clickOn(blur->findChild<QWidget*>(QStringLiteral("sureBtn")));
    ASSERT_TRUE(waitUntil([&] { return !blur->isVisible(); }, 5));
    blurKept = a->gaussAreas();
    EXPECT_EQ(blurKept.size(), areas + 1);
    checkpoint(QStringLiteral("05f_crop_and_blur"));
}

// Clip B split at the playhead: a click on clip B selects it and puts the playhead where it was clicked;
// the toolbar's split button cuts it there into two clips that play on one after the other.
void ScenarioTest::splitClipB() {
    const auto b = itemOf(ZQTrackTypeVideo, 1);
    ASSERT_TRUE(b);
    const double bStart = b->startTime().seconds();
    const double bEnd = b->insertRange().end().seconds();
    const auto picture = itemOf(ZQTrackTypeVideo, 2);
    ZQBasicTrackView* view = clipView(b);
    ASSERT_TRUE(view);
    ZQDragView* handle = view->dragView();
    ASSERT_TRUE(handle);
    // 0.6 s into clip B.
    const QPoint at(int(std::lround(xOfTime(0.6))), handle->height() / 2);
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return timeline()->selectedItem() == b; }, 5));
    const double cut = timeline()->timeShaftView()->currentTime();
    EXPECT_NEAR(cut, bStart + 0.6, 0.1) << "the playhead goes where clip B was clicked";
    ASSERT_TRUE(timeline()->trackTrimBtn()->isEnabled()) << "a selected main clip can be split";
    clickOn(timeline()->trackTrimBtn());
    ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeVideo) == 4; }, 5)) << "the split makes two clips of B";
    settleEngine();
    const auto first = itemOf(ZQTrackTypeVideo, 1), second = itemOf(ZQTrackTypeVideo, 2);
    EXPECT_EQ(first, b);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZQAVVideoItem>(second));
    EXPECT_EQ(QFileInfo(second->assetUrl().toLocalFile()).fileName(), "clip_b.mp4");
    EXPECT_NEAR(second->startTime().seconds(), cut, 1.0 / 600);
    EXPECT_EQ(first->insertRange().end(), second->startTime()) << "the parts meet at the cut";
    EXPECT_NEAR(second->insertRange().end().seconds(), bEnd, 1.0 / 300) << "the parts last as long as B did";
    EXPECT_EQ(itemOf(ZQTrackTypeVideo, 3), picture);
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(second)->cropFrame(), cropKept) << "the second part keeps the crop";
    // Either side of the cut the player shows clip B's orange.
    for (double t : {cut - 0.2, cut + 0.2}) {
        const QImage frame = e2e::playerFrameAt(ZQAVBuilder::sharedInstance(), media::Time::makeWithSeconds(t));
        ASSERT_FALSE(frame.isNull()) << t;
        const QColor centre = frame.pixelColor(frame.width() / 4, frame.height() / 2);
        EXPECT_TRUE(scenario::near(centre, QColor(0xD8, 0x8C, 0x28), 40)) << t << " " << centre.name().toStdString();
    }
    // Both parts show on the main row: two clip views, the second starting at the cut.
    ZQBasicTrackView* secondView = clipView(second);
    ASSERT_TRUE(secondView);
    EXPECT_TRUE(stripShows(secondView, QColor(0xD8, 0x8C, 0x28))) << "the second part's thumbnails come";
    const QImage image = checkpoint(QStringLiteral("05g_split"));
    EXPECT_NEAR(secondView->frame().x(), xOfTime(cut), 2.0);
    ZQBasicTrackTableCellView* mainRow = timeline()->rowAt(rowOfType(ZQTrackTypeVideo));
    const QColor strip = scenario::pixelOf(image, window(), secondView, QPoint(8, secondView->height() / 2));
    EXPECT_TRUE(scenario::near(strip, QColor(0xD8, 0x8C, 0x28), 40)) << strip.name().toStdString();
    EXPECT_TRUE(mainRow->isAncestorOf(secondView));
}

// The text clip dragged along its row until its left edge comes near the music's end: it snaps there,
// rather than staying where it was let go.
void ScenarioTest::snapTextClip() {
    const auto text = itemOf(ZQTrackTypeText, 0);
    ASSERT_TRUE(text);
    const double duration = text->timeRange().duration.seconds();
    const double target = itemOf(ZQTrackTypeAudio, 0)->insertRange().end().seconds();
    ZQBasicTrackView* view = clipView(text);
    ASSERT_TRUE(view);
    ZQDragView* handle = view->dragView();
    ASSERT_TRUE(handle);
    const QPoint from(handle->width() / 2, handle->height() / 2);
    ASSERT_NO_FATAL_FAILURE(scrollIntoReach(timeline(), handle, from));
    // Let go with the left edge 1 to 2 points past the music's end, nearer to it than to any other clip's
    // edge.
    const QPoint letGo = from + QPoint(int(std::lround(xOfTime(target) + 1.5 - view->frame().x())), 0);
    ASSERT_GT(letGo.x() - from.x(), 12) << "a drag of some length";
    bool guideShown = false;
    ASSERT_NO_FATAL_FAILURE(mouseDrag(handle, {from, letGo},
                                      [&] { guideShown = timeline()->adsorbTimeLineView()->isVisible(); }));
    EXPECT_TRUE(guideShown) << "the snap guide shows while the edge is near the music's end";
    ASSERT_TRUE(waitUntil([&] { return !timeline()->dragView() || !timeline()->trackViewNeedDrag(); }, 5));
    waitUntil([] { return false; }, 0.3);  // the re-pack after the drop
    const auto moved = itemOf(ZQTrackTypeText, 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved, text);
    // A left-edge snap starts the clip one unit (1/600 s) after the edge it meets, raised to whole units
    // first (the music's end lies between them).
    EXPECT_GT(moved->startTime().seconds(), target);
    EXPECT_LE(moved->startTime().seconds(), target + 2.0 / 600) << "the snap, not the points of the drop";
    EXPECT_NEAR(moved->timeRange().duration.seconds(), duration, 1.0 / 300) << "a move keeps the length";
    textStartKept = moved->startTime().seconds();
    settleEngine();
    const QImage image = checkpoint(QStringLiteral("05h_text_snapped"));
    ZQBasicTrackView* shown = clipView(moved);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->frame().x(), xOfTime(target), 1.0);
    EXPECT_FALSE(timeline()->adsorbTimeLineView()->isVisible()) << "the guide goes with the drop";
    // The clip is drawn from the snap on: inside it the row shows the clip, just left of it the empty row.
    ZQBasicTrackTableCellView* row = timeline()->rowAt(rowOfType(ZQTrackTypeText));
    const QPoint left = shown->mapTo(row, QPoint(0, shown->height() / 2)) - QPoint(6, 0);
    const QColor before = scenario::pixelOf(image, window(), row, left);
    const QColor inside = scenario::pixelOf(image, window(), shown, QPoint(shown->width() / 2, shown->height() / 2));
    EXPECT_FALSE(scenario::near(before, inside, 20)) << before.name().toStdString() << " " << inside.name().toStdString();
}

// The picture's right edge dragged a second to the left: the picture lasts a second less and the
// timeline ends earlier.
void ScenarioTest::trimPicture() {
    const auto picture = itemOf(ZQTrackTypeVideo, 3);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZQAVPhotoItem>(picture));
    const double start = picture->startTime().seconds();
    const double duration = picture->insertRange().duration.seconds();
    ASSERT_GT(duration, 2.0);
    ZQBasicTrackView* view = clipView(picture);
    ASSERT_TRUE(view);
    ZQDragView* handle = view->dragView();
    // A click selects it (its edges take trims only then).
    ASSERT_NO_FATAL_FAILURE(scrollIntoReach(timeline(), handle, handle->rect().center()));
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
    ASSERT_TRUE(waitUntil([&] { return timeline()->selectedItem() == picture; }, 5));
    view = clipView(picture);
    ASSERT_TRUE(view);
    handle = view->dragView();
    const QPoint edge(handle->width() - 2, handle->height() / 2);
    ASSERT_NO_FATAL_FAILURE(scrollIntoReach(timeline(), handle, edge));
    ASSERT_NO_FATAL_FAILURE(mouseDrag(handle, {edge, edge - QPoint(int(std::lround(xOfTime(1.0))), 0)}));
    ASSERT_TRUE(waitUntil([&] { return picture->insertRange().duration.seconds() < duration - 0.5; }, 5))
        << "the edge drag shortens the picture: " << picture->insertRange().duration.seconds();
    EXPECT_NEAR(picture->insertRange().duration.seconds(), duration - 1.0, 0.1);
    EXPECT_NEAR(picture->startTime().seconds(), start, 1.0 / 300) << "a right trim keeps the start";
    settleEngine();
    EXPECT_NEAR(ZQAVBuilder::sharedInstance().videoTrack()->timeRange().end().seconds(),
                picture->insertRange().end().seconds(), 1.0 / 30)
        << "the engine's main track ends with the trimmed picture";
    checkpoint(QStringLiteral("05i_picture_trimmed"));
    ZQBasicTrackView* shown = clipView(picture);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->frame().width(), xOfTime(picture->insertRange().duration.seconds()), 2.0);
}

// Clip A's sound detached from its menu (a right click on clip A, the detach entry): the sound becomes an
// audio item on an audio track, and clip A's waveform goes.
void ScenarioTest::detachClipASound() {
    const auto a = clipA();
    ASSERT_TRUE(a);
    ASSERT_FALSE(a->isSeparatedAudio());
    auto* view = qobject_cast<ZQVideoTrackPreviewView*>(clipView(a));
    ASSERT_TRUE(view);
    auto waveShown = [&] {
        for (ZQWaveView* wave : view->findChildren<ZQWaveView*>())
            if (wave->isVisible()) return true;
        return false;
    };
    EXPECT_TRUE(waveShown()) << "clip A shows its sound's waveform";
    const qsizetype audioItems = itemsOnAll(ZQTrackTypeAudio);
    auto* row = qobject_cast<ZQVideoTrackTableCellView*>(timeline()->rowAt(rowOfType(ZQTrackTypeVideo)));
    ASSERT_TRUE(row);
    ZQDragView* handle = view->dragView();
    const QPoint at = handle->mapFrom(view, uncovered(view, int(std::lround(xOfTime(0.5)))));
    ASSERT_NO_FATAL_FAILURE(scrollIntoReach(timeline(), handle, at));
    // The menu opens where the pointer is.
    QCursor::setPos(handle->mapToGlobal(at));
    QTest::mouseClick(handle, Qt::RightButton, {}, at);
    ZQMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = row->menu()) && menu->isVisible(); }, 5)) << "a right click opens clip A's menu";
    EXPECT_EQ(row->rightCheckDragView(), view);
    int entry = -1;
    const auto items = menu->items();
    for (int i = 0; i < items.size(); ++i)
        if (!items[i]->isSeparator() && items[i]->tag() == MainRowMenus::kAudioDetach) entry = i;
    ASSERT_GE(entry, 0) << "the menu has the detach entry";
    ASSERT_TRUE(menu->canChoose(entry));
    screenshot(menu, QStringLiteral("05j_clip_menu"));
    const QPoint over = menu->rowRect(entry).center();
    QTest::mouseMove(menu, over);
    QTest::mouseClick(menu, Qt::LeftButton, {}, over);
    ASSERT_TRUE(waitUntil([&] { return itemsOnAll(ZQTrackTypeAudio) == audioItems + 1; }, 10))
        << "the sound goes to an audio track";
    EXPECT_TRUE(a->isSeparatedAudio());
    EXPECT_TRUE(view->videoWithAudioSeparation());
    EXPECT_FALSE(waveShown()) << "clip A's waveform goes with its sound";
    // The detached sound lies on an audio track (in the first gap that holds it), as long as clip A.
    std::shared_ptr<ZQAVAudioItem> sound;
    for (const auto& track : project().tracklists()) {
        if (track->trackType() != ZQTrackTypeAudio) continue;
        for (const auto& item : track->trackItems())
            if (QFileInfo(item->assetUrl().toLocalFile()).fileName() == QLatin1String("clip_a.mp4"))
                sound = std::dynamic_pointer_cast<ZQAVAudioItem>(item);
    }
    ASSERT_TRUE(sound) << "an audio item of clip A's file";
    EXPECT_NEAR(sound->timeRange().duration.seconds(), a->timeRange().duration.seconds(), 1.0 / 30);
    detachedStart = sound->startTime().seconds();
    detachedEnd = detachedStart + sound->timeRange().duration.seconds();
    settleEngine();
    checkpoint(QStringLiteral("05j_sound_detached"));
}

// The main track muted from its header: the engine mutes its sound.
void ScenarioTest::muteMainTrack() {
    const int mainRow = rowOfType(ZQTrackTypeVideo);
    ZQImageTableCellView* header = timeline()->headerAt(mainRow);
    ASSERT_TRUE(header);
    QWidget* mute = header->musicBtn();
    ASSERT_TRUE(mute->isVisible());
    QTest::mouseClick(mute, Qt::LeftButton, {}, mute->rect().center());
    ASSERT_TRUE(waitUntil([&] { return project().tracklists()[mainRow]->Mute(); }, 5));
    checkpoint(QStringLiteral("05_main_muted"));
}

// 5. Space plays, a little real time passes, space pauses: the playheads moved and the surface shows the
// frame whose number matches the player's time; one frame forward; a press and drag on the ruler seeks;
// full screen and back.
void ScenarioTest::previewPlayback() {
    ZQAVPreView* panel = preview();
    // The trim left the playhead at the timeline's end: a click early in clip A brings it back there.
    {
        ZQBasicTrackView* a = clipView(clipA());
        ASSERT_TRUE(a);
        const QPoint at = a->dragView()->mapFrom(a, uncovered(a, int(std::lround(xOfTime(0.3)))));
        ASSERT_NO_FATAL_FAILURE(scrollIntoReach(timeline(), a->dragView(), at));
        QTest::mouseClick(a->dragView(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitUntil([&] { return timeline()->selectedItem() == clipA(); }, 5));
        EXPECT_NEAR(timeline()->timeShaftView()->currentTime(), 0.3, 0.1) << "the playhead where clip A was clicked";
    }
    settleEngine();
    auto player = ZQAVBuilder::sharedInstance().player();
    ASSERT_TRUE(player);
    const double startTime = player->currentTime().seconds();
    // Closed sheets gave the activation back to no window: a desktop's window manager would give it to
    // the main window again.
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(4, 4));
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    ASSERT_TRUE(focus == panel || panel->isAncestorOf(focus))
        << "a click on the preview gives it the keys";
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_GT(player->avplayer()->rate(), 0.0) << "space plays";
    ASSERT_TRUE(waitUntil([&] { return player->currentTime().seconds() > startTime + 0.3; }, 10))
        << "space starts playback";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(player->avplayer()->rate(), 0.0) << "space pauses";
    waitUntil([] { return false; }, 0.5);
    const double paused = player->currentTime().seconds();
    waitUntil([] { return false; }, 0.3);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), paused) << "space pauses";
    EXPECT_GT(paused, startTime);
    // The surface shows the frame of the paused time: the layer's frame is that time's, and the window
    // shows that picture.
    const auto layer = player->playerLayer();
    ASSERT_TRUE(waitUntil([&] {
        const media::PlayerFrame& frame = layer->currentFrame();
        return !frame.isNull() && std::abs(frame.time.seconds() - paused) <= kFrame + 1e-3;
    }, 10)) << "the layer shows the paused time's frame";
    const media::PlayerFrame shownFrame = layer->currentFrame();
    const QImage image = checkpoint(QStringLiteral("06_paused"));
    QWidget* content = panel->preContentView();
    const QRect onScreen(content->mapTo(window(), QPoint(0, 0)), content->size());
    const QImage surface = image.copy(onScreen);
    const QImage expected = shownFrame.image.copy(shownFrame.videoRect.toRect())
                                .scaled(surface.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GE(e2e::psnr(surface, expected), 30.0) << "the preview shows the player's frame";
    timeline()->update();
    const double playhead = timeline()->timeShaftView()->geometry().center().x();
    EXPECT_GT(playhead, 0.0);

    // One frame forward with the transport's next-frame button.
    clickOn(panel->findChild<QWidget*>(QStringLiteral("nextFpsBtn")));
    ASSERT_TRUE(waitUntil([&] { return player->currentTime().seconds() > paused + kFrame / 2; }, 5));
    EXPECT_NEAR(player->currentTime().seconds(), paused + kFrame, kFrame / 2 + 1e-3) << "one frame forward";

    // A seek by a press on the ruler and a drag to the left: both playheads follow the mouse by as much as
    // it moved, and the player goes to their time.
    {
        ASSERT_TRUE(waitUntil([&] { return std::abs(timeline()->timeShaftView()->currentTime() - player->currentTime().seconds()) < 0.1; }, 5))
            << "the playheads follow the player";
        ZQTimeLineView* ruler = timeline()->lineView();
        ZQTimeShaftView* rulerHead = ruler->timeShaftView();
        const double before = rulerHead->currentTime();
        ASSERT_GT(before, 0.5);
        const int back = int(std::lround(xOfTime(0.4)));
        const QPoint press(int(rulerHead->frame().center().x()) + 30, ruler->height() / 2);
        ASSERT_NO_FATAL_FAILURE(mouseDrag(ruler, {press, press - QPoint(back, 0)}));
        const double after = rulerHead->currentTime();
        EXPECT_NEAR(after, before - 0.4, 1.5 / xOfTime(1.0)) << "the playhead moves with the mouse";
        EXPECT_NEAR(timeline()->timeShaftView()->currentTime(), after, 1e-3) << "both playheads";
        ASSERT_TRUE(waitUntil([&] { return std::abs(player->currentTime().seconds() - after) < 1.0 / 600 + 1e-6; }, 5))
            << "the player seeks to the playhead: " << player->currentTime().seconds() << " for " << after;
        EXPECT_EQ(player->avplayer()->rate(), 0.0) << "a seek by the ruler leaves the player paused";
        const QImage image = checkpoint(QStringLiteral("06a_ruler_seek"));
        // The ruler's playhead is drawn where the mouse left it.
        const QColor head = scenario::pixelOf(image, window(), rulerHead, rulerHead->rect().center());
        EXPECT_GT(head.blue(), head.red() + 60) << "the blue playhead: " << head.name().toStdString();
    }

    // Full screen and back.
    clickOn(panel->findChild<QWidget*>(QStringLiteral("fullScreenBtn")));
    ASSERT_TRUE(waitUntil([&] { return panel->fullScreenWindow() && panel->fullScreenWindow()->isVisible(); }, 5));
    waitUntil([] { return false; }, 0.3);
    const QImage full = screenshot(panel->fullScreenWindow(), QStringLiteral("06b_full_screen"));
    ASSERT_EQ(full.size(), QSize(1280, 1024)) << "the full-screen window covers the screen";
    // A 16:9 picture on a 5:4 screen fills the width and sits on the bottom edge, black above.
    EXPECT_TRUE(scenario::near(full.pixelColor(640, 100), Qt::black, 4));
    EXPECT_GT(full.pixelColor(640, 1024 - 720 / 2).blue(), 150) << "clip A's blue";
    panel->onExitFullScreenAction();
    ASSERT_TRUE(waitUntil([&] { return !panel->fullScreenWindow() || !panel->fullScreenWindow()->isVisible(); }, 5));
    EXPECT_TRUE(content->isVisible());
    checkpoint(QStringLiteral("06c_full_screen_left"));
}

// 6. Save As into the documents folder: the title shows its name, the file exists, nothing is unsaved.
void ScenarioTest::saveAs() {
    for (double t : kCompareTimes) {
        framesBeforeSave << e2e::playerFrameAt(ZQAVBuilder::sharedInstance(), media::Time::makeWithSeconds(t));
        ASSERT_FALSE(framesBeforeSave.last().isNull()) << t;
    }
    savedProject = QDir(AppSettings::documentDir()).filePath(QStringLiteral("Holiday.ve"));
    QDir().mkpath(AppSettings::documentDir());
    chooser().scriptAnswer({savedProject});
    window()->mainMenu()->saveOhterFileItem()->trigger();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(savedProject) && !project().projectChange(); }, 10));
    EXPECT_EQ(chooser().requests.last().mode, FileChooserMode::Save);
    EXPECT_TRUE(window()->title().contains(QStringLiteral("Holiday"))) << window()->title().toStdString();
    EXPECT_EQ(project().currentFileName(), savedProject);
    checkpoint(QStringLiteral("07_saved"));
}

// 7. A new project, then the saved one from the recent list: everything as saved, the same frames.
void ScenarioTest::reopen() {
    window()->mainMenu()->createNewWorkWithRatio(0);
    ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeVideo) == 0; }, 10));
    checkpoint(QStringLiteral("08_new_project"));
    const QStringList recent = project().filePathList();
    ASSERT_TRUE(recent.contains(savedProject)) << recent.join(", ").toStdString();
    // The menu bar lists the recent projects as they were at start-up; the project saved in this run is
    // reached through the application's own recent list (the delegate's recent-project command).
    EXPECT_FALSE(window()->mainMenu()->actionNamed(QStringLiteral("recentProject0")));
    program->delegate().openSubFile(int(recent.indexOf(savedProject)));
    // The music and clip A's detached sound.
    ASSERT_TRUE(waitUntil([&] { return itemsOn(ZQTrackTypeVideo) == 4 && itemsOnAll(ZQTrackTypeAudio) == 2; }, 15));
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(project().currentFileName(), savedProject);
    EXPECT_TRUE(project().tracklists()[rowOfType(ZQTrackTypeVideo)]->Mute());
    EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), 0);
    const auto& reopened = project().tracklists()[rowOfType(ZQTrackTypeVideo)]->trackItems();
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(reopened[1])->cropFrame(), cropKept) << "the crop as saved";
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(reopened[0])->gaussAreas(), blurKept) << "the blur area as saved";
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(reopened[0])->transitionType(), transitionKept)
        << "the transition as saved";
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVVideoItem>(reopened[0])->isSeparatedAudio()) << "clip A's sound stays detached";
    ASSERT_EQ(itemsOn(ZQTrackTypeText), 1);
    EXPECT_NEAR(itemOf(ZQTrackTypeText, 0)->startTime().seconds(), textStartKept, 1.0 / 600) << "the text where it snapped";
    checkpoint(QStringLiteral("09_reopened"));
    for (int i = 0; i < kCompareTimes.size(); ++i) {
        const QImage frame =
            e2e::playerFrameAt(ZQAVBuilder::sharedInstance(), media::Time::makeWithSeconds(kCompareTimes[i]));
        EXPECT_GE(e2e::psnr(frame, framesBeforeSave[i]), 45.0) << "at " << kCompareTimes[i] << " s";
    }
}

// Chooses an entry of a dialog's pop-up box, as its menu does.
void pick(ZQComboBox* box, const QString& text) {
    ASSERT_TRUE(box->textList().contains(text)) << text.toStdString();
    box->setTitle(text);
    if (box->selectedBlock()) box->selectedBlock()(text, std::nullopt);
}

// The film's end: the latest end of a clip with media of its own (main, picture-in-picture and audio
// tracks). Texts, filters and overlays are drawn over the film and do not lengthen it: a text running on
// past the last clip is cut at the film's end.
double filmEnd() {
    double end = 0;
    for (const auto& track : ZQTrackManager::trackManager().tracklists()) {
        const uint32_t type = track->trackType();
        if (type != ZQTrackTypeVideo && type != ZQTrackTypePictureInPicture && type != ZQTrackTypeAudio) continue;
        for (const auto& item : track->trackItems())
            end = std::max(end, item->startTime().seconds() + item->timeRange().duration.seconds());
    }
    return end;
}

// Runs the export dialog for `format` (and `solution` when given) into the documents folder as `name`,
// through the progress window to its success panel; answers the written file's path.
QString runExport(ZQMainWindow* window, core::RecordingDesktopServices& desktop, const QString& format, const QString& solution, const QString& name,
                  const QString& shotPrefix) {
    window->mainMenu()->exportVideoItem()->trigger();
    ZQAVExportWindow* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = scenario::shown<ZQAVExportWindow>()) != nullptr; }, 5));
    if (!dialog) return {};
    pick(dialog->formatBox(), format);
    if (!solution.isEmpty()) pick(dialog->solutionBox(), solution);
    pick(dialog->positionBox(), QStringLiteral("Documents"));
    dialog->nameEditField()->selectAll();
    QTest::keyClicks(dialog->nameEditField(), name);
    screenshot(dialog, shotPrefix + QStringLiteral("_dialog"));
    QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton, {}, dialog->exportBtn()->rect().center());
    ZQAVExportProgressWindow* progress = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (progress = scenario::shown<ZQAVExportProgressWindow>()) != nullptr; }, 5));
    if (!progress) return {};
    QPointer<ZQAVExportProgressWindow> alive(progress);
    int largest = 0;
    EXPECT_TRUE(waitUntil([&] {
        if (alive) largest = std::max(largest, alive->progressView()->value());
        return !alive || alive->successView()->isVisible();
    }, 120));
    if (!alive) return {};
    EXPECT_EQ(alive->progressView()->value(), 100);
    EXPECT_EQ(alive->successField()->text(), QStringLiteral("Export successful"));
    screenshot(alive, shotPrefix + QStringLiteral("_success"));
    QTest::mouseClick(alive->successOKBtn(), Qt::LeftButton, {}, alive->successOKBtn()->rect().center());
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }, 5));
    // The finished export is shown in the file manager.
    EXPECT_FALSE(desktop.revealedPaths.isEmpty());
    return desktop.revealedPaths.isEmpty() ? QString() : desktop.revealedPaths.last();
}

// 8. The export dialog (MP4, 640x360, the documents folder), its progress and success; the file holds
// what the player shows, and the sound of the unmuted tracks only. Then the same project as M4A.
void ScenarioTest::exportMp4() {
    const double end = filmEnd();
    // The text was moved to run on past the trimmed picture, the film's last clip.
    const auto text = project().tracklists()[rowOfType(ZQTrackTypeText)]->trackItems().first();
    EXPECT_GT(text->insertRange().end().seconds(), end + 1.0);
    const QString file = runExport(window(), desktop(), QStringLiteral("MP4"), QStringLiteral("640x360"),
                                   QStringLiteral("Holiday"), QStringLiteral("10_export_mp4"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(AppSettings::documentDir()).absoluteFilePath());
    // The file takes the container's name as the dialog shows it for its extension.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Holiday.MP4"));
    const auto asset = media::Asset::load(file);
    ASSERT_TRUE(asset);
    EXPECT_NEAR(asset->duration().seconds(), end, kFrame + 1e-3);
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    ASSERT_FALSE(video.isEmpty());
    EXPECT_EQ(video.first().naturalSize(), QSize(640, 360));
    EXPECT_FALSE(asset->tracksWithMediaType(media::MediaType::Audio).isEmpty());

    for (double t : kCompareTimes) {
        const QImage exported = e2e::fileFrameAt(file, media::Time::makeWithSeconds(t));
        const QImage played = e2e::playerFrameAt(ZQAVBuilder::sharedInstance(), media::Time::makeWithSeconds(t))
                                  .scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GE(e2e::psnr(exported, played), 35.0) << "at " << t << " s";
    }
    const std::vector<float> sound = e2e::monoSamples(file);
    ASSERT_FALSE(sound.empty());
    // Clip B plays from 2 s to 4 s on the muted main track; the music (1 kHz, 3 s) from where it was dropped.
    EXPECT_LT(e2e::toneAmplitude(sound, 660, 2.2, 3.8), 0.01) << "the main track is muted";
    // Clip A's sound was detached to an audio track before the main track was muted: it still plays.
    EXPECT_GT(e2e::toneAmplitude(sound, 440, detachedStart + 0.2, detachedEnd - 0.2), 0.05) << "clip A's detached sound";
    EXPECT_LT(e2e::toneAmplitude(sound, 440, detachedEnd + 0.3, end), 0.01) << "clip A's sound has ended";
    EXPECT_GT(e2e::toneAmplitude(sound, 1000, musicStart + 0.2, musicStart + 2.8), 0.05) << "the music plays";
    EXPECT_LT(e2e::toneAmplitude(sound, 1000, musicStart + 3.3, end), 0.01) << "the music has ended";
    EXPECT_LT(e2e::toneAmplitude(sound, 1000, 0.0, musicStart - 0.2), 0.01) << "the music has not begun";
}

void ScenarioTest::exportM4a() {
    const QString file = runExport(window(), desktop(), QStringLiteral("M4A"), QString(), QStringLiteral("HolidaySound"),
                                   QStringLiteral("11_export_m4a"));
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const auto asset = media::Asset::load(file);
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->tracksWithMediaType(media::MediaType::Video).isEmpty());
    const std::vector<float> sound = e2e::monoSamples(file);
    EXPECT_GT(e2e::toneAmplitude(sound, 1000, musicStart + 0.2, musicStart + 2.8), 0.05);
    EXPECT_LT(e2e::toneAmplitude(sound, 660, 2.2, 3.8), 0.01);
    EXPECT_GT(e2e::toneAmplitude(sound, 440, detachedStart + 0.2, detachedEnd - 0.2), 0.05);
}

// 9. Bad input: a damaged project opened from the menu shows the error and leaves the project; a text
// file dropped on the timeline or the library is refused; a FIFO named like a movie in a dropped folder is
// skipped without blocking.
void ScenarioTest::badInput() {
    const QString damaged = QDir(root()).filePath(QStringLiteral("Damaged.ve"));
    {
        QFile in(savedProject);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().left(int(in.size() / 2)));
    }
    const qsizetype mainItems = itemsOn(ZQTrackTypeVideo);
    const QString before = project().currentFileName();
    chooser().scriptAnswer({damaged});
    window()->mainMenu()->openFileItem()->trigger();
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (alert = scenario::shown<QMessageBox>(ShellProject::kErrorAlertName)) != nullptr;
    }, 10)) << "a damaged project shows the error";
    screenshot(alert, QStringLiteral("20_damaged_project"));
    alert->accept();
    EXPECT_EQ(itemsOn(ZQTrackTypeVideo), mainItems);
    EXPECT_EQ(project().currentFileName(), before);
    EXPECT_EQ(scenario::timelineDisagreement(), QString());

    const QString text = QDir(root()).filePath(QStringLiteral("notes.txt"));
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a movie\n");
    }
    const qsizetype records = library()->dataArray().size();
    bool entered = true;
    EXPECT_FALSE(scenario::dropFiles(library(), {text}, library()->rect().center(), &entered));
    EXPECT_FALSE(entered);
    ZQBasicTrackTableCellView* row = timeline()->rowAt(rowOfType(ZQTrackTypeVideo));
    EXPECT_FALSE(scenario::dropFiles(row, {text}, QPoint(20, row->height() / 2)));
    waitUntil([] { return false; }, 0.5);
    EXPECT_EQ(itemsOn(ZQTrackTypeVideo), mainItems);
    EXPECT_EQ(library()->dataArray().size(), records);

    const QString folder = QDir(root()).filePath(QStringLiteral("WithPipe"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/x.mp4")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::copy(path("clip_b.mp4"), folder + QStringLiteral("/y.mp4")));
    ASSERT_TRUE(scenario::dropFiles(library(), {folder}, library()->rect().center()));
    ASSERT_TRUE(waitUntil([&] {
        return library()->dataArray().size() == records + 1 && !scenario::shown<QLabel>(QStringLiteral("countField"));
    }, 30)) << "the pipe is skipped and the import ends";
    checkpoint(QStringLiteral("21_bad_input"));
}

TEST_F(ScenarioTest, AUserMakesAFilmFromTheFirstLaunchToTheExport) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(chooseWideScreen());
    ASSERT_NO_FATAL_FAILURE(importFolder());
    ASSERT_NO_FATAL_FAILURE(addClips());
    ASSERT_NO_FATAL_FAILURE(addTextTemplate());
    ASSERT_NO_FATAL_FAILURE(addTransition());
    ASSERT_NO_FATAL_FAILURE(addFilter());
    ASSERT_NO_FATAL_FAILURE(editClipA());
    ASSERT_NO_FATAL_FAILURE(cropAndBlur());
    ASSERT_NO_FATAL_FAILURE(splitClipB());
    ASSERT_NO_FATAL_FAILURE(snapTextClip());
    ASSERT_NO_FATAL_FAILURE(trimPicture());
    ASSERT_NO_FATAL_FAILURE(detachClipASound());
    ASSERT_NO_FATAL_FAILURE(muteMainTrack());
    ASSERT_NO_FATAL_FAILURE(previewPlayback());
    ASSERT_NO_FATAL_FAILURE(saveAs());
    ASSERT_NO_FATAL_FAILURE(reopen());
    ASSERT_NO_FATAL_FAILURE(exportMp4());
    ASSERT_NO_FATAL_FAILURE(exportM4a());
    ASSERT_NO_FATAL_FAILURE(badInput());
}

}  // namespace
