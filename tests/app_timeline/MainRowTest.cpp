// The main video row and its clip views on the timeline view with the real builder: drops, the reorder
// drag, edge trims with the close-up, deletes (also with a selected transition badge), a zoom step
// keeping the row's clip views, the clip menus and their commands, transition drops and the previews of
// a drag over the row, and the strip's reload after scrolling. The project's main track and the engine's
// agree after every step.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/controls/ZQDrawImageView.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/MainRowMenus.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQTransforTrackView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "app/timeline/ZQWaveView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQMenuSeparatorItem.h"
#include "platform/media/Composition.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <QTest>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Runs the main video row inside the timeline view with the real builder, mostly through mouse
// clicks, drags and menu choices, and elsewhere through the row's handlers or notifications. Files
// dropped on the row become clips, edits change the model, and deferred work is drained before the
// views are read. The central check, expectConsistent, compares three lists that have to agree:
// the row's clip views, the project's main track and the engine's stored data. At unit zoom a
// second is 12 points, so the 2 s video is 24 points wide and the 4 s picture 48.
class MainRowTest : public TrackViewFixture {
  protected:
    void SetUp() override {
        TrackViewFixture::SetUp();
        setUnitZoom();
    }
    std::shared_ptr<ZQTrackModel> mainTrack() const { return project().tracklists().first(); }
    // The row is looked up on each call instead of being kept. The result is null if the first row
    // is of another kind.
    ZQVideoTrackTableCellView* row() const {
        return dynamic_cast<ZQVideoTrackTableCellView*>(view->rowAt(0));
    }
    // Media go to the end of the track, so their drops can leave the point out. Transitions depend
    // on it, because it picks the clip they land on.
    void drop(const QStringList& paths, QPointF at = {}) {
        row()->addFileList(paths, at);
        drain();
    }
    // A right click at `rowPoint` with the mouse, on whatever lies there (a clip, or the row itself).
    void rightClick(QPointF rowPoint) {
        // A menu left open by an earlier click is closed and its deletion carried out first, so
        // that the row's menu read afterwards belongs to this click.
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
        drainAndDelete();
        const QPoint at = rowPoint.toPoint();
        // childAt finds the innermost widget at the point, which is part of a clip or nothing on
        // empty space; in the second case the row itself gets the click. The point is mapped into
        // the target's own coordinates.
        QWidget* target = row()->childAt(at);
        if (!target) target = row();
        QTest::mouseClick(target, Qt::RightButton, {}, target->mapFrom(row(), at));
        drain();
    }
    // A click on the entry with `tag` of the menu now open.
    void choose(int tag) {
        ZQMenu* menu = row()->menu();
        ASSERT_TRUE(menu && menu->isVisible());
        const auto items = menu->items();
        // The index counts separators too, because canChoose and rowRect take positions in the
        // full list of items. Separators are skipped before their tags are compared.
        for (int i = 0; i < items.size(); ++i)
            if (!items[i]->isSeparator() && items[i]->tag() == tag) {
                ASSERT_TRUE(menu->canChoose(i));
                const QPoint at = menu->rowRect(i).center();
                // The pointer moves onto the entry before the click, as it would with a real
                // mouse.
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                drain();
                return;
            }
        FAIL() << "no entry " << tag;
    }
    // The library's placeholder file of the first transition template.
    static QString transitionPlaceholder() {
        const QString folder = AppSettings::pathForSourceThumbDir();
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("7-0.transition"));
        // Opening for writing creates the file or empties an existing one, and it closes when the
        // function returns. The tests pass on only its path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // A drag of the clip with the mouse, a step at a time.
    ClipMouseDrag mouseDrag;
    // The distance is measured from where the press began, not from the last step: dragBy(36)
    // followed by dragBy(37) moves one point further.
    void dragBy(double d) { mouseDrag.moveTo(d); }
    void endBy(double d) { mouseDrag.releaseAt(d); }
    // Selection is held both by the clip's view and by its item. Both are set here, and the other
    // clips are cleared in the same pass, so exactly one clip is selected for a valid index.
    void select(int index) {
        for (int i = 0; i < row()->trackItems().size(); ++i) {
            row()->trackItems()[i]->setCheckView(i == index);
            row()->trackItems()[i]->trackItem()->setSelected(i == index);
        }
    }

