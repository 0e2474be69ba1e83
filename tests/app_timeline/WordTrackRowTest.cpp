// The text, filter and overlay row: drops with their preview, the boxes across zoom steps and edits, the
// clip menu, delete, the toolbar split and the moves the timeline view drives.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReOverLayerEntity.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TrackRowFactory.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "app/timeline/ZQWordTrackTableCellView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace timelinetest;

namespace {

// Stands in for the timeline as the rows' delegate and writes each call as a short word into one
// log, so tests can check both which calls came and in what order.
class RowDelegate : public ZQBasicTrackTableCellViewDelegate {
  public:
    QStringList log;
    // Shares ownership, so the clip handed over can still be compared after the row has let go of
    // it.
    std::shared_ptr<ZQAVBaseItem> cutItem;
    // A plain pointer that owns nothing; it is only compared with a box, never followed.
    ZQBasicTrackView* checked = nullptr;
    void trackTableCellViewUpdataCell(ZQBasicTrackTableCellView*) override { log << "updata"; }
    void trackTableCellVie(ZQBasicTrackTableCellView*, ZQBasicTrackView* view) override {
        log << "check";
        checked = view;
    }
    void basicTrackViewaCopy(ZQBasicTrackTableCellView*, const QString& name) override {
        log << "copy " + name;
    }
    void basicTrackViewaPaste(ZQBasicTrackTableCellView*) override { log << "paste"; }
    void basicTrackViewaCut(ZQBasicTrackTableCellView*, const std::shared_ptr<ZQAVBaseItem>& item) override {
        log << "cut";
        cutItem = item;
    }
};

// Builds real rows inside a shown window, all reporting to one delegate. The clips live in the
// shared builder as well as in the row's model, so a test can check that both still agree after an
// edit.
class WordTrackRowTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        // The time scale belongs to a shared manager and one test changes it, so it is set anew
        // each time. Points a second are 12 divided by the scale, so 4 s is 48 wide here.
        ZQTrackManager::trackManager().setTimeScale(1.0);  // 12 points a second
        window.resize(1200, 100);
        window.show();
    }
    void TearDown() override {
        // This only drops the guarded pointers. The rows themselves sit under the window and go
        // with it, while the next call runs deletions that are still pending.
        rows.clear();
        drainAndDelete();
        TimelineFixture::TearDown();
    }
    // A row of the type showing `items` (already in the builder).
    ZQWordTrackTableCellView* makeRow(uint32_t type, const QList<std::shared_ptr<ZQAVBaseItem>>& items) {
        auto* row = qobject_cast<ZQWordTrackTableCellView*>(TrackRowFactory::makeRow(type, &window));
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null is returned by hand.
        EXPECT_NE(row, nullptr);
        if (!row) return nullptr;
        row->setGeometry(0, 0, 1200, 32);
        row->setDelegate(&delegate);
        row->setTrackType(type);
        auto model = ZQTrackModel::create(type, 1);
        // The model is filled before the row gets it, because setTrackItem lays out the boxes from
        // the items it finds.
        model->trackItems() = items;
        row->setTrackItem(model);
        row->show();
        rows.append(row);
        return row;
    }
    // An overlay in the builder from `from` seconds, 4 s long.
    std::shared_ptr<ZQAVBaseItem> overlayAt(double from, const QString& name = QStringLiteral("ss")) {
        auto item = ZQAVOverLayerItem::create(name, sec(from));
        // The builder needs to know the clip as well; a clip present only in the row's model would
        // not be in the store that the consistency check looks at.
        ZQAVBuilder::sharedInstance().addAsset(item);
        return item;
    }
    static QString placeholder(const char* name) {
        return QDir(AppSettings::pathForSourceThumbDir()).filePath(QString::fromLatin1(name));
    }
    // Left edges in points, in the row's own box order, so a wrong order fails the comparison just
    // as a wrong position does.
    static QList<double> boxXs(const ZQWordTrackTableCellView& row) {
        QList<double> xs;
        for (const auto& box : row.trackItems()) xs << box->frame().x();
        return xs;
    }
    void expectStoreConsistent() {
        // An empty optional means that no inconsistency was found.
        EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);
    }

    QWidget window;
    RowDelegate delegate;
    QList<QPointer<ZQWordTrackTableCellView>> rows;
};

