// The timeline inside the real main window, driven as a user drives it: every edit after a save makes
// the next open ask first; a project change takes the selection and the toolbar state with it; the
// toolbar's Export button works in an opened project; every row stays reachable at the window's sizes;
// the Export button's title keeps clear of its icon in every language.
#include "TimelineTestSupport.h"
#include "tests/app_shell/ShellTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/MainRowMenus.h"
#include "app/timeline/TrackTableWidget.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQClipRowCellView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQTransforTrackView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

using shelltest::ShellFixture;

QString fixturePath(const char* name) {
    return testsupport::fixture(QString::fromLatin1(name));
}

class TimelineWindowTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        window->show();
        timeline = qobject_cast<ZQTrackView*>(window->trackView());
        ASSERT_TRUE(timeline) << "the main window hosts the real timeline";
        advance(0.5);
    }

    static void post(const QString& name, const QVariantMap& info = {}) {
        core::NotificationCenter::defaultCenter().post(name, {}, info);
    }
    // A file added as the libraries add it, then the add's delayed selection.
    void addFile(ZQTrackType type, const char* fixture) {
        post(AppNotification::NotificationAddToTrack,
             ZQTrackResourceInfo::withPath(type, fixturePath(fixture)));
        advance(1.0);
    }
    int rowOfType(uint32_t type) const {
        const auto& tracks = manager().tracklists();
        for (int i = 0; i < tracks.size(); ++i)
            if (tracks[i] && tracks[i]->trackType() == type && !tracks[i]->trackItems().isEmpty()) return i;
        return -1;
    }
    ZQBasicTrackView* clipOf(uint32_t type, int index = 0) const {
        const int row = rowOfType(type);
        ZQBasicTrackTableCellView* cell = timeline->rowAt(row);
        QList<ZQBasicTrackView*> clips;
        if (auto* main = qobject_cast<ZQVideoTrackTableCellView*>(cell))
            for (const auto& clip : main->trackItems()) clips.append(clip);
        if (auto* other = qobject_cast<ZQClipRowCellView*>(cell))
            for (const auto& clip : other->trackItems()) clips.append(clip);
        return index < clips.size() ? clips[index] : nullptr;
    }
    // A click on the clip as a user makes it: press and release on its drag handle.
    void clickClip(ZQBasicTrackView* clip) {
        ASSERT_TRUE(clip);
        QWidget* handle = clip->dragView();
        ASSERT_TRUE(handle->isVisible());
        const QPoint centre = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centre);
        advance(0.6);
    }
    void clickButton(QAbstractButton* button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        advance(0.6);
    }
    // The project as the cases start it: a video on the main row, a song and a picture-in-picture video,
    // saved to its own file.
    void makeSavedProject(const QString& name) {
        addFile(ZQTrackTypeVideo, "clip_av.mp4");
        addFile(ZQTrackTypeAudio, "audio.wav");
        addFile(ZQTrackTypePictureInPicture, "clip_av.mp4");
        ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path(name)).isNull());
        ASSERT_FALSE(manager().projectChange());
    }
    // File > Open of `file`, as the menu runs it.
    void openThroughMenu(const QString& file) {
        chooser().scriptAnswer({file});
        window->mainMenu()->openFileItem()->trigger();
        drain();
    }

    QPointer<ZQMainWindow> window;
    QPointer<ZQTrackView> timeline;
};