    // The row's views, the project's main track and the engine's list are the same clips in the same
    // order, gapless from 0, each view where its item lies; the engine's store checks itself.
    void expectConsistent(const char* step) {
        SCOPED_TRACE(step);
        auto& store = ZQAVTimeLineDataManager::sharedManager();
        const auto problem = store.checkConsistency();
        ASSERT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
        const auto stored = store.mainVideoTrackData()->dataArray();
        const auto& items = mainTrack()->trackItems();
        // The sizes must match before the loop, since it indexes all three lists with the same
        // number.
        ASSERT_EQ(stored.size(), items.size());
        ASSERT_EQ(row()->trackItems().size(), items.size());
        // The sum of the lengths so far is where the next clip has to start. With a 2 s video and
        // a 4 s picture at scale 1, the starts are 0 and 2 s, the views lie at 0 and 24 points,
        // and the engine's track ends at 6 s.
        double chained = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(stored[i], items[i]) << "clip " << i;
            EXPECT_EQ(row()->trackItems()[i]->trackItem(), items[i]) << "view " << i;
            EXPECT_NEAR(items[i]->startTime().seconds(), chained, 1e-2) << "clip " << i;
            // The scale divides, so a smaller value spreads the clips out: 2 s are 24 points at
            // scale 1 and 120 points at 0.2.
            EXPECT_NEAR(row()->trackItems()[i]->frame().x(), chained / project().timeScale() * 12, 0.5)
                << "view " << i;
            chained += items[i]->timeRange().duration.seconds();
        }
        // With no clips left there is no end to compare, so the engine's track is not asked for
        // one.
        if (!items.isEmpty()) {
            EXPECT_NEAR(ZQAVBuilder::sharedInstance().videoTrack()->end().seconds(), chained, 1e-2);
        }
    }
};

TEST_F(MainRowTest, DropsAddTheFirstFileOnlyAndPicturesLastFourSeconds) {
    ASSERT_TRUE(row());
    const QString video = testsupport::fixture("clip_av.mp4");
    // Three files are dropped at once and one clip results, a video, which shows that the first
    // file is the one taken.
    drop({video, testsupport::fixture("picture.png"), video});
    ASSERT_EQ(mainTrack()->trackItems().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVVideoItem>(mainTrack()->trackItems()[0]));
    EXPECT_TRUE(qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data()));
    expectConsistent("a video");

    // The capital extension checks that a file's kind is recognised whatever the case of its
    // letters.
    const QString capitals = tempPath(QStringLiteral("PICTURE.PNG"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), capitals));
    drop({capitals});
    ASSERT_EQ(mainTrack()->trackItems().size(), 2);
    const auto picture = std::dynamic_pointer_cast<ZQAVPhotoItem>(mainTrack()->trackItems()[1]);
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->timeRange().duration.seconds(), 4.0);
    EXPECT_TRUE(qobject_cast<ZQWatermarkTrackView*>(row()->trackItems()[1].data()));
    expectConsistent("a picture");

    // This path was not created, so the drop must open one dialog and leave both the project and
    // the engine as they were.
    drop({tempPath(QStringLiteral("gone.mp4"))});
    EXPECT_EQ(missingFileDialogs().size(), 1);
    EXPECT_EQ(mainTrack()->trackItems().size(), 2);
    expectConsistent("a missing file");
}

TEST_F(MainRowTest, AReorderDragSwapsWithTheNeighbourPastHalfTheirWidths) {
    const QString video = testsupport::fixture("clip_av.mp4");
    drop({video});
    drop({testsupport::fixture("picture.png")});
    const auto first = mainTrack()->trackItems()[0];
    const auto second = mainTrack()->trackItems()[1];
    select(0);
    ZQBasicTrackView* dragged = row()->trackItems()[0];
    // The limit is half the sum of the two widths: for 24 and 48 points it is 36. A drag of
    // exactly 36 leaves the order alone, and 37 swaps the clips.
    const double halfSum = (dragged->frame().width() + row()->trackItems()[1]->frame().width()) / 2;
    ASSERT_NO_FATAL_FAILURE(mouseDrag.press(dragged, ClipEdge::body));
    // The view's drag flag is set while the button is held and must be cleared by the release.
    ASSERT_TRUE(view->trackViewNeedDrag());
    dragBy(halfSum);  // exactly half: no swap
    EXPECT_EQ(mainTrack()->trackItems()[0], first);
    dragBy(halfSum + 1);
    // The swap takes place during the drag, not at the release, so the lists are compared here
    // with the button still down.
    EXPECT_EQ(mainTrack()->trackItems()[0], second);
    EXPECT_EQ(mainTrack()->trackItems()[1], first);
    expectConsistent("swapped");
    endBy(halfSum + 1);
    EXPECT_FALSE(view->trackViewNeedDrag());
    EXPECT_TRUE(project().projectChange());
    expectConsistent("dropped");
}

TEST_F(MainRowTest, EdgeTrimsStopAtTheSourceAndTheClipsBehindCloseUp) {
    drop({testsupport::fixture("clip_av.mp4")});  // 2 s: 24 points
    drop({testsupport::fixture("picture.png")});
    const auto clip = mainTrack()->trackItems()[0];
    select(0);
    // The left edge pulled in by half a second: the range starts 0.5 s in and lasts 1.5 s.
    ASSERT_NO_FATAL_FAILURE(mouseDrag.press(row()->trackItems()[0], ClipEdge::left));
    // Six points are half a second. The clip behind follows while the drag is still going on: its
    // view moves from 24 to 18 points.
    dragBy(6);
    EXPECT_NEAR(row()->trackItems()[1]->frame().x(), 18, 0.5);
    endBy(6);
    EXPECT_NEAR(clip->timeRange().start.seconds(), 0.5, 1e-2);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.5, 1e-2);
    expectConsistent("left trim");
    // The right edge pulled out far past the source's end: it stops there.
    ASSERT_NO_FATAL_FAILURE(mouseDrag.press(row()->trackItems()[0], ClipEdge::right));
    // After the left trim the clip shows the source from 0.5 s to its end at 2 s, so 1.5 s is all
    // there is. A pull of 200 points, more than 16 s, therefore changes nothing.
    dragBy(200);
    endBy(200);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.5, 1e-2);
    // And in below a second: the one-second minimum.
    ASSERT_NO_FATAL_FAILURE(mouseDrag.press(row()->trackItems()[0], ClipEdge::right, -1));
    // The clip is 18 points wide here, so a pull of 100 points to the left would turn its width
    // negative. The trim stops at 12 points, which is 1 s.
    endBy(-100);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.0, 1e-2);
    expectConsistent("right trims");
}