TEST_F(WordTrackRowTest, DropOnAnEmptyRowLandsAtThePointMarkedAndSelected) {
    const auto overlay = std::dynamic_pointer_cast<ZQReOverLayerEntity>(
        ZQPlistHelper::instance().getItemWithFilePath(placeholder("6-2.layer")));
    ASSERT_TRUE(overlay) << "the catalogue holds overlay templates";
    auto* row = makeRow(ZQTrackTypeOverlay, {});
    // Created before the drop, since it has to be listening when the notification is posted.
    apptest::NotificationRecorder posted({AppNotification::NtificationSureExport});

    // Two files are dropped on the row but only the first becomes a clip. At 12 points a second, x
    // 120 is 10 s.
    row->addFileList({placeholder("6-2.layer"), placeholder("6-3.layer")}, QPointF(120, 10));
    ASSERT_EQ(row->trackItem()->trackItems().size(), 1);
    const auto item = std::dynamic_pointer_cast<ZQAVOverLayerItem>(row->trackItem()->trackItems().first());
    ASSERT_TRUE(item);
    // The item carries the template's source name (with the frame ratio's prefix the engine adds).
    EXPECT_TRUE(item->sourceName().endsWith(overlay->sourceName())) << item->sourceName().toStdString();
    EXPECT_EQ(item->startTime(), sec(10));
    EXPECT_TRUE(item->selected());
    ASSERT_EQ(row->trackItems().size(), 1);
    EXPECT_TRUE(row->trackItems().first()->checkView());
    EXPECT_EQ(row->trackItems().first()->frame(),
              QRectF(120, 0, item->timeRange().duration.seconds() * 12, 32));
    // The delegate must be told of the very box the row shows, not of a preview or an earlier box.
    EXPECT_EQ(delegate.checked, row->trackItems().first().data());
    EXPECT_TRUE(ZQTrackManager::trackManager().projectChange());
    EXPECT_TRUE(posted.names().contains(AppNotification::NtificationSureExport));
    expectStoreConsistent();
}

TEST_F(WordTrackRowTest, PreviewShowsWhereTheDropLandsAndTheDropUsesIt) {
    // 1-5 s and 10-14 s: boxes at 12-60 and 120-168.
    auto* row = makeRow(ZQTrackTypeOverlay, {overlayAt(1), overlayAt(10)});
    // The first box runs from 12 to 60 with its middle at 36, so x 50 means after it: the preview
    // snaps to the box's end at 60 and takes index 1.
    row->dragWithList({placeholder("6-2.layer")}, QPointF(50, 10));  // right half of the first box
    ASSERT_TRUE(row->dragView());
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 60);
    EXPECT_EQ(row->dragIndex(), 1);
    auto preview = std::dynamic_pointer_cast<ZQAVOverLayerItem>(row->dragView()->trackItem());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->sourceName().endsWith(QStringLiteral("ss")));
    // Moving on updates the same preview.
    ZQBasicTrackView* first = row->dragView();
    row->dragWithList({placeholder("6-2.layer")}, QPointF(200, 10));
    // The preview is moved, not built again, so its pointer stays valid during one drag.
    EXPECT_EQ(row->dragView(), first);
    // x 200 is past the last box, which ends at 168, so there is nothing to snap to and the
    // preview stays at the pointer with index 2.
    EXPECT_DOUBLE_EQ(row->dragView()->frame().x(), 200);
    EXPECT_EQ(row->dragIndex(), 2);

    // Brings the preview back between the two clips, so that the drop is made from the same place
    // it shows.
    row->dragWithList({placeholder("6-2.layer")}, QPointF(50, 10));
    row->addFileList({placeholder("6-2.layer")}, QPointF(50, 10));
    EXPECT_FALSE(row->dragView());
    ASSERT_EQ(row->trackItem()->trackItems().size(), 3);
    // The start comes from the snapped 60, 60 / 12 = 5 s; the raw pointer at 50 would have given
    // about 4.17 s. The later clip keeps its start at 10 s.
    EXPECT_EQ(row->trackItem()->trackItems()[1]->startTime(), sec(5));
    EXPECT_EQ(boxXs(*row), (QList<double>{12, 60, 120}));
    // Boxes and model items have to stay in the same order, so that an index means the same clip
    // in both lists.
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(row->trackItems()[i]->trackItem(), row->trackItem()->trackItems()[i]) << i;
    expectStoreConsistent();
}