TEST_F(TimelineWindowTest, EveryEditAfterASaveMakesTheNextOpenAsk) {
    const QString other = writeProject(QStringLiteral("Other.ve"));
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const QList<Case> cases{
        {"split on the toolbar",
         [&] {
             ZQBasicTrackView* clip = clipOf(ZQTrackTypeVideo);
             clickClip(clip);
             timeline->parkPlayheads(1.0f);
             clickButton(timeline->trackTrimBtn());
             EXPECT_EQ(manager().tracklists()[0]->trackItems().size(), 2);
         }},
        {"delete a main clip on the toolbar",
         [&] {
             clickClip(clipOf(ZQTrackTypeVideo));
             clickButton(timeline->trackDeleteBtn());
             EXPECT_TRUE(manager().tracklists()[0]->trackItems().isEmpty());
         }},
        {"delete a song on the toolbar",
         [&] {
             clickClip(clipOf(ZQTrackTypeAudio));
             clickButton(timeline->trackDeleteBtn());
             EXPECT_EQ(rowOfType(ZQTrackTypeAudio), -1);
         }},
        {"delete a picture-in-picture clip on the toolbar",
         [&] {
             clickClip(clipOf(ZQTrackTypePictureInPicture));
             clickButton(timeline->trackDeleteBtn());
             EXPECT_EQ(rowOfType(ZQTrackTypePictureInPicture), -1);
         }},
        {"split a song from its menu",
         [&] {
             ZQBasicTrackView* clip = clipOf(ZQTrackTypeAudio);
             clickClip(clip);
             timeline->parkPlayheads(0.5f);
             ASSERT_TRUE(timelinetest::chooseFromClipMenu(clip, ZQClipRowCellView::kSplit));
             EXPECT_EQ(manager().tracklists()[rowOfType(ZQTrackTypeAudio)]->trackItems().size(), 2);
         }},
        {"detach the sound from the clip menu",
         [&] {
             ZQBasicTrackView* clip = clipOf(ZQTrackTypeVideo);
             ASSERT_TRUE(timelinetest::chooseFromClipMenu(clip, MainRowMenus::kAudioDetach));
             advance(1.0);
             EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVVideoItem>(clip->trackItem())->isSeparatedAudio());
         }},
        {"mute a clip from its menu",
         [&] {
             ZQBasicTrackView* clip = clipOf(ZQTrackTypeVideo);
             const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(clip->trackItem());
             ASSERT_TRUE(video);
             ASSERT_FALSE(video->muted());
             ASSERT_TRUE(timelinetest::chooseFromClipMenu(clip, MainRowMenus::kMute));
             EXPECT_TRUE(video->muted()) << "the clip is muted";
         }},
        {"remove a transition through its badge",
         [&] {
             ZQBasicTrackView* clip = clipOf(ZQTrackTypeVideo);
             clickClip(clip);
             post(AppNotification::NotificationAddToTrack,
                  ZQTrackResourceInfo::withIndex(ZQTrackTypeTransition, 0));
             advance(1.0);
             const auto main =
                 std::dynamic_pointer_cast<ZQAVMainItem>(manager().tracklists()[0]->trackItems()[0]);
             ASSERT_NE(main->transitionType(), 0);
             ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(manager().currentFileName()).isNull());
             ASSERT_FALSE(manager().projectChange());
             ZQTransforTrackView* badge = clipOf(ZQTrackTypeVideo)->findChild<ZQTransforTrackView*>();
             ASSERT_TRUE(badge);
             QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
             advance(0.6);
             clickButton(timeline->trackDeleteBtn());
             EXPECT_EQ(main->transitionType(), 0);
         }},
        {"move a song along its row",
         [&] {
             timelinetest::dragClip(clipOf(ZQTrackTypeAudio), timelinetest::ClipEdge::body, 40);
             drain();
             EXPECT_GT(
                 manager().tracklists()[rowOfType(ZQTrackTypeAudio)]->trackItems()[0]->startTime().seconds(),
                 0.5);
         }},
        {"trim a picture-in-picture clip's right edge",
         [&] {
             // Zoomed in until the clip is wide enough to take hold of its edge.
             for (int click = 0; click < 12 && timeline->timeScale() > 0.25; ++click)
                 clickButton(timeline->zoomInBtn());
             ASSERT_GT(clipOf(ZQTrackTypePictureInPicture)->width(), 40);
             const auto item = clipOf(ZQTrackTypePictureInPicture)->trackItem();
             const double before = item->timeRange().duration.seconds();
             clickClip(clipOf(ZQTrackTypePictureInPicture));
             // Far enough from the main clip's end (where the edge started) not to snap back to it.
             timelinetest::dragClip(clipOf(ZQTrackTypePictureInPicture), timelinetest::ClipEdge::right, -48);
             drain();
             // Shorter by most of the drag (a snap may take its end to a line near it), and as long as the
             // row shows it: 12 points are one time scale's worth of seconds.
             const double after = item->timeRange().duration.seconds();
             EXPECT_LT(after, before - 2 * timeline->timeScale()) << "the clip is shorter";
             EXPECT_NEAR(after,
                         clipOf(ZQTrackTypePictureInPicture)->frame().width() * timeline->timeScale() / 12,
                         0.05)
                 << "the row shows the clip's new length";
         }},
        {"change a song's speed in its panel and confirm",
         [&] {
             clickClip(clipOf(ZQTrackTypeAudio));
             clickButton(timeline->trackEditBtn());
             QWidget* panel = window->editPanel(ShellPanels::kAudio);
             ASSERT_TRUE(panel);
             const auto sliders = panel->findChildren<ZQSlider*>();
             ASSERT_FALSE(sliders.isEmpty());
             ZQSlider* speed = sliders.first();
             QTest::mouseClick(speed, Qt::LeftButton, {},
                               QPoint(speed->width() * 9 / 10, speed->height() / 2));
             ZQHoverButton* ok = nullptr;
             for (auto* button : panel->findChildren<ZQHoverButton*>())
                 if (button->isVisible() && button->text() == AppSettings::GetAppLang(QStringLiteral("ok")))
                     ok = button;
             ASSERT_TRUE(ok) << "the panel's OK button";
             clickButton(ok);
             EXPECT_FALSE(panel->isVisible());
             advance(1.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSavedProject(QStringLiteral("Mine.ve"));
        c.edit();
        advance(1.0);
        EXPECT_TRUE(manager().projectChange());
        openThroughMenu(other);
        ZQWorkChangeSaveWindow* prompt = savePrompt();
        ASSERT_TRUE(prompt) << "the edit would be lost without a word";
        EXPECT_EQ(prompt->openNewUrl(), other);
        // Not saving opens the other project: the next case starts from it.
        prompt->actionForNotSave();
        drain();
        advance(1.0);
        ASSERT_EQ(manager().currentFileName(), other);
    }
}

// A transition blends a clip's end into the next clip. Splitting the clip on the toolbar leaves the
// transition at that end, on the second part, and none at the cut: the first part plays straight on into
// the second. Both kinds of main clip, a video and a picture.
TEST_F(TimelineWindowTest, ASplitLeavesTheTransitionAtTheClipsEndOnly) {
    addFile(ZQTrackTypeVideo, "clip_av.mp4");
    addFile(ZQTrackTypeVideo, "picture.png");
    addFile(ZQTrackTypeVideo, "clip_av.mp4");
    auto mainItem = [&](int index) {
        const auto& items = manager().tracklists()[0]->trackItems();
        return index < items.size() ? std::dynamic_pointer_cast<ZQAVMainItem>(items[index]) : nullptr;
    };
    auto badgeShown = [&](int index) {
        ZQBasicTrackView* clip = clipOf(ZQTrackTypeVideo, index);
        if (!clip) return false;
        for (auto* badge : clip->findChildren<ZQTransforTrackView*>())
            if (badge->isVisible()) return true;
        return false;
    };
    struct Case {
        const char* what;
        int index;      // the clip on the main row
        double cut;     // seconds into it
    };
    // The picture's index counts the video's second part.
    const Case cases[] = {{"a video", 0, 0.8}, {"a picture", 2, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickClip(clipOf(ZQTrackTypeVideo, c.index));
        post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeTransition, 0));
        advance(1.0);
        const auto clip = mainItem(c.index);
        ASSERT_TRUE(clip);
        const int64_t transition = clip->transitionType();
        ASSERT_NE(transition, 0) << "the transition is on the clip";
        ASSERT_TRUE(badgeShown(c.index));
        const int count = int(manager().tracklists()[0]->trackItems().size());
        ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("Split.ve")).isNull());

        clickClip(clipOf(ZQTrackTypeVideo, c.index));
        timeline->parkPlayheads(float(clip->startTime().seconds() + c.cut));
        clickButton(timeline->trackTrimBtn());
        ASSERT_EQ(int(manager().tracklists()[0]->trackItems().size()), count + 1) << "split in two";
        const auto first = mainItem(c.index), second = mainItem(c.index + 1);
        ASSERT_TRUE(first && second);
        EXPECT_NEAR(second->startTime().seconds(), clip->startTime().seconds() + c.cut, 0.01);
        EXPECT_EQ(first->transitionType(), 0) << "no transition at the cut";
        EXPECT_EQ(second->transitionType(), transition) << "the transition stays at the clip's end";
        EXPECT_FALSE(badgeShown(c.index));
        EXPECT_TRUE(badgeShown(c.index + 1));
        EXPECT_TRUE(manager().projectChange());
        // Saved and opened again, the parts keep what the row shows.
        ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("Split.ve")).isNull());
        ASSERT_TRUE(manager().openFile(path("Split.ve")).isNull());
        advance(1.0);
        EXPECT_EQ(mainItem(c.index)->transitionType(), 0);
        EXPECT_EQ(mainItem(c.index + 1)->transitionType(), transition);
        EXPECT_TRUE(badgeShown(c.index + 1));
    }
}