TEST_F(MainRowTest, DeletingTheMiddleClipClosesTheGap) {
    for (int i = 0; i < 3; ++i) drop({testsupport::fixture(i == 1 ? "picture.png" : "clip_av.mp4")});
    const auto third = mainTrack()->trackItems()[2];
    select(1);
    row()->basicTrackViewaDelete(row()->trackItems()[1]);
    drainAndDelete();
    ASSERT_EQ(mainTrack()->trackItems().size(), 2);
    EXPECT_EQ(mainTrack()->trackItems()[1], third);
    // The third clip first lay at 72 points, behind 2 s and 4 s. With the picture gone it has to
    // move up to 24, the first clip's right end.
    EXPECT_DOUBLE_EQ(row()->trackItems()[1]->frame().x(), row()->trackItems()[0]->frame().right());
    expectConsistent("deleted");
}

TEST_F(MainRowTest, ADeleteWithASelectedBadgeRemovesTheTransitionAndTheClipSafely) {
    drop({testsupport::fixture("clip_av.mp4")});
    drop({testsupport::fixture("clip_av.mp4")});
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(clip);
    clip->addTransforType(1);
    // This shared pointer keeps the item alive after its clip is deleted, so its transition type
    // can still be read at the end.
    const auto item = std::dynamic_pointer_cast<ZQAVMainItem>(clip->trackItem());
    EXPECT_EQ(item->transitionType(), 1);
    select(0);
    // The clip and its badge are now both selected, so the one delete notice concerns both. The
    // badge belongs to the clip's view, and the two removals have to work together.
    clip->transforView()->setCheckView(true);
    // The guarded pointer turns null when the view is destroyed, which shows that the view is
    // really gone and not merely taken out of the row.
    QPointer<ZQVideoTrackPreviewView> watched(clip);
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationDeleteItemSelected);
    drainAndDelete();
    EXPECT_FALSE(watched);
    EXPECT_EQ(item->transitionType(), 0);
    ASSERT_EQ(mainTrack()->trackItems().size(), 1);
    expectConsistent("deleted with its badge");
}

TEST_F(MainRowTest, AClipViewMadeForASelectedItemIsDeselectedByTheNextClickAndSparedByItsDelete) {
    for (int i = 0; i < 3; ++i) drop({testsupport::fixture("clip_av.mp4")});
    // This is a copy of the list, so it still holds all three items for comparison after one has
    // been deleted from the track.
    const auto items = mainTrack()->trackItems();
    // Selected in the model only, as a split or a reload leaves it, then laid out again.
    items[0]->setSelected(true);
    row()->reloadSacle();
    drainAndDelete();
    // The view is fetched after the pending deletions have run, so the pointer is to a view that
    // survived the new layout.
    auto* first = row()->trackItems()[0].data();
    ASSERT_TRUE(first->countsAsSelected());

    // The press is handed straight to the third clip's view. It has to select that clip and clear
    // the first, whose selection came from the model.
    row()->trackItems()[2]->dragViewMouseDown(nullptr, {});
    drain();
    // The selection shows in three places: the item, the clip's view and the drag view inside it.
    // If one stayed set, the clip could still look selected or be caught by the next delete.
    EXPECT_FALSE(items[0]->selected());
    EXPECT_FALSE(first->checkView());
    EXPECT_FALSE(first->dragView()->checkView());

    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationDeleteItemSelected);
    drainAndDelete();
    ASSERT_EQ(mainTrack()->trackItems().size(), 2);
    // The first two items must remain in order, so the clip removed was the third, the one that
    // was pressed.
    EXPECT_EQ(mainTrack()->trackItems()[0], items[0]);
    EXPECT_EQ(mainTrack()->trackItems()[1], items[1]);
    expectConsistent("only the clicked clip deleted");
}