TEST_F(WordTrackRowTest, LeavingTheRowRemovesThePreviewAndAPlainTextFileIsRefused) {
    auto* row = makeRow(ZQTrackTypeText, {});
    // This file and the one refused below both end in .txt, so the extension cannot decide what
    // the row accepts.
    row->dragWithList({placeholder("4-0.txt")}, QPointF(30, 10));
    ASSERT_TRUE(row->dragView());
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVRichTextItem>(row->dragView()->trackItem()));
    row->draggingFileExited();
    EXPECT_FALSE(row->dragView());

    const QString notes = tempPath(QStringLiteral("notes.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    row->dragWithList({notes}, QPointF(30, 10));
    EXPECT_FALSE(row->dragView());
    row->addFileList({notes}, QPointF(30, 10));
    // A refused drop must leave no trace: no item, no box, no selection reported and the project
    // not marked as changed.
    EXPECT_TRUE(row->trackItem()->trackItems().isEmpty());
    EXPECT_TRUE(row->trackItems().isEmpty());
    EXPECT_FALSE(delegate.log.contains("check"));
    EXPECT_FALSE(ZQTrackManager::trackManager().projectChange());
}

TEST_F(WordTrackRowTest, ZoomStepReLaysTheSameBoxesAndAnEditRebuildsThem) {
    auto* row = makeRow(ZQTrackTypeOverlay, {overlayAt(1), overlayAt(10)});
    // A copy of the guarded pointers, so it still holds the old boxes after the row has replaced
    // its list, and turns null when they are destroyed.
    const auto before = row->trackItems();
    ZQTrackManager::trackManager().setTimeScale(2.0);  // 6 points a second
    // The same model is set again with the same items, so only the geometry may change: 1 s and 10
    // s move to 6 and 60, and the 4 s width shrinks to 24.
    row->setTrackItem(row->trackItem());
    ASSERT_EQ(row->trackItems().size(), 2);
    EXPECT_EQ(row->trackItems()[0].data(), before[0].data());
    EXPECT_EQ(row->trackItems()[1].data(), before[1].data());
    EXPECT_EQ(boxXs(*row), (QList<double>{6, 60}));
    EXPECT_DOUBLE_EQ(row->trackItems()[0]->frame().width(), 24);

    row->trackItem()->trackItems().removeFirst();
    // It is still the same model object, only with one item fewer, so the row has to look at the
    // items and cannot go by the model pointer.
    row->setTrackItem(row->trackItem());
    ASSERT_EQ(row->trackItems().size(), 1);
    EXPECT_EQ(row->trackItems()[0]->trackItem(), row->trackItem()->trackItems()[0]);
    // The replaced boxes are not destroyed on the spot, so pending deletions must run before the
    // check.
    drainAndDelete();
    EXPECT_FALSE(before[0]);  // the old boxes are gone
}

TEST_F(WordTrackRowTest, MenuEntriesAndTheirActions) {
    const auto entries = ZQWordTrackTableCellView::menuEntries();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_TRUE(entries[0].title.contains(QStringLiteral("Ctrl+C")));
    EXPECT_TRUE(entries[1].title.contains(QStringLiteral("Ctrl+V")));
    QList<int> tags;
    for (const auto& e : entries) tags << e.tag;
    // Tags are not positions: the fifth entry has tag 5, and 4 is not used. Actions must therefore
    // be chosen by tag.
    EXPECT_EQ(tags, (QList<int>{0, 1, 2, 3, 5}));

    auto filter = ZQAVFilterItem::create(QStringLiteral("Sepia"), 3, sec(0));
    ZQAVBuilder::sharedInstance().addAsset(filter);
    auto* row = makeRow(ZQTrackTypeFilter, {filter});
    // A right click on empty row space opens nothing, even after one on a clip.
    row->popOperationWithPoint(row->mapTo(&window, QPointF(10, 10)));
    ASSERT_EQ(row->rightCheckDragView(), row->trackItems()[0].data());
    ASSERT_TRUE(row->menu());
    row->popOperationWithPoint(row->mapTo(&window, QPointF(400, 10)));
    // The earlier clip must be forgotten, or a later menu action would still apply to it.
    EXPECT_FALSE(row->rightCheckDragView());

    // An open popup would take the mouse clicks that follow, so it is closed first.
    if (row->menu()) row->menu()->close();
    // Chosen with the mouse: a right click on the clip, a click on the row of its menu.
    for (int tag : {ZQWordTrackTableCellView::kCopy, ZQWordTrackTableCellView::kPaste,
                    ZQWordTrackTableCellView::kSplit})
        ASSERT_TRUE(chooseFromClipMenu(row->trackItems()[0], tag)) << tag;
    // Splitting is reported through the delegate's cut call, which is why the last entry is "cut"
    // and brings the filter with it.
    EXPECT_EQ(delegate.log, (QStringList{"copy Sepia", "paste", "cut"}));  // a filter copies its own title
    EXPECT_EQ(delegate.cutItem, filter);
}

TEST_F(WordTrackRowTest, DeleteFromTheClipsOwnMenuRemovesItEverywhere) {
    auto first = overlayAt(0);
    auto second = overlayAt(10);
    auto* row = makeRow(ZQTrackTypeOverlay, {first, second});
    apptest::NotificationRecorder posted({AppNotification::KNotificationEndEdit});
    // A guarded pointer, because the box is destroyed by the action under test and is checked for
    // that at the end.
    QPointer<ZQBasicTrackView> box = row->trackItems()[1].data();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->trackItem(), second);
    ASSERT_TRUE(chooseFromClipMenu(box, ZQWordTrackTableCellView::kDelete));
    EXPECT_EQ(row->trackItem()->trackItems(), (QList<std::shared_ptr<ZQAVBaseItem>>{first}));
    ASSERT_EQ(row->trackItems().size(), 1);
    EXPECT_EQ(row->trackItems()[0]->trackItem(), first);
    EXPECT_TRUE(delegate.log.contains("updata"));
    EXPECT_TRUE(posted.names().contains(AppNotification::KNotificationEndEdit));
    expectStoreConsistent();
    // The menu's next choice finds no clip; the box is released once the loop runs.
    row->chooseMenuTag(ZQWordTrackTableCellView::kDelete);
    // Repeating the delete must not fall through to the remaining clip, so the count stays at 1.
    EXPECT_EQ(row->trackItem()->trackItems().size(), 1);
    drainAndDelete();
    EXPECT_FALSE(box);
}