TEST_F(TimelineWindowTest, OpeningAnotherProjectTakesTheSelectionAndTheToolbarState) {
    const QString other = writeProject(QStringLiteral("Other.ve"));
    addFile(ZQTrackTypeVideo, "clip_av.mp4");
    clickClip(clipOf(ZQTrackTypeVideo));
    ASSERT_TRUE(timeline->selectedItem());
    ASSERT_TRUE(timeline->trackEditBtn()->isEnabled());
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(path("Mine.ve")).isNull());

    openThroughMenu(other);
    ASSERT_FALSE(savePrompt());
    ASSERT_EQ(manager().currentFileName(), other);
    advance(1.0);
    EXPECT_EQ(timeline->selectedItem(), nullptr);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             timeline->trackEditBtn(), timeline->trackCutBtn(), timeline->trackGaussEditBtn(),
             timeline->trackTrimBtn(), timeline->trackDeleteBtn()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // The empty project offers no export.
    EXPECT_FALSE(timeline->trackExportBtn()->isEnabled());
    // Even a click reaching the Edit button opens no panel of the closed project.
    timeline->actionForEdit();
    drain();
    EXPECT_EQ(window->editItem(), nullptr);

    // A clip added just before the open is not selected once its delayed selection comes.
    post(AppNotification::NotificationAddToTrack,
         ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, fixturePath("clip_av.mp4")));
    manager().setProjectChange(false);
    openThroughMenu(other);
    advance(1.0);
    EXPECT_EQ(timeline->selectedItem(), nullptr);
    EXPECT_FALSE(timeline->trackDeleteBtn()->isEnabled());

    // A new project as well.
    addFile(ZQTrackTypeVideo, "clip_av.mp4");
    clickClip(clipOf(ZQTrackTypeVideo));
    ASSERT_TRUE(timeline->selectedItem());
    manager().setProjectChange(false);
    window->mainMenu()->createNewWorkWithRatio(1);
    drain();
    advance(1.0);
    EXPECT_EQ(timeline->selectedItem(), nullptr);
    EXPECT_FALSE(timeline->trackDeleteBtn()->isEnabled());
}