TEST_F(MainRowTest, AZoomStepKeepsTheRowsClipViews) {
    for (int i = 0; i < 3; ++i) drop({testsupport::fixture("clip_av.mp4")});
    // Guarded pointers tell a kept view from a rebuilt one: a deleted view would read as null
    // here, even if a new one came to lie at the same address.
    QList<QPointer<ZQBasicTrackView>> before = row()->trackItems();
    view->timeActionForZoomout();
    drainAndDelete();
    ASSERT_EQ(row()->trackItems().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row()->trackItems()[i], before[i]) << i;
    const double scale = project().timeScale();
    // The second clip starts at 2 s, and its place follows from whatever scale the zoom step has
    // set.
    EXPECT_NEAR(row()->trackItems()[1]->frame().x(), 2.0 / scale * 12, 0.5);
    expectConsistent("zoomed");
}

TEST_F(MainRowTest, AClipWhoseFileIsGoneHasNoTilesAndIsNeverTrimmed) {
    // No file is made at this path, yet an item can still be created for it, with the given range
    // of 2400/600, which is 4 s.
    const QString gone = tempPath(QStringLiteral("gone.mp4"));
    const auto range = media::TimeRange::make(media::Time::make(0, 600), media::Time::make(2400, 600));
    const auto item = ZQAVVideoItem::create(QUrl::fromLocalFile(gone), range, media::Time::zero());
    ASSERT_TRUE(item);
    // The view stands alone, without a row, so what is tested is how the clip's own setters
    // answer.
    ZQVideoTrackPreviewView clip;
    clip.setFrame(QRectF(0, 0, 48, 62));
    clip.setTrackItem(item);
    EXPECT_FALSE(clip.stripLayout().hasSource());
    EXPECT_TRUE(clip.tiles().isEmpty());
    EXPECT_FALSE(clip.stripLayout().waveformShown);
    // The calls cover both ends and both stages of a trim, with frames narrower and wider than the
    // clip's 48 points. With no source to measure against, each has to leave the item's range, its
    // start and the view's frame untouched.
    clip.setMovedLeftEnd(QRectF(0, 0, 24, 62));
    clip.setMovedRigthEnd(QRectF(0, 0, 96, 62));
    clip.setMovedLeftFrame(QRectF(0, 0, 12, 62));
    clip.setMovedFrame(QRectF(0, 0, 200, 62));
    EXPECT_EQ(item->timeRange().duration, media::Time::make(2400, 600));
    EXPECT_EQ(item->startTime(), media::Time::zero());
    EXPECT_EQ(clip.frame(), QRectF(0, 0, 48, 62));
}

TEST_F(MainRowTest, TheRowDrawsItsClipWithTilesAndWaveform) {
    drop({testsupport::fixture("clip_av.mp4")});
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(clip);
    // At 24 points the clip is narrow enough that a single thumbnail tile covers it.
    EXPECT_EQ(clip->stripLayout().showCount, 1);
    EXPECT_TRUE(clip->stripLayout().waveformShown);
    // A pixel counts if each channel is within 3 of the colour looked for, so small differences in
    // drawing do not matter: a red of 51 accepts 48 to 54.
    const auto count = [](const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(image.pixelColor(x, y).red() - colour.red()) <= 3 &&
                    std::abs(image.pixelColor(x, y).green() - colour.green()) <= 3 &&
                    std::abs(image.pixelColor(x, y).blue() - colour.blue()) <= 3)
                    ++n;
        return n;
    };
    // The image is declared outside the wait so that the last grab, the one that met the
    // condition, can be measured afterwards.
    QImage image;
    // The tile arrives from the thumbnail cache and the waveform from the reader, on the main queue.
    EXPECT_TRUE(waitFor([&] {
        image = clip->grab().toImage();
        // All the parts are needed: the tile list can be filled before its pictures arrive, and
        // the waveform comes from a separate reader.
        return !clip->tiles().isEmpty() && !clip->tiles()[0].representedObject().isNull() &&
               count(image, QColor(51, 70, 119)) > 20;
    }));
    QDir().mkpath(timelineRenderDir());
    // The saved picture is for looking at; no check reads it back.
    row()->grab().save(timelineRenderDir() + QStringLiteral("/main_row.png"));
    EXPECT_GT(count(image, QColor(64, 88, 149)), 20);  // the bar
    EXPECT_GT(count(image, QColor(51, 70, 119)), 20);  // the waveform
}

// A row that builds its clip views anew lets the old ones go later: the old view of a clip going away must
// not take with it the tiles that the clip's new view is still waiting for.
TEST_F(MainRowTest, AClipsOldViewGoingAwayLeavesTheNewViewItsTiles) {
    const auto range = media::TimeRange::make(media::Time::zero(), media::Time::make(2400, 600));
    const auto item = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), range,
                                            media::Time::zero());
    ASSERT_TRUE(item);
    // The old view is held by a pointer so that the test can choose the moment of its end. A local
    // object would outlive the wait.
    auto old = std::make_unique<ZQVideoTrackPreviewView>();
    old->setFrame(QRectF(0, 0, 240, 62));
    old->setTrackItem(item);
    ZQVideoTrackPreviewView now;
    // The same size and the same item as the old view mean that both ask for the same thumbnails,
    // which is the case where one could cancel the other's.
    now.setFrame(QRectF(0, 0, 240, 62));
    now.setTrackItem(item);
    // The tiles exist as soon as the item is set, while their pictures come later. Without this
    // check the wait below would succeed at once on an empty list.
    ASSERT_FALSE(now.tiles().isEmpty());
    // The old view goes before the event loop runs again, so the new view's pictures still have to
    // arrive after it has gone.
    old.reset();
    EXPECT_TRUE(waitFor([&] {
        for (const auto& tile : now.tiles())
            if (tile.representedObject().isNull()) return false;
        return true;
    }, 5000)) << "the new view misses tiles";
}

