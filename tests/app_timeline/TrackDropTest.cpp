// Drops on the row base: what each row takes (the acceptance matrix), which hooks and delegate messages a
// drag reaches, and when a drag ends — leaving one row for the next is no end; the library grid's notice,
// an outside drop or leaving the table is; and template drags over the real rows (a filter onto the row
// made for it, a transition that never adds a track).
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "app/library/grid/JXGridView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/TrackDragSession.h"
#include "app/timeline/TrackDropRules.h"
#include "app/timeline/TrackTableWidget.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQTrackView.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace timelinetest;
using Op = ZQBasicTrackTableCellView::DragOperation;

namespace {

// A row that records its hooks.
class RecordingRow : public ZQBasicTrackTableCellView {
  public:
    using ZQBasicTrackTableCellView::ZQBasicTrackTableCellView;
    QStringList log;
    // Both hooks overwrite this list, so it holds only what the latest one received; read it
    // before triggering the next hook.
    QStringList lastList;
    // Whether a drop files an item in the model, as the typed rows do.
    bool filesOnDrop = false;

    // Stands in for a typed row's drop. With filesOnDrop set it also puts an overlay item at time
    // 0 into the row's track, and that item is what keeps a track made for the drag from being
    // removed as empty when the drag ends.
    void addFileList(const QStringList& paths, QPointF) override {
        log.append(QStringLiteral("add"));
        lastList = paths;
        if (filesOnDrop && trackItem())
            trackItem()->trackItems().append(
                ZQAVOverLayerItem::create(QStringLiteral("o"), media::Time::make(0, 600)));
    }
    void dragWithList(const QStringList& paths, QPointF) override {
        log.append(QStringLiteral("drag"));
        lastList = paths;
    }
    void draggingFileExited() override { log.append(QStringLiteral("exited")); }
};

// Writes each message as text together with its type, so comparing the whole log checks the kind,
// type, order and number of messages at once.
class RecordingDelegate : public ZQBasicTrackTableCellViewDelegate {
  public:
    QStringList log;
    void basicTrackViewAddCell(ZQBasicTrackTableCellView*, uint32_t type) override {
        log.append(QStringLiteral("addCell %1").arg(type));
    }
    void basicTrackViewDragEnded(ZQBasicTrackTableCellView*, uint32_t type) override {
        log.append(QStringLiteral("dragEnded %1").arg(type));
    }
};

// The events below keep only the raw pointer, so the caller has to hold the returned object until
// the last event of the drag has been sent.
std::unique_ptr<QMimeData> mimeOf(const QStringList& paths) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// Sends the event straight to the widget and runs its handler before returning. No real drag is
// going on, so nothing supplies a missing enter or leave: a test has to send the whole sequence
// itself, in the order Qt would.
void enterRow(QWidget* w, const QMimeData* mime) {
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// Returns the accept flag as the handler leaves it, which tells whether a drop would be allowed at
// this point.
bool moveOver(QWidget* w, const QMimeData* mime) {
    QDragMoveEvent event(QPoint(12, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}
// A leave event carries neither paths nor a position, so whatever the receiver does about the end
// of the drag must rest on what it remembered from earlier events.
void leave(QWidget* w) {
    QDragLeaveEvent event;
    QApplication::sendEvent(w, &event);
}
// Drops at the point moveOver uses. Only the handler has run on return; work it puts off needs
// drain or advance before it can be checked.
bool drop(QWidget* w, const QMimeData* mime) {
    QDropEvent event(QPointF(12, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

// Provides one file for each reason a row can take or refuse a path: templates inside and outside
// the thumbnail folder, and files whose extension does not match what they are.
class TrackDropTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        srcthumb = AppSettings::pathForSourceThumbDir();
        QDir().mkpath(srcthumb);
        // These files are empty, since a template is judged by its folder and name. The number
        // before the dash is the track type, so 6-2.layer belongs to type 6, while x-1.layer has
        // no number and reads as type 0.
        for (const char* name : {"6-2.layer", "7-0.transition", "4-1.txt", "5-0.filter", "x-1.layer"})
            touch(QDir(srcthumb).filePath(QString::fromLatin1(name)));
        elsewhere = tempPath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        // The same names as in the thumbnail folder, so a refusal of these can only come from
        // where they lie.
        touch(QDir(elsewhere).filePath(QStringLiteral("6-2.layer")));
        touch(QDir(elsewhere).filePath(QStringLiteral("4-1.txt")));
        capitals = tempPath(QStringLiteral("CLIP.MP4"));
        QFile::copy(testsupport::fixture("clip_av.mp4"), capitals);
        // PNG data under a .heic name. The matrix expects it to be accepted, so acceptance must
        // not come to depend on genuine HEIC content.
        heic = tempPath(QStringLiteral("photo.heic"));
        QFile::copy(testsupport::fixture("picture.png"), heic);
        fifo = tempPath(QStringLiteral("pipe.mp4"));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a pipe
        // that was never created.
        ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        folder = tempPath(QStringLiteral("folder.mp4"));
        QDir().mkpath(folder);
    }
    // gtest's fatal assertions need a function returning void. A failure here leaves only this
    // helper; the calling SetUp carries on.
    static void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString placeholder(const char* name) const { return QDir(srcthumb).filePath(QString::fromLatin1(name)); }

    // Gives the row a track of its own type, without registering it with the track manager. The
    // row has no parent, so the returned pointer owns it, and the delegate it refers to is a
    // fixture member that outlives it.
    std::unique_ptr<RecordingRow> row(uint32_t type) {
        auto cell = std::make_unique<RecordingRow>();
        cell->setDelegate(&delegate);
        cell->setTrackType(type);
        cell->setTrackItem(ZQTrackModel::create(type, 0));
        cell->resize(400, 32);
        return cell;
    }

    RecordingDelegate delegate;
    QString srcthumb, elsewhere, capitals, heic, fifo, folder;
};

// Takes a new row through entry, update and drop for every case, checking after each step, so a
// failure shows which stage judged the paths differently.
TEST_F(TrackDropTest, AcceptanceMatrix) {
    const QString video = testsupport::fixture("clip_av.mp4");
    const QString silent = testsupport::fixture("clip_noaudio.mp4");
    const QString wav = testsupport::fixture("audio.wav");
    const QString emptyWav = tempPath(QStringLiteral("empty.wav"));
    // The file exists and has the right extension, so the audio row can refuse it only for its
    // length of 0 seconds.
    writeWav(emptyWav, 0.0, 44100, {0.5});
    struct Case {
        const char* what;
        uint32_t type;
        QStringList paths;
        Op entered;
        Op updated;
        QString addCell;  // the delegate message at entry, if any
        bool drops;       // a drop there adds the row's media
    };
    // Over the main row (type 1), 6-2.layer is refused but reported as addCell 6, which asks for a
    // matching track; over a type 6 row it is taken and nothing is reported. Two types differ: a
    // transition (7) is taken by the main row, and a text template (4) is refused by another row
    // without any message. In a mixed drag one fitting media file is enough for Copy, and the
    // template then causes no addCell.
    const Case cases[] = {
        {"capital extension on the main row", 1, {capitals}, Op::Copy, Op::Copy, {}, true},
        {"video without sound on the audio row", 3, {silent}, Op::None, Op::None, {}, false},
        {"video without sound on the main row", 1, {silent}, Op::Copy, Op::Copy, {}, true},
        {"sound on the audio row", 3, {wav}, Op::Copy, Op::Copy, {}, true},
        {"a sound of no length on the audio row", 3, {emptyWav}, Op::None, Op::None, {}, false},
        {"heic on the main row", 1, {heic}, Op::Copy, Op::Copy, {}, true},
        {"heic on the picture-in-picture row", 2, {heic}, Op::Copy, Op::Copy, {}, true},
        {"overlay template over the main row",
         1,
         {placeholder("6-2.layer")},
         Op::None,
         Op::None,
         "addCell 6",
         false},
        {"overlay template over an overlay row", 6, {placeholder("6-2.layer")}, Op::Copy, Op::Copy, {}, true},
        {"transition over the main row", 1, {placeholder("7-0.transition")}, Op::Copy, Op::Copy, {}, true},
        {"transition over another row",
         2,
         {placeholder("7-0.transition")},
         Op::None,
         Op::None,
         "addCell 7",
         false},
        {"text template over another row", 2, {placeholder("4-1.txt")}, Op::None, Op::None, {}, false},
        {"text template over a text row", 4, {placeholder("4-1.txt")}, Op::Copy, Op::Copy, {}, true},
        {"placeholder name without a number",
         1,
         {placeholder("x-1.layer")},
         Op::None,
         Op::None,
         "addCell 0",
         false},
        {"template outside srcthumb",
         6,
         {QDir(elsewhere).filePath("6-2.layer")},
         Op::None,
         Op::None,
         {},
         false},
        {"text file outside srcthumb on a text row",
         4,
         {QDir(elsewhere).filePath("4-1.txt")},
         Op::None,
         Op::None,
         {},
         false},
        {"a FIFO named .mp4", 1, {fifo}, Op::None, Op::None, {}, false},
        {"a folder named .mp4", 1, {folder}, Op::None, Op::None, {}, false},
        {"a missing file", 1, {tempPath("gone.mp4")}, Op::None, Op::None, {}, false},
        {"media and template mixed", 1, {video, placeholder("6-2.layer")}, Op::Copy, Op::Copy, {}, true},
    };
    for (const Case& c : cases) {
        // The delegate is shared by all cases, so a message left from the one before would fail
        // the comparison below.
        delegate.log.clear();
        auto cell = row(c.type);
        EXPECT_EQ(cell->draggingEntered(c.paths), c.entered) << c.what;
        // Compared before the update and the drop, so the message has to come from the entry
        // itself, and an accepted entry has to send none.
        EXPECT_EQ(delegate.log, c.addCell.isEmpty() ? QStringList() : QStringList{c.addCell}) << c.what;
        EXPECT_EQ(cell->draggingUpdated(c.paths, {5, 5}), c.updated) << c.what;
        // The row's drag hook must run exactly when the update answers Copy; a refused drag must
        // not reach it.
        EXPECT_EQ(cell->log.contains("drag"), c.updated == Op::Copy) << c.what;
        // The media is added in this step, not in performDragOperation, which is why the add hook
        // is checked right after it.
        EXPECT_EQ(cell->prepareForDragOperation(c.paths, {5, 5}), c.drops) << c.what;
        EXPECT_EQ(cell->log.contains("add"), c.drops) << c.what;
    }
}

// The main row filters the list differently at each stage: while dragging it passes on the video
// and the template but not the sound, and on the drop only the video.
TEST_F(TrackDropTest, MixedDragShowsEverythingAndDropsOnlyMedia) {
    const QString video = testsupport::fixture("clip_av.mp4");
    const QStringList paths{video, placeholder("6-2.layer"), testsupport::fixture("audio.wav")};
    auto cell = row(1);
    cell->draggingUpdated(paths, {5, 5});
    EXPECT_EQ(cell->lastList, (QStringList{video, placeholder("6-2.layer")}));
    EXPECT_TRUE(cell->prepareForDragOperation(paths, {5, 5}));
    EXPECT_EQ(cell->lastList, QStringList{video});
    EXPECT_TRUE(cell->performDragOperation(paths));
    // A list with nothing the main row takes is refused here too, while the mixed list above
    // passes because of its video.
    EXPECT_FALSE(cell->performDragOperation({testsupport::fixture("audio.wav")}));
}

// Of the three ends only the first sends a message, with the 6 from 6-2.layer. Plain media and a
// template outside the thumbnail folder end silently, which the comparison of the whole log
// proves.
TEST_F(TrackDropTest, DragEndReportsTheTemplateType) {
    auto cell = row(1);
    cell->draggingEnded({placeholder("6-2.layer")});
    cell->draggingEnded({testsupport::fixture("clip_av.mp4")});
    cell->draggingEnded({QDir(elsewhere).filePath("6-2.layer")});
    EXPECT_EQ(delegate.log, QStringList{"dragEnded 6"});
}

TEST_F(TrackDropTest, RowsReadTheirFilesWithoutBlockingOnAFifo) {
    // The FIFO has no writer: opening it to read would block this thread for good.
    EXPECT_FALSE(TrackDropRules::isRegularFile(fifo));
    EXPECT_FALSE(TrackDropRules::isMediaFor(fifo, 1));
    EXPECT_TRUE(TrackDropRules::isRegularFile(capitals));
    EXPECT_EQ(TrackDropRules::templateType(placeholder("6-2.layer")), 6);
    EXPECT_EQ(TrackDropRules::templateType(placeholder("x-1.layer")), 0);
    // Reads all digits before the dash, 12 and not 1, and goes by the name alone: the path need
    // not lie in the thumbnail folder.
    EXPECT_EQ(TrackDropRules::templateType("/a/12-3.filter"), 12);
}

// ---- The end of a drag, through the timeline view's rows

class DragEndTest : public TrackDropTest {
  protected:
    // The row maker has to be set before reloadData builds the rows, or the view would make its
    // own. The recorder comes last, so nothing posted during the set-up is counted.
    void SetUp() override {
        TrackDropTest::SetUp();
        ZQTrackManager::trackManager().reloadData();  // main, picture in picture, text, audio
        view = std::make_unique<ZQTrackView>();
        view->setRowMaker([](uint32_t, QWidget* parent) {
            auto* cell = new RecordingRow(parent);
            cell->filesOnDrop = true;
            return cell;
        });
        view->resize(900, 400);
        view->reloadData();
        view->show();
        drainAndDelete();
        recorder = std::make_unique<apptest::NotificationRecorder>(
            QStringList{AppNotification::NotificationDragEnded});
    }
    void TearDown() override {
        // This flag is application-wide; left on, it would make the next test's outside drags
        // count as grid drags.
        AppSettings::setSourceIsDraggingOut(false);
        recorder.reset();
        view.reset();
        TrackDropTest::TearDown();
    }
    int tracksOfType(uint32_t type) const {
        int count = 0;
        for (const auto& track : ZQTrackManager::trackManager().tracklists())
            count += track->trackType() == type;
        return count;
    }
    int endedCount() const { return recorder->count(AppNotification::NotificationDragEnded); }

    std::unique_ptr<ZQTrackView> view;
    std::unique_ptr<apptest::NotificationRecorder> recorder;
};

// Follows one template from the main row to the track made for it. The four default rows become
// five, with the overlay track at index 1, directly below the main row, which itself goes on
// refusing the template.
TEST_F(DragEndTest, LeavingTheMainRowForTheInsertedTrackKeepsTheDragAndTheTrack) {
    const auto mime = mimeOf({placeholder("6-2.layer")});
    enterRow(view->rowAt(0), mime.get());
    ASSERT_EQ(tracksOfType(ZQTrackTypeOverlay), 1) << "an overlay track was made for the template";
    ASSERT_EQ(ZQTrackManager::trackManager().tracklists()[1]->trackType(), uint32_t(ZQTrackTypeOverlay));
    ASSERT_EQ(view->numberOfRows(), 5);
    EXPECT_FALSE(moveOver(view->rowAt(0), mime.get()));

    // Qt leaves the old row and enters the next one within one event.
    leave(view->rowAt(0));
    enterRow(view->rowAt(1), mime.get());
    drain();
    // Longer than the delay of up to half a second after which an end is announced, so an end
    // wrongly started by the leave would show up here.
    advance(1.0);
    EXPECT_EQ(endedCount(), 0);
    EXPECT_EQ(tracksOfType(ZQTrackTypeOverlay), 1) << "the track made for the drag is still there";
    EXPECT_TRUE(moveOver(view->rowAt(1), mime.get()));

    // The recording row files an item on the drop, so the new track is no longer empty when the
    // drag ends and is kept.
    EXPECT_TRUE(drop(view->rowAt(1), mime.get()));
    EXPECT_EQ(tracksOfType(ZQTrackTypeOverlay), 1) << "it received the template and stays";
    // Brackets the delay of the notice: still nothing 0.4 s after the drop, exactly one by 0.5 s.
    advance(0.4);
    EXPECT_EQ(endedCount(), 0);
    advance(0.1);
    EXPECT_EQ(endedCount(), 1);
    advance(2.0);
    EXPECT_EQ(endedCount(), 1) << "once per drag";
}

// With no enter after the leave, the pending check run by drain treats the drag as over. The empty
// filter track goes at once, taking the rows from five back to four, while the notice follows only
// after the delay.
TEST_F(DragEndTest, AnOutsideDragThatLeavesTheTableEndsThereAndRemovesItsEmptyTrack) {
    const auto mime = mimeOf({placeholder("5-0.filter")});
    enterRow(view->rowAt(0), mime.get());
    ASSERT_EQ(tracksOfType(ZQTrackTypeFilter), 1);
    leave(view->rowAt(0));
    drain();
    EXPECT_EQ(tracksOfType(ZQTrackTypeFilter), 0) << "nothing was dropped on the track made for the drag";
    EXPECT_EQ(view->numberOfRows(), 4);
    advance(0.5);
    EXPECT_EQ(endedCount(), 1);
}

TEST_F(DragEndTest, MovingOverTheHeadersIsStillInsideTheTable) {
    const auto mime = mimeOf({testsupport::fixture("clip_av.mp4")});
    enterRow(view->rowAt(0), mime.get());
    leave(view->rowAt(0));
    // Entering the table itself counts as staying inside, just like entering another row. Only the
    // later leave from the table, with no enter after it, ends the drag.
    enterRow(view->tableView(), mime.get());
    drain();
    advance(1.0);
    EXPECT_EQ(endedCount(), 0);
    leave(view->tableView());
    drain();
    advance(0.5);
    EXPECT_EQ(endedCount(), 1);
}

TEST_F(DragEndTest, AGridDragEndsOnlyWithTheGridsNotice) {
    // Has to be set before the first enter, so that the drag counts as one from the grid from its
    // very start.
    AppSettings::setSourceIsDraggingOut(true);
    const auto mime = mimeOf({placeholder("6-2.layer")});
    enterRow(view->rowAt(0), mime.get());
    leave(view->rowAt(0));
    drain();
    advance(1.0);
    EXPECT_EQ(endedCount(), 0) << "leaving the table is no end of a grid drag";
    // The overlay track is still empty at this point, yet it stays as long as the grid's drag goes
    // on, since removing it belongs to the end of the drag.
    EXPECT_EQ(tracksOfType(ZQTrackTypeOverlay), 1);
    enterRow(view->rowAt(1), mime.get());
    EXPECT_TRUE(drop(view->rowAt(1), mime.get()));
    drain();
    advance(1.0);
    EXPECT_EQ(endedCount(), 0) << "nor is its drop";

    // The flag is cleared before the notice is posted, so the view handles the notice with the
    // grid's drag already marked as over.
    AppSettings::setSourceIsDraggingOut(false);
    core::NotificationCenter::defaultCenter().post(JXGridView::kDragOutEnded);
    advance(0.5);
    EXPECT_EQ(endedCount(), 1);
    core::NotificationCenter::defaultCenter().post(JXGridView::kDragOutEnded);
    advance(0.5);
    EXPECT_EQ(endedCount(), 1) << "a notice without a drag over the rows ends nothing";
}

// No leave is sent here: for a drag from outside, the drop alone must bring the notice.
TEST_F(DragEndTest, AnOutsideDropEndsTheDrag) {
    const auto mime = mimeOf({testsupport::fixture("clip_av.mp4")});
    enterRow(view->rowAt(0), mime.get());
    EXPECT_TRUE(moveOver(view->rowAt(0), mime.get()));
    EXPECT_TRUE(drop(view->rowAt(0), mime.get()));
    advance(0.5);
    EXPECT_EQ(endedCount(), 1);
}

TEST_F(DragEndTest, ATemplateNamingNoTrackTypeMakesNoTrack) {
    const auto mime = mimeOf({placeholder("x-1.layer")});
    // A copy of the list, so later changes in the manager do not reach it. Comparing the shared
    // pointers shows that the same track objects remain in the same order, not merely equal ones.
    const auto before = ZQTrackManager::trackManager().tracklists();
    enterRow(view->rowAt(0), mime.get());  // the row reports type 0
    EXPECT_EQ(ZQTrackManager::trackManager().tracklists(), before);
    EXPECT_EQ(view->numberOfRows(), 4);
    // No track type has the number 42, so the request must be ignored just like the 0 reported at
    // entry.
    view->basicTrackViewAddCell(view->rowAt(0), 42);
    EXPECT_EQ(ZQTrackManager::trackManager().tracklists(), before);
    // A placeholder naming the main or picture-in-picture type ends no drag by removing those tracks.
    view->basicTrackViewDragEnded(view->rowAt(0), ZQTrackTypeVideo);
    view->basicTrackViewDragEnded(view->rowAt(0), ZQTrackTypePictureInPicture);
    EXPECT_EQ(ZQTrackManager::trackManager().tracklists(), before);
    leave(view->rowAt(0));
    drain();
    EXPECT_EQ(ZQTrackManager::trackManager().tracklists(), before) << "and its end removes no track";
}

// ---- Template drags over the timeline's own rows, with the real builder

class RealRowDragTest : public TrackDropTest {
  protected:
    void SetUp() override {
        TrackDropTest::SetUp();
        ZQTrackManager::trackManager().reloadData();  // main, picture in picture, text, audio
        view = std::make_unique<ZQTrackView>();
        view->resize(900, 400);
        view->reloadData();
        view->show();
        drainAndDelete();
    }
    // Runs the deletions that closing the view has put off while the fixture is still set up,
    // before the base class tears it down.
    void TearDown() override {
        view.reset();
        drainAndDelete();
        TrackDropTest::TearDown();
    }
    // Lists the types from the top row down, so a comparison catches a moved track as well as an
    // added or lost one.
    static QList<uint32_t> trackTypes() {
        QList<uint32_t> types;
        for (const auto& track : ZQTrackManager::trackManager().tracklists()) types.append(track->trackType());
        return types;
    }
    // One row per track, each showing its track, and the engine's store checks itself.
    void expectConsistent(const char* step) {
        SCOPED_TRACE(step);
        const auto& tracks = ZQTrackManager::trackManager().tracklists();
        // Fatal, because the loop below would otherwise ask the view for rows it does not have.
        ASSERT_EQ(view->numberOfRows(), tracks.size());
        for (int i = 0; i < tracks.size(); ++i) EXPECT_EQ(view->rowAt(i)->trackItem(), tracks[i]) << "row " << i;
        EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);
    }

    std::unique_ptr<ZQTrackView> view;
};

// Type 5 goes in right after the main track, turning 1, 2, 4, 3 into 1, 5, 2, 4, 3. The main row
// prompts the new track but still refuses the filter, so only the drop on row 1 may create a clip.
TEST_F(RealRowDragTest, AFilterDraggedOverTheMainRowOntoItsNewRowBecomesOneClip) {
    const auto mime = mimeOf({placeholder("5-0.filter")});
    enterRow(view->rowAt(0), mime.get());
    ASSERT_EQ(trackTypes(), (QList<uint32_t>{1, 5, 2, 4, 3})) << "a filter track appears at row 1";
    expectConsistent("over the main row");
    EXPECT_FALSE(moveOver(view->rowAt(0), mime.get()));

    leave(view->rowAt(0));
    enterRow(view->rowAt(1), mime.get());
    EXPECT_TRUE(moveOver(view->rowAt(1), mime.get()));
    EXPECT_TRUE(drop(view->rowAt(1), mime.get()));
    // Deletions are run twice: once for rows replaced by the drop itself, and again after a second
    // in which the delayed end of the drag may have replaced more.
    drainAndDelete();
    advance(1.0);
    drainAndDelete();
    EXPECT_EQ(trackTypes(), (QList<uint32_t>{1, 5, 2, 4, 3})) << "no row lost";
    const auto filterTrack = ZQTrackManager::trackManager().tracklists()[1];
    ASSERT_EQ(filterTrack->trackItems().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVFilterItem>(filterTrack->trackItems()[0]));
    expectConsistent("dropped on the filter row");
}

TEST_F(RealRowDragTest, ATransitionDraggedOverAnyRowNeverAddsATrack) {
    const auto before = trackTypes();
    const auto mime = mimeOf({placeholder("7-0.transition")});
    for (int i = 0; i < view->numberOfRows(); ++i) {
        enterRow(view->rowAt(i), mime.get());
        EXPECT_EQ(trackTypes(), before) << "entering row " << i;
        // The answer is ignored because it differs by row: the main row takes a transition and the
        // others do not.
        moveOver(view->rowAt(i), mime.get());
        leave(view->rowAt(i));
        enterRow(view->tableView(), mime.get());  // still inside the table
    }
    // Row 2 is the text row. Whether it takes the drop is not checked; what matters is that
    // neither the drop nor the end of the drag changes the track list.
    drop(view->rowAt(2), mime.get());
    drainAndDelete();
    advance(1.0);
    drainAndDelete();
    EXPECT_EQ(trackTypes(), before);
    expectConsistent("after the drag");
}

}  // namespace