// An add or a drop that puts nothing on the timeline leaves the new project unchanged and its Export
// button unavailable: a sound of no length dropped on the audio row (the row refuses it as the main row
// refuses a video with no media) or added from the library, a file gone since, a transition with no clip
// chosen for it.
TEST_F(TimelineWindowTest, ARefusedAddOrDropChangesNothing) {
    // A sound file with no samples: no sound to read, no length.
    const QString empty = path(QStringLiteral("empty.wav"));
    timelinetest::writeWav(empty, 0.0, 44100, {0.5});
    ASSERT_FALSE(AppSettings::getMediaFileTime(QUrl::fromLocalFile(empty)) > 0);
    // Drags the file onto the audio row as the window delivers a drag: enter, move, drop.
    auto dropOnAudioRow = [&](const QString& file) {
        int row = -1;
        for (int i = 0; i < manager().tracklists().size(); ++i)
            if (manager().tracklists()[i]->trackType() == ZQTrackTypeAudio) row = i;
        ASSERT_GE(row, 0);
        ZQBasicTrackTableCellView* cell = timeline->rowAt(row);
        ASSERT_TRUE(cell);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at(80, cell->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
        EXPECT_FALSE(move.isAccepted()) << "the row shows the drag refused";
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(cell)->event(&drop);
        EXPECT_FALSE(drop.isAccepted());
    };
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const QList<Case> cases{
        {"a sound of no length dropped on the audio row", [&] { dropOnAudioRow(empty); }},
        {"a sound of no length added from the library",
         [&] {
             post(AppNotification::NotificationAddToTrack,
                  ZQTrackResourceInfo::withPath(ZQTrackTypeAudio, empty));
         }},
        {"a file gone since",
         [&] {
             post(AppNotification::NotificationAddToTrack,
                  ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, path(QStringLiteral("gone.mp4"))));
         }},
        {"a transition with no clip chosen",
         [&] {
             post(AppNotification::NotificationAddToTrack,
                  ZQTrackResourceInfo::withIndex(ZQTrackTypeTransition, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->mainMenu()->createNewWorkWithRatio(1);
        drain();
        advance(1.0);
        manager().setProjectChange(false);
        ASSERT_FALSE(timeline->trackExportBtn()->enabledToAlpha());
        c.act();
        advance(1.0);
        for (const auto& track : manager().tracklists())
            EXPECT_TRUE(track->trackItems().isEmpty()) << "nothing on row type " << track->trackType();
        EXPECT_FALSE(manager().projectChange()) << "the project is as it was";
        EXPECT_FALSE(timeline->trackExportBtn()->enabledToAlpha()) << "nothing to export";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<ZQDeleteFileWindow*>(w); dialog && dialog->isVisible())
                dialog->close();
        drain();
    }
}

TEST_F(TimelineWindowTest, ToolbarExportOpensTheDialogInAProjectOpenedFromAFile) {
    addFile(ZQTrackTypeVideo, "clip_av.mp4");
    const QString mine = path("Mine.ve");
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(mine).isNull());
    window->mainMenu()->createNewWorkWithRatio(1);
    drain();
    advance(1.0);
    EXPECT_FALSE(timeline->trackExportBtn()->isEnabled());

    openThroughMenu(mine);
    advance(1.0);
    ASSERT_EQ(manager().currentFileName(), mine);
    ASSERT_EQ(manager().tracklists()[0]->trackItems().size(), 1);
    clickButton(timeline->trackExportBtn());
    ZQAVExportWindow* dialog = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<ZQAVExportWindow*>(w); d && d->isVisible()) dialog = d;
    EXPECT_TRUE(dialog) << "the toolbar's Export button opens the export dialog";
}

TEST_F(TimelineWindowTest, EveryRowStaysReachableAtEveryWindowSize) {
    addFile(ZQTrackTypeVideo, "clip_av.mp4");
    addFile(ZQTrackTypeAudio, "audio.wav");
    addFile(ZQTrackTypePictureInPicture, "clip_av.mp4");
    post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeText, 0));
    advance(1.0);
    post(AppNotification::NotificationAddToTrack, ZQTrackResourceInfo::withIndex(ZQTrackTypeFilter, 0));
    advance(1.0);
    const QList<QSize> sizes{window->minimumSize().expandedTo(QSize(1, 1)), QSize(1024, 700), window->size(),
                             QSize(1920, 1080)};
    QList<int> heights;
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        advance(0.5);
        ZQTrackScrollView* scroll = timeline->scrollView();
        QWidget* viewport = scroll->viewport();
        // The table's visible part lies inside the window.
        const QRect inWindow(viewport->mapTo(window, QPoint(0, 0)), viewport->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << "viewport outside the window";
        EXPECT_GT(viewport->height(), 0);
        // Scrolled to its end, the last row shows whole in the visible part.
        const int last = timeline->numberOfRows() - 1;
        ASSERT_GE(last, 4);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        advance(0.1);
        ZQBasicTrackTableCellView* row = timeline->rowAt(last);
        const int top = row->mapTo(viewport, QPoint(0, 0)).y();
        EXPECT_TRUE(top >= 0 && top + row->height() <= viewport->height())
            << "last row at y " << top << " of a " << viewport->height() << " high view";
        // The wheel over the table scrolls the rows, when they do not all fit.
        if (scroll->verticalScrollBar()->maximum() == 0) {
            EXPECT_LE(timeline->tableView()->height(), viewport->height());
        }
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QWheelEvent wheel(QPointF(5, 5), QPointF(viewport->mapToGlobal(QPoint(5, 5))), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        if (scroll->verticalScrollBar()->maximum() > 0) {
            EXPECT_LT(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        }
        heights.append(viewport->height());
        scroll->verticalScrollBar()->setValue(0);
        QDir().mkpath(timelinetest::timelineRenderDir());
        window->grab().save(QStringLiteral("%1/window_rows_%2x%3.png")
                                .arg(timelinetest::timelineRenderDir())
                                .arg(size.width())
                                .arg(size.height()));
    }
    // A larger window gives the timeline its share of the height.
    EXPECT_GT(heights.last(), heights[1] + 80);
}

TEST_F(TimelineWindowTest, ExportTitleKeepsClearOfItsIconInEveryLanguage) {
    for (const char* language : {"en", "fr", "es", "pt", "it", "nl", "pl", "fi", "ja", "zh", "de"}) {
        SCOPED_TRACE(language);
        AppSettings::SetAppLanguage(QString::fromLatin1(language));
        post(AppNotification::NotificationLangrageChange);
        for (const QSize& size : {QSize(1024, 700), QSize(1920, 1080)}) {
            window->resize(size);
            advance(0.2);
            ZQHoverButton* button = timeline->trackExportBtn();
            const QLabel* icon = button->imageView();
            ASSERT_TRUE(icon);
            const int iconRight = 8 + int(icon->pixmap().deviceIndependentSize().width());
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
            const int textLeft = (button->width() - textWidth) / 2;
            EXPECT_GE(textLeft, iconRight) << button->text().toStdString();
            // Whole inside the timeline, right of the zoom controls.
            EXPECT_LE(button->geometry().right(), timeline->width());
            EXPECT_LT(timeline->zoomInBtn()->geometry().right(), button->geometry().left());
        }
    }
    QDir().mkpath(timelinetest::timelineRenderDir());
    window->grab().save(timelinetest::timelineRenderDir() +
                        QStringLiteral("/window_toolbar_last_language.png"));
}

}  // namespace