// The entries are made by plain functions, so this group needs neither a timeline view nor a row.
class MainRowMenuTest : public TimelineFixture {};

// The menu as tags, "|" for a separator, "*" after a ticked entry and "-" after one that cannot be chosen.
QStringList shape(const QList<TimelineMenuEntry>& entries) {
    // Each entry gives exactly one string, so positions in the result match those in the menu. A
    // ticked mute reads "7*", and a remove-motion entry that cannot be chosen reads "6-".
    QStringList out;
    for (const auto& e : entries)
        out << (e.separator ? QStringLiteral("|")
                            : QString::number(e.tag) + (e.ticked ? "*" : "") + (e.enabled ? "" : "-"));
    return out;
}

TEST_F(MainRowMenuTest, EntriesTicksAndEnabledStates) {
    using namespace MainRowMenus;
    const struct {
        const char* what;
        QList<TimelineMenuEntry> entries;
        QStringList shape;
    } cases[] = {
        {"video", videoEntries(false), {"0", "1", "|", "2", "7", "3", "8", "|", "5"}},
        {"muted video", videoEntries(true), {"0", "1", "|", "2", "7*", "3", "8", "|", "5"}},
        {"picture", pictureEntries(false), {"0", "1", "|", "2", "3", "|", "5", "6-"}},
        {"moving picture", pictureEntries(true), {"0", "1", "|", "2", "3", "|", "5", "6"}},
    };
    // The delete entry is found by where "5" stands in the expected shape, because its index
    // differs: 8 in a video's menu and 6 in a picture's.
    for (const auto& c : cases) {
        EXPECT_EQ(shape(c.entries), c.shape) << c.what;
        EXPECT_TRUE(c.entries[0].title.endsWith(QStringLiteral("Ctrl+C"))) << c.what;
        EXPECT_TRUE(c.entries[1].title.endsWith(QStringLiteral("Ctrl+V"))) << c.what;
        EXPECT_TRUE(c.entries[c.shape.indexOf("5")].title.endsWith(QStringLiteral("Del"))) << c.what;
    }
    const auto video = videoEntries(false);
    // Entries 4 and 6 are the ones with tags 7 and 8 in the shape above; the separator at index 2
    // is counted.
    EXPECT_EQ(video[4].title, AppSettings::GetAppLang(QStringLiteral("mute")));
    EXPECT_EQ(video[6].title, AppSettings::GetAppLang(QStringLiteral("audio_detach")));
    // "remove motion" is padded as if it had a shortcut.
    EXPECT_EQ(pictureEntries(true).last().title.size(), 30);
    EXPECT_TRUE(pictureEntries(true).last().title.startsWith(AppSettings::GetAppLang("remove_motion")));
}

TEST_F(MainRowTest, ARightClickOpensTheClipsOwnMenuAndEmptySpaceNone) {
    drop({testsupport::fixture("clip_av.mp4")});  // 0 to 24 points
    drop({testsupport::fixture("picture.png")});  // 24 to 72
    // The point at 40 lies in the picture, which covers 24 to 72 points.
    rightClick(QPointF(40, 10));
    EXPECT_EQ(row()->rightCheckDragView(), row()->trackItems()[1].data());
    ASSERT_TRUE(row()->menu());
    EXPECT_TRUE(row()->menu()->isVisible()) << "the menu opens and the call has returned";
    auto items = row()->menu()->items();
    // The eight items include two separators, at 2 and 5, which leaves remove motion at index 7.
    ASSERT_EQ(items.size(), 8);
    auto* line = dynamic_cast<ZQMenuSeparatorItem*>(items[2]);
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->lineWidth(), 0.5);
    EXPECT_EQ(line->color(), QColor(225, 225, 225));
    EXPECT_FALSE(items[7]->isEnabled()) << "a still picture has no motion to remove";
    EXPECT_EQ(items[0]->hoverBackgroundColor(), QColor(24, 119, 225));

    rightClick(QPointF(10, 10));
    EXPECT_EQ(row()->rightCheckDragView(), row()->trackItems()[0].data());
    ASSERT_TRUE(row()->menu());
    // A video's menu has one item more: it gains mute and audio detach and lacks remove motion.
    EXPECT_EQ(row()->menu()->items().size(), 9);

    row()->menu()->close();
    // The earlier menu has to be gone completely, or the last check could not tell whether the
    // click on empty space had opened one.
    drainAndDelete();
    rightClick(QPointF(300, 10));
    EXPECT_FALSE(row()->rightCheckDragView());
    EXPECT_FALSE(row()->menu());
}