TEST_F(WordTrackRowTest, ToolbarSplitReachesOnlyRowsWithAMarkedClip) {
    auto marked = overlayAt(0);
    // The mark sits on the clip and is set before the row is built. The clip comes second in the
    // list, so the row has to search for it and cannot just take the first.
    marked->setSelected(true);
    auto* markedRow = makeRow(ZQTrackTypeOverlay, {overlayAt(10), marked});
    auto* plainRow = makeRow(ZQTrackTypeOverlay, {overlayAt(20)});
    // The plain row goes first, while the log is still empty, so a call it made by mistake could
    // not hide behind the marked row's.
    plainRow->trimView();
    EXPECT_TRUE(delegate.log.isEmpty());
    markedRow->trimView();
    EXPECT_EQ(delegate.log, QStringList{"cut"});
    EXPECT_EQ(delegate.cutItem, marked);
}

TEST_F(WordTrackRowTest, MovesFollowTheDragAndNeverStartBeforeZero) {
    auto item = overlayAt(5);  // x 60
    auto* row = makeRow(ZQTrackTypeOverlay, {item});
    ASSERT_EQ(row->dragMoveView(), row->trackItems()[0].data());
    // Offsets count from where the drag began, not from the last step: 60 + 30 = 90.
    row->setDragedX(30);
    EXPECT_DOUBLE_EQ(row->trackItems()[0]->frame().x(), 90);
    EXPECT_EQ(item->startTime(), sec(5));  // only the end writes the time
    // 60 - 100 would be -40, which is held at 0.
    row->setDragedX(-100);
    EXPECT_DOUBLE_EQ(row->trackItems()[0]->frame().x(), 0);
    // 60 + 18 = 78, and 78 / 12 = 6.5 s. Adding to the last position, 0, would have given 18
    // instead, so the clamped step has left no trace.
    row->setDragedEnd(18);
    EXPECT_DOUBLE_EQ(row->trackItems()[0]->frame().x(), 78);
    EXPECT_EQ(item->startTime(), sec(6.5));
    expectStoreConsistent();
}

}  // namespace