TEST_F(MainRowTest, MenuCommandsActOnTheClickedClip) {
    drop({testsupport::fixture("clip_av.mp4")});
    drop({testsupport::fixture("clip_av.mp4")});
    const auto first = std::dynamic_pointer_cast<ZQAVVideoItem>(mainTrack()->trackItems()[0]);
    const auto second = std::dynamic_pointer_cast<ZQAVVideoItem>(mainTrack()->trackItems()[1]);
    ASSERT_TRUE(first && second);

    // The point at 30 lies in the second video, from 24 to 48 points. The first clip is checked as
    // well, to show that the command keeps to the clicked one.
    rightClick(QPointF(30, 10));
    choose(MainRowMenus::kMute);
    EXPECT_TRUE(second->muted());
    EXPECT_DOUBLE_EQ(second->volume(), 0.0);
    EXPECT_FALSE(first->muted());
    rightClick(QPointF(30, 10));
    // Index 4 is the mute entry. The menu is opened anew, and its tick comes from the clip's
    // current state.
    EXPECT_TRUE(row()->menu()->items()[4]->isSelected()) << "the tick shows the clip is muted";
    choose(MainRowMenus::kMute);
    EXPECT_FALSE(second->muted());
    EXPECT_DOUBLE_EQ(second->volume(), 1.0);

    apptest::NotificationRecorder posted({AppNotification::KNotificationEditFile});
    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kEdit);
    ASSERT_EQ(posted.notifications().size(), 1);
    // The notice carries the item wrapped in an object, so it is unwrapped before being compared
    // with the clicked clip.
    EXPECT_EQ(TimelineViews::itemFromObject(posted.notifications()[0].object), first);

    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kCopy);
    // The copy has to be in place before the next step deletes its clip, and the paste further
    // down relies on it outliving that clip.
    ASSERT_TRUE(view->messegeCopy().has_value());

    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kDelete);
    drainAndDelete();
    ASSERT_EQ(mainTrack()->trackItems().size(), 1);
    // The second clip is now the first and has moved to 0, so the later clicks at 10 points land
    // on it.
    EXPECT_EQ(mainTrack()->trackItems()[0], second);
    expectConsistent("deleted from the menu");

    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kPaste);
    drainAndDelete();
    // The paste also has timed steps, which draining the queue does not finish, so the clock is
    // moved on as well.
    advance(0.5);
    EXPECT_EQ(mainTrack()->trackItems().size(), 2) << "the copied clip comes back";
    expectConsistent("pasted");

    advance(1.0);  // the paste's own steps done
    // The playhead where the player stands, as after a click on the ruler: the seek that the paste's new
    // player makes back to its time ends on the decoders' threads, and its time would move a playhead
    // parked by hand back to 0 when it ends after the park.
    ZQAVBuilder::sharedInstance().player()->seekToTime(media::Time::make(300, 600));
    // The split uses the playhead's time, so the test waits until it stands at 300/600, or 0.5 s,
    // to within a millisecond. The long limit leaves room for the seek.
    ASSERT_TRUE(waitFor([&] { return std::abs(view->timeShaftView()->currentTime() - 0.5) < 1e-3; }, 20000))
        << "the playheads follow the player";
    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kSplit);
    // The playhead at 0.5 s is 6 points, inside the clicked clip. That clip becomes two parts, the
    // first 0.5 s long, and with the pasted clip there are three.
    drainAndDelete();
    ASSERT_EQ(mainTrack()->trackItems().size(), 3) << "split at the playhead";
    EXPECT_NEAR(mainTrack()->trackItems()[0]->timeRange().duration.seconds(), 0.5, 1e-2);
    expectConsistent("split");
}

TEST_F(MainRowTest, AudioDetachPostsTheSoundOnceAndHidesTheWaveform) {
    drop({testsupport::fixture("clip_av.mp4")});
    drop({testsupport::fixture("picture.png")});
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(clip);
    const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(clip->trackItem());
    // Both names go into one recorder, so the check below covers their order too: the separated
    // audio is announced first and the selection ends after it.
    apptest::NotificationRecorder posted(
        {AppNotification::NotifacationSeparateAudio, AppNotification::NtificationCancelItemSelected});

    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kAudioDetach);
    EXPECT_EQ(posted.names(), (QStringList{AppNotification::NotifacationSeparateAudio,
                                           AppNotification::NtificationCancelItemSelected}));
    // Reading with value(0) gives an empty notification when none was posted, so a failure shows
    // up in the checks below and not as a read past the list's end.
    const auto audio = std::dynamic_pointer_cast<ZQAVAudioItem>(
        TimelineViews::itemFromObject(posted.notifications().value(0).object));
    EXPECT_TRUE(audio) << "the new audio item travels with the notice";
    // The detached state is kept by the item and shown by its view, which hides the waveform
    // because the sound is now an item of its own.
    EXPECT_TRUE(video->isSeparatedAudio());
    EXPECT_TRUE(clip->videoWithAudioSeparation());
    EXPECT_FALSE(clip->waveView()->isVisible());

    // From here on, silence is what is expected. The entry can still be chosen on a detached clip,
    // but it must post neither a second audio item nor the notice that ends the selection.
    posted.clear();
    rightClick(QPointF(10, 10));
    choose(MainRowMenus::kAudioDetach);
    rightClick(QPointF(40, 10));
    ASSERT_TRUE(row()->menu() && row()->menu()->isVisible());
    for (ZQMenuItem* entry : row()->menu()->items())
        EXPECT_NE(entry->tag(), MainRowMenus::kAudioDetach) << "not in a picture's menu";
    row()->menu()->close();
    EXPECT_TRUE(posted.names().isEmpty()) << "a detached clip and a picture have nothing to detach";
    expectConsistent("detached");
}

TEST_F(MainRowTest, RemoveMotionOnlyForAMovingPicture) {
    drop({testsupport::fixture("picture.png")});
    auto* box = qobject_cast<ZQWatermarkTrackView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(box);
    const auto picture = std::dynamic_pointer_cast<ZQAVPhotoItem>(box->trackItem());
    // The animation is set on the item after its view was built, so the menu has to read the
    // item's state when it opens.
    picture->setAnimationType(2);
    rightClick(QPointF(10, 10));
    EXPECT_TRUE(row()->menu()->items().last()->isEnabled());
    choose(MainRowMenus::kRemoveMotion);
    EXPECT_EQ(picture->animationType(), 0);
    // A second right click opens a fresh menu, which must now show the entry disabled, since the
    // type is back at 0.
    rightClick(QPointF(10, 10));
    EXPECT_FALSE(row()->menu()->items().last()->isEnabled());
}

TEST_F(MainRowTest, TransitionsGoOnTheClipUnderThePointWithAPreviewFirst) {
    const auto templates = ZQPlistHelper::instance().transitionArray();
    ASSERT_FALSE(templates.isEmpty());
    const int64_t type = templates.first()->transitionType();
    // A type of 0 stands for no transition in the checks below, so a template of type 0 would make
    // them meaningless.
    ASSERT_NE(type, 0);
    const QString placeholder = transitionPlaceholder();
    drop({testsupport::fixture("clip_av.mp4")});  // 0 to 24 points, with sound
    drop({testsupport::fixture("picture.png")});  // 24 to 72

    // The preview: the last 2 s of the clip under the pointer, under a video's waveform, at the top of a
    // picture; moved, never doubled.
    row()->dragWithList({placeholder}, QPointF(50, 10));
    // The guarded pointer follows this one preview through the whole test and turns null once it
    // is deleted.
    QPointer<ZQDrawImageView> preview = row()->dragImageView();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parentWidget(), row()->trackItems()[1].data());
    // The geometry is relative to the clip the preview sits on. The picture is 48 points wide and
    // 2 s are 24, so the preview starts at 48 - 24 = 24.
    EXPECT_EQ(preview->geometry(), QRect(24, 0, 24, 20));
    row()->dragWithList({placeholder}, QPointF(10, 10));
    // The same widget is moved to the other clip by changing its parent. The video is exactly 2 s
    // long, so the preview starts at 0 and covers its full width.
    EXPECT_EQ(row()->dragImageView(), preview.data());
    EXPECT_EQ(preview->parentWidget(), row()->trackItems()[0].data());
    EXPECT_EQ(preview->geometry(), QRect(0, 20, 24, 20));
    row()->dragWithList({placeholder}, QPointF(500, 10));  // no clip there: it stays where it was
    EXPECT_EQ(preview->parentWidget(), row()->trackItems()[0].data());

    // Dropped where no clip lies: nothing at all, not even the change mark.
    apptest::NotificationRecorder posted({AppNotification::NtificationCancelItemSelected});
    // The media drops above have already marked the project as changed, so the mark is cleared to
    // let a refused drop show that it sets none.
    project().setProjectChange(false);
    drop({placeholder}, QPointF(500, 10));
    EXPECT_FALSE(project().projectChange()) << "a refused drop changes nothing";
    EXPECT_TRUE(posted.names().isEmpty()) << "the selection stays";
    for (const auto& item : mainTrack()->trackItems())
        EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(item)->transitionType(), 0);
    // The preview is deleted later through the event queue, so the deferred deletions must run
    // before the pointer is read.
    drainAndDelete();
    EXPECT_FALSE(preview) << "the drop took the preview away";

    // Dropped on a clip, the transition ends the selection and with it a library preview, as a dropped
    // filter or text does.
    drop({placeholder}, QPointF(50, 10));
    // The list holds a single name, so the refused drop before it posted nothing and the accepted
    // one posted exactly once.
    EXPECT_EQ(posted.names(), QStringList{AppNotification::NtificationCancelItemSelected});
    auto* box = qobject_cast<ZQWatermarkTrackView*>(row()->trackItems()[1].data());
    ASSERT_TRUE(box);
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(box->trackItem())->transitionType(), type);
    EXPECT_TRUE(box->hasTransforView());
    // The neighbouring clip must stay without a transition, since the point at 50 lies in the
    // picture alone.
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMainItem>(mainTrack()->trackItems()[0])->transitionType(), 0);
    expectConsistent("a transition");
}

TEST(TransitionPreviewFrame, CoversTheLastTwoSecondsOrTheWholeShortClip) {
    // Two seconds are 24 points at scale 1. A 10 s clip is 120 points wide, so its preview starts
    // at 96, while a 1.5 s clip has just 18 points and is covered from 0. Clips that keep their
    // sound have it 20 points lower.
    const struct {
        double clipSeconds;
        bool keepsSound;
        QRectF frame;
    } cases[] = {
        {1.5, true, QRectF(0, 20, 18, 20)},
        {10, true, QRectF(96, 20, 24, 20)},
        {10, false, QRectF(96, 0, 24, 20)},
        {2, false, QRectF(0, 0, 24, 20)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineGeometry::transitionPreviewFrame(c.clipSeconds * 12, 1.0, c.keepsSound), c.frame)
            << c.clipSeconds << " s";
}

TEST_F(MainRowTest, AMediaDragPreviewsTheClipAtTheTracksEndOnce) {
    drop({testsupport::fixture("clip_av.mp4")});  // 0 to 24 points
    // The engine's count is noted first, because a preview has an item of its own that must not
    // get into the engine's list.
    const auto engineClips =
        ZQAVTimeLineDataManager::sharedManager().mainVideoTrackData()->dataArray().size();

    row()->dragWithList({testsupport::fixture("picture.png")}, QPointF(5, 10));
    QPointer<ZQBasicTrackView> preview = row()->dragView();
    ASSERT_TRUE(qobject_cast<ZQWatermarkTrackView*>(preview.data()));
    // The pointer at 5 is over the existing clip, yet the preview starts at that clip's end of 24
    // points. Its 48 points are the 4 s a picture will get.
    EXPECT_EQ(preview->frame(), QRectF(24, 0, 48, row()->height()));
    // The drag goes on with a different file and a different point, and the preview made first
    // stays in place.
    row()->dragWithList({testsupport::fixture("clip_av.mp4")}, QPointF(50, 10));
    EXPECT_EQ(row()->dragView(), preview.data()) << "one preview per drag";
    EXPECT_EQ(row()->trackItems().size(), 1);
    EXPECT_EQ(ZQAVTimeLineDataManager::sharedManager().mainVideoTrackData()->dataArray().size(), engineClips);
    // Leaving the row ends the drag and removes the preview, so the next dragWithList can build
    // one of another kind.
    row()->draggingFileExited();
    drainAndDelete();
    EXPECT_FALSE(preview);

    row()->dragWithList({testsupport::fixture("clip_av.mp4")}, QPointF(5, 10));
    preview = row()->dragView();
    ASSERT_TRUE(qobject_cast<ZQVideoTrackPreviewView*>(preview.data()));
    EXPECT_EQ(preview->frame(), QRectF(24, 0, 24, row()->height()));
    // The preview's item has its start time already: 24 points are 2 s, or 1200/600, where the
    // dropped clip will follow.
    EXPECT_EQ(preview->trackItem()->startTime(), media::Time::make(1200, 600));
    drop({testsupport::fixture("clip_av.mp4")});
    drainAndDelete();
    EXPECT_FALSE(preview) << "the drop replaced the preview by the clip";
    ASSERT_EQ(row()->trackItems().size(), 2);
    expectConsistent("dropped after the preview");
}

TEST_F(MainRowTest, TheStripIsLaidOutAgainOneSecondAfterTheLastScroll) {
    view->setTimeScale(0.2);  // 2 s are 120 points; the column is far wider than the view
    drainAndDelete();
    drop({testsupport::fixture("clip_av.mp4")});
    auto* clip = qobject_cast<ZQVideoTrackPreviewView*>(row()->trackItems()[0].data());
    ASSERT_TRUE(clip);
    // The strip starts with nothing scrolled away, and the checks below rely on this offset
    // staying at 0 until the reload.
    ASSERT_DOUBLE_EQ(clip->stripLayout().offset, 0);
    // 100 points of the clip scroll out of sight on the left, in two steps 0.6 s apart.
    view->scrollView()->clipView()->scrollToPoint(QPointF(114, 0));
    advance(0.6);
    // The column begins with the 64-point header, so scrolling to 164 hides 164 - 64 = 100 points
    // of the clip.
    view->scrollView()->clipView()->scrollToPoint(QPointF(164, 0));
    advance(0.6);
    EXPECT_DOUBLE_EQ(clip->stripLayout().offset, 0) << "1.2 s after the first scroll, 0.6 s after the last";
    // This brings the time since the last scroll to 0.99 s, just short of the delay. Another 0.02
    // s makes 1.01 s, and the strip is laid out again. Each scroll starts the second afresh;
    // otherwise the first one would have triggered the reload before now.
    advance(0.39);
    EXPECT_DOUBLE_EQ(clip->stripLayout().offset, 0);
    advance(0.02);
    EXPECT_NEAR(clip->stripLayout().offset, 100, 0.5);
}

}  // namespace
