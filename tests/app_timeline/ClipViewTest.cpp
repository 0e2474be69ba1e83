// Clip views, drag handle, transition badge, ruler and scroll views: selection and editing rules, the
// release order, deletion through the notification with deferred release, the badge's rules and menu, the
// audio clip's trims against the composition, and the ruler's playhead across a frame change.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQDrawFieldView.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQTrackMoveView.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "app/timeline/ZQTransforTrackView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "app/timeline/ZQWaveView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQScroller.h"
#include "platform/media/Composition.h"
#include "platform/media/CompositionTrack.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace timelinetest;
namespace names = AppNotification;

namespace {

// sendEvent delivers synchronously, so everything the widget does in response has already happened
// when this returns. A move carries NoButton as its cause and the pressed button only in the held
// set, the way Qt reports a drag.
void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    const bool move = type == QEvent::MouseMove;
    // Qt gives the button state after the event, so a release reports nothing held while a press,
    // a drag and a double click still report the button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, w->mapToGlobal(at), move ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
void press(QWidget* w, QPointF at) { mouse(w, QEvent::MouseButtonPress, at); }
void drag(QWidget* w, QPointF at) { mouse(w, QEvent::MouseMove, at); }
void release(QWidget* w, QPointF at) { mouse(w, QEvent::MouseButtonRelease, at); }
// A move with no button held, unlike drag. Qt discards such a move for a widget without mouse
// tracking even when it is sent directly, so this has an effect only on widgets that track the
// mouse.
void hover(QWidget* w, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// The whole sequence Qt delivers for a double click: the first click arrives as a normal press and
// release, so the clip is selected and clicked before the double click itself is handled.
void doubleClick(QWidget* w, QPointF at) {
    press(w, at);
    release(w, at);
    mouse(w, QEvent::MouseButtonDblClick, at);
    release(w, at);
}

// Boxes are created on one shared row widget and report to one Recorder, so its log holds the
// calls of every box in a test in the order they came. At scale 1 a second is 12 points wide,
// which turns box frames into times: x 96 is 8 s, 48 points are 4 s.
class ClipViewTest : public TimelineFixture {
  protected:
    // A box on a row widget, at x 96, 48 wide, 62 high.
    ZQWatermarkTrackView* makeBox(const std::shared_ptr<ZQAVBaseItem>& item, QRectF frame = {96, 0, 48, 62}) {
        auto* box = new ZQWatermarkTrackView(&row);
        box->setDelegate(&recorder);
        box->setTrackItem(item);
        box->setFrame(frame);
        box->show();
        return box;
    }
    std::shared_ptr<ZQAVFilterItem> filterItem() {
        return ZQAVFilterItem::create(QStringLiteral("Blur"), 1, media::Time::zero());
    }
    void SetUp() override {
        TimelineFixture::SetUp();
        row.resize(1000, 62);
        row.show();
    }
    void TearDown() override {
        // Tests that need no follower leave the pointer null, and deleting null does nothing. It
        // goes before the base class takes its own state down.
        delete moveView;
        TimelineFixture::TearDown();
    }

    QWidget row;
    Recorder recorder;
    ZQTrackMoveView* moveView = nullptr;
};

// The order matters here: selection happens on the press, the drag is reported while the mouse
// moves, and on release the playhead moves before the delegate hears that the drag ended.
TEST_F(ClipViewTest, PressSelectsDragReportsAndReleaseSeeksBeforeTheDragEnd) {
    auto item = filterItem();
    auto* box = makeBox(item);
    moveView = new ZQTrackMoveView(&row);
    moveView->setDelegate(&recorder);
    // The observer writes into the same log as the delegate, which is what lets a single list
    // comparison prove the order of a notification against delegate calls.
    auto skip = core::NotificationCenter::defaultCenter().addObserver(
        names::NotificationTimeShaftSkip, [&](const core::Notification& n) {
            recorder.log << QStringLiteral("skip:%1").arg(n.userInfo.value(names::SkipTrackTimePoint).toDouble());
        });
    apptest::NotificationRecorder posts({names::NtificationCancelItemSelected});

    press(box->dragView(), {10, 30});
    EXPECT_TRUE(box->checkView());
    EXPECT_TRUE(box->dragView()->checkView());
    EXPECT_TRUE(item->selected());
    // An assertion that stops the test, because the next line reads the first notification and
    // there must be one. The posted object is the clip's item, which other clips compare with
    // their own.
    ASSERT_EQ(posts.count(names::NtificationCancelItemSelected), 1);
    EXPECT_EQ(TimelineViews::itemFromObject(posts.notifications().first().object), item);

    // The row starts the drag; the timeline then follows the handle.
    moveView->follow(box->dragView());
    drag(box->dragView(), {20, 30});
    drag(&row, {400, 30});  // the gesture keeps the mouse wherever the pointer goes
    release(&row, {400, 30});
    // Removed before the expectations, since the lambda refers to locals of this test and the
    // notification center is shared by the whole process.
    core::NotificationCenter::defaultCenter().removeObserver(skip);

    // The clip's own playhead move (x on the row: 96 + the point in the box) before the drag end.
    const double releaseX = 96 + (row.mapToGlobal(QPointF(400, 30)) - box->dragView()->mapToGlobal(QPointF(0, 0))).x();
    // Two moves give one dragImage and two drag entries: the image is asked for once per gesture.
    // With the handle's origin at row x 96, the release at 400 is 304 in the box, and 96 + 304
    // puts the playhead back at 400.
    EXPECT_EQ(recorder.log, (QStringList{"dragImage", "drag", "drag", QStringLiteral("skip:%1").arg(releaseX), "dragEnd"}));
    EXPECT_EQ(recorder.dragPoints.last(), QPointF(400, 30));
    EXPECT_FALSE(box->dragView()->mouseDrag());
}

TEST_F(ClipViewTest, ClickWithoutDragMovesThePlayheadButReportsNoDrag) {
    auto* box = makeBox(filterItem());
    moveView = new ZQTrackMoveView(&row);
    moveView->setDelegate(&recorder);
    moveView->follow(box->dragView());
    apptest::NotificationRecorder posts({names::NotificationTimeShaftSkip});
    press(box->dragView(), {12, 30});
    release(box->dragView(), {12, 30});
    EXPECT_EQ(posts.count(names::NotificationTimeShaftSkip), 1);
    // The notification carries a position in the row's points and not a time: the box begins at 96
    // and the click is 12 points in, so 108.
    EXPECT_DOUBLE_EQ(posts.notifications().first().userInfo.value(names::SkipTrackTimePoint).toDouble(), 108.0);
    // The follower is attached before the press, yet without a move between press and release the
    // delegate gets no call at all.
    EXPECT_TRUE(recorder.log.isEmpty());
}

// The handle picks its zone while the pointer hovers and the press acts on the zone already
// picked, so a test that wants a trim has to select the clip and hover before it presses.
TEST_F(ClipViewTest, TrimZonesNeedASelectedClipAndAMoveBeforeThePress) {
    auto* box = makeBox(filterItem(), {0, 0, 100, 62});
    hover(box->dragView(), {2, 30});
    EXPECT_EQ(box->dragView()->arrowType(), 0);  // not selected yet: a press here moves the clip
    press(box->dragView(), {2, 30});
    // The press selects the clip but does not recompute the zone, so this first gesture remains a
    // move although x 2 lies in the left trim zone.
    EXPECT_EQ(box->dragView()->arrowType(), 0);
    release(box->dragView(), {2, 30});
    // On a box 100 points wide the left zone takes in 3.9 but not 4.0, which already counts as the
    // body (3), and 96.1 falls in the right zone (2). The clip is selected by now, thanks to the
    // click above.
    for (auto [x, arrow] : std::initializer_list<std::pair<double, int>>{{3.9, 1}, {4.0, 3}, {96.1, 2}}) {
        hover(box->dragView(), {x, 30});
        EXPECT_EQ(box->dragView()->arrowType(), arrow) << x;
    }
}

TEST_F(ClipViewTest, DoubleClickEditsAndBlocksDragsUntilTheClipLosesItsSelection) {
    // Both elements are converted to the base pointer explicitly, since a braced list in a
    // range-for needs one common element type.
    for (auto item : {std::shared_ptr<ZQAVBaseItem>(filterItem()),
                      std::shared_ptr<ZQAVBaseItem>(ZQAVOverLayerItem::create("Snow", media::Time::zero()))}) {
        recorder.log.clear();
        auto* box = makeBox(item);
        // Created inside the loop so that the counts start from zero for each item type.
        apptest::NotificationRecorder posts({names::KNotificationEditFile, names::KNotificationEndEdit});
        doubleClick(box->dragView(), {10, 30});
        EXPECT_EQ(posts.count(names::KNotificationEditFile), 1);
        EXPECT_TRUE(box->isEditing());
        // A filter or overlay box opens nothing, yet counts as editing: no drag while it does.
        press(box->dragView(), {10, 30});
        drag(box->dragView(), {30, 30});
        release(box->dragView(), {30, 30});
        EXPECT_FALSE(recorder.log.contains("dragImage"));
        // Another clip selected: the box ends its editing, and can be dragged again.
        core::NotificationCenter::defaultCenter().post(names::NtificationCancelItemSelected);
        // Exactly one end-of-edit post, matching the one edit post, so a listener that pairs the
        // two stays balanced.
        EXPECT_EQ(posts.count(names::KNotificationEndEdit), 1);
        EXPECT_FALSE(box->isEditing());
        press(box->dragView(), {10, 30});
        drag(box->dragView(), {30, 30});
        release(box->dragView(), {30, 30});
        EXPECT_TRUE(recorder.log.contains("dragImage"));
        TimelineViews::release(box);
    }
}

// Selection is exclusive through the notification: pressing B posts B's item, and A, finding an
// item other than its own, clears both its view flag and the flag on its item.
TEST_F(ClipViewTest, SelectionFollowsThePostedItem) {
    auto a = filterItem();
    auto b = filterItem();
    auto* boxA = makeBox(a, {0, 0, 48, 62});
    auto* boxB = makeBox(b, {60, 0, 48, 62});
    press(boxA->dragView(), {5, 30});
    release(boxA->dragView(), {5, 30});
    press(boxB->dragView(), {5, 30});
    release(boxB->dragView(), {5, 30});
    EXPECT_FALSE(boxA->checkView());
    EXPECT_FALSE(a->selected());
    EXPECT_TRUE(boxB->checkView());
    EXPECT_TRUE(b->selected());
    // Posted without an object, it matches no clip's item, so whichever clip is selected gives up
    // its selection.
    core::NotificationCenter::defaultCenter().post(names::NtificationCancelItemSelected);
    EXPECT_FALSE(boxB->checkView());
    EXPECT_FALSE(b->selected());
}

TEST_F(ClipViewTest, DeleteRemovesOnlyTheSelectedClipReleasedLaterAndReachesLaterObservers) {
    recorder.deletes = false;  // a cell that leaves the clip to remove itself
    auto selected = filterItem();
    // QPointer turns null when the widget is destroyed, which lets the test tell a view that is
    // merely hidden from one that is gone.
    QPointer<ZQWatermarkTrackView> boxA = makeBox(selected, {0, 0, 48, 62});
    QPointer<ZQWatermarkTrackView> boxB = makeBox(filterItem(), {60, 0, 48, 62});
    press(boxA->dragView(), {5, 30});
    release(boxA->dragView(), {5, 30});
    int laterObserver = 0;
    // Registered after both boxes exist and one is selected. The view removes itself while this
    // very notification is being delivered, and delivery must still go on to the observers behind
    // it.
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        names::NtificationDeleteItemSelected, [&](const core::Notification&) { ++laterObserver; });

    core::NotificationCenter::defaultCenter().post(names::NtificationDeleteItemSelected);
    EXPECT_EQ(laterObserver, 1);
    ASSERT_TRUE(boxA);  // hidden now, deleted later
    EXPECT_TRUE(boxA->isHidden());
    EXPECT_FALSE(boxB->isHidden());
    // Runs the deferred deletion. Deleting the view inside its own notification handler would
    // destroy an object whose code is still running.
    drainAndDelete();
    EXPECT_FALSE(boxA);
    ASSERT_TRUE(boxB);
    // A second post reaches no removed view (its observations went with it).
    core::NotificationCenter::defaultCenter().post(names::NtificationDeleteItemSelected);
    EXPECT_EQ(laterObserver, 2);
    // The lambda holds a reference to a local counter, so the observer must not outlive the test
    // body.
    core::NotificationCenter::defaultCenter().removeObserver(token);

    // A cell that takes the deletion keeps the view for its own rebuild.
    recorder.deletes = true;
    recorder.log.clear();
    press(boxB->dragView(), {5, 30});
    release(boxB->dragView(), {5, 30});
    core::NotificationCenter::defaultCenter().post(names::NtificationDeleteItemSelected);
    EXPECT_TRUE(recorder.log.contains("delete"));
    // With the delegate accepting the deletion, the clip must not hide or release itself as well,
    // or the row would rebuild around a view that is already on its way out.
    EXPECT_FALSE(boxB->isHidden());
}

// A view may be released while it is still the source of a mouse gesture. Deletion then has to
// wait for the button to come up, because the handle keeps passing moves on to the delegate until
// that point.
TEST_F(ClipViewTest, ALiftedClipKeepsForwardingUntilItsReleaseAndIsDeletedOnlyThen) {
    QPointer<ZQWatermarkTrackView> box = makeBox(filterItem());
    moveView = new ZQTrackMoveView(&row);
    moveView->setDelegate(&recorder);
    press(box->dragView(), {10, 30});
    moveView->follow(box->dragView());
    drag(box->dragView(), {20, 30});
    // The timeline lifts the clip out of its row and replaces it while the mouse is still down.
    TimelineViews::release(box);
    // Pending deletions are run with the button still down, which would destroy the box here if
    // release did not hold back for the gesture.
    drainAndDelete();
    ASSERT_TRUE(box);
    drag(&row, {300, 30});
    // Checks the box from inside the drag-end call, the last moment the delegate may still use it.
    // The entry lands after dragEnd in the log, so the recorder notes the call before running this
    // callback.
    recorder.onDragEnd = [&] { recorder.log << (box ? "alive" : "gone"); };
    release(&row, {300, 30});
    EXPECT_EQ(recorder.log, (QStringList{"dragImage", "drag", "drag", "dragEnd", "alive"}));
    // The gesture is over, so the same drain that spared the box before now deletes it.
    drainAndDelete();
    EXPECT_FALSE(box);
}

class BadgeTest : public ClipViewTest {
  protected:
    // A picture clip starting at zero with the length given in seconds at timescale 600, so 1.5 s
    // is 900 units. It is registered with the shared builder and the event queue is drained before
    // the clip is handed to a test.
    std::shared_ptr<ZQAVPhotoItem> picture(double seconds) {
        auto item = ZQAVPhotoItem::create(QUrl::fromLocalFile(testsupport::fixture("picture.jpg")),
                                          media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(seconds, 600)),
                                          media::Time::zero());
        ZQAVBuilder::sharedInstance().addAsset(item);
        drain();
        return item;
    }
};

TEST_F(BadgeTest, BadgeSpansAShortClipAndSitsAtTheEndOfALongOne) {
    auto shortItem = picture(1.5);
    auto* shortBox = makeBox(shortItem, {0, 0, 18, 62});
    shortBox->addTransforType(1);
    // 1.5 s is 18 points, less than the 30 points a badge takes on a long clip, so the badge
    // shrinks to the full width of the box.
    EXPECT_EQ(shortBox->transforView()->frame(), QRectF(0, 20, 18, 20));
    auto longItem = picture(5.0);
    auto* longBox = makeBox(longItem, {100, 0, 60, 62});
    longBox->addTransforType(1);
    // On a 60 point box the badge keeps its 30 points and ends flush with the clip: 60 - 30 = 30.
    // Its frame counts y from the bottom, so in Qt's downward geometry the top edge is 62 - 20 -
    // 20 = 22.
    EXPECT_EQ(longBox->transforView()->frame(), QRectF(30, 20, 30, 20));
    EXPECT_EQ(longItem->transitionType(), 1);
    // Drawn 20 points up from the box's bottom edge.
    EXPECT_EQ(longBox->transforView()->geometry(), QRect(30, 22, 30, 20));
    longBox->setFrame({100, 0, 20, 62});
    // Resizing the box lays the badge out again from the new width and not from the clip's
    // duration: the item is still 5 s long, but 20 points leave no room for 30.
    EXPECT_EQ(longBox->transforView()->frame(), QRectF(0, 20, 20, 20));
}

TEST_F(BadgeTest, PressesOverTheTitleReachTheHandleAndOverTheBadgeTheBadge) {
    auto item = picture(5.0);
    auto* box = makeBox(item, {100, 0, 60, 62});
    box->addTransforType(1);
    box->setFrame({100, 0, 120, 62});  // a frame change after the badge came
    // The label's geometry is relative to the box, so the box's x of 100 is added to get a point
    // on the row.
    const QPoint title = box->dragTitleLabel()->geometry().center() + QPoint(100, 0);
    // childAt skips widgets that are transparent for mouse events, so the title can be drawn over
    // the handle and still let presses through. The badge below has to stay a real target.
    EXPECT_EQ(row.childAt(title), box->dragView());
    const QPoint badge = box->transforView()->geometry().center() + QPoint(100, 0);
    EXPECT_EQ(row.childAt(badge), box->transforView());
}

// Clip and badge hold separate selections, and both listen for the same delete post. Pressing the
// badge must therefore clear the clip's selection first, or one delete would take the clip along
// with its transition.
TEST_F(BadgeTest, PressingTheBadgeDeselectsTheClipAndDeleteRemovesOnlyTheTransition) {
    auto item = picture(5.0);
    QPointer<ZQWatermarkTrackView> box = makeBox(item, {0, 0, 60, 62});
    box->addTransforType(1);
    press(box->dragView(), {10, 30});
    release(box->dragView(), {10, 30});
    QPointer<ZQTransforTrackView> badge = box->transforView();
    EXPECT_FALSE(badge->checkView());
    press(badge, {5, 5});
    EXPECT_TRUE(badge->checkView());
    EXPECT_FALSE(box->checkView());
    EXPECT_FALSE(item->selected());

    core::NotificationCenter::defaultCenter().post(names::NtificationDeleteItemSelected);
    EXPECT_EQ(item->transitionType(), 0);
    // No delete entry reached the delegate, so the row was not asked to remove the clip.
    EXPECT_TRUE(recorder.log.isEmpty());  // the clip stays
    drainAndDelete();
    EXPECT_FALSE(badge);
    ASSERT_TRUE(box);
    // The box must forget its badge as well; a remembered pointer to the deleted view would dangle
    // at the next layout.
    EXPECT_FALSE(box->hasTransforView());
}

// Pressing a badge clears its own clip but leaves the badges of other clips alone, so several can
// be selected and a single delete post removes all of their transitions.
TEST_F(BadgeTest, BadgesOfTwoUnselectedClipsStaySelectedTogether) {
    auto a = picture(5.0);
    auto b = picture(5.0);
    auto* boxA = makeBox(a, {0, 0, 60, 62});
    auto* boxB = makeBox(b, {70, 0, 60, 62});
    boxA->addTransforType(1);
    boxB->addTransforType(2);
    press(boxA->transforView(), {5, 5});
    press(boxB->transforView(), {5, 5});
    EXPECT_TRUE(boxA->transforView()->checkView());
    EXPECT_TRUE(boxB->transforView()->checkView());
    core::NotificationCenter::defaultCenter().post(names::NtificationDeleteItemSelected);
    EXPECT_EQ(a->transitionType(), 0);
    EXPECT_EQ(b->transitionType(), 0);
    // Selecting a clip clears its own badge.
    boxA->addTransforType(1);
    // The delete above took A's badge away, so a new one was added for this step. Pressing the
    // badge and then its own clip shows that selection passes back from badge to clip.
    press(boxA->transforView(), {5, 5});
    press(boxA->dragView(), {10, 30});
    EXPECT_FALSE(boxA->transforView()->checkView());
}

TEST_F(BadgeTest, TheBadgesMenuDeletesTheTransitionAndTheBadgeGoesLater) {
    const auto entries = ZQTransforTrackView::menuEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().title.startsWith(AppSettings::GetAppLang("delete")));
    EXPECT_TRUE(entries.first().title.endsWith("Del"));
    // The title is filled out to a fixed 30 characters between the localized word and the key
    // name, so a word of 6 letters gets 30 - 6 - 3 = 21 characters of filler.
    EXPECT_EQ(entries.first().title.size(), 30);
    EXPECT_EQ(entries.first().tag, ZQTransforTrackView::kDeleteTag);

    auto item = picture(5.0);
    auto* box = makeBox(item, {0, 0, 60, 62});
    box->addTransforType(1);
    QPointer<ZQTransforTrackView> badge = box->transforView();
    mouse(badge, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(badge->checkView());  // a right click does not select
    // Held weakly, because the menu goes away together with the badge that opened it.
    QPointer<ZQMenu> menu = badge->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rowHeight(), 30);
    ASSERT_TRUE(menu->chooseItemAtIndex(0));  // the badge deletes itself from its own menu
    // The transition on the item is cleared at once, while the badge and its menu survive until
    // the drain, since the call to chooseItemAtIndex is still returning through them.
    EXPECT_EQ(item->transitionType(), 0);
    drainAndDelete();
    EXPECT_FALSE(badge);
    EXPECT_FALSE(menu);
}

TEST_F(ClipViewTest, BoxTrimsCommitStartAndRangeFromTheBox) {
    auto item = filterItem();
    auto* box = makeBox(item, {0, 0, 60, 62});
    box->setMovedRigthEnd({96, 0, 48, 62});
    // 96 / 12 = 8 s, or 4800 units of 1/600, and 48 / 12 = 4 s gives the 2400 of the range. A
    // filter has no source file to read from, so its range keeps starting at zero.
    EXPECT_EQ(item->startTime(), media::Time::make(4800, 600));
    EXPECT_EQ(item->timeRange(), media::TimeRange::make(media::Time::make(0, 600), media::Time::make(2400, 600)));
    EXPECT_EQ(recorder.log.count("trimStep:0"), 2);
    auto other = filterItem();
    auto* left = makeBox(other, {0, 0, 60, 62});
    left->setMovedLeftEnd({96, 0, 48, 62});
    EXPECT_EQ(other->startTime(), item->startTime());
    // Trimming the left edge to the same frame commits the same values. For an audio clip, by
    // contrast, a left trim also moves the start of the range into the file.
    EXPECT_EQ(other->timeRange(), item->timeRange());
}

// ---- Audio clip

class AudioClipTest : public ClipViewTest {
  protected:
    // A 10 s tone, written once per temporary folder and shared by the clips of a test. The time
    // range is in timeline time, so speed 2 makes it 5 s long and speed 0.5 makes it 20 s.
    std::shared_ptr<ZQAVAudioItem> audioItem(double speed) {
        const QString path = tempPath(QStringLiteral("tone.wav"));
        if (!QFile::exists(path)) writeWav(path, 10.0, 8000, {0.5});
        auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(path), media::Time::zero());
        item->setSpeed(speed);
        item->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(10.0 / speed, 600)));
        return item;
    }
    ZQAudioTrackView* makeAudio(const std::shared_ptr<ZQAVAudioItem>& item) {
        auto* view = new ZQAudioTrackView(&row);
        view->setDelegate(&recorder);
        // The frame is given no width on purpose: setting the item afterwards supplies it from the
        // clip's length.
        view->setFrame({item->startTime().seconds() * 12, 0, 0, 62});
        view->setTrackItem(item);
        view->show();
        return view;
    }
};

TEST_F(AudioClipTest, TrimsStayInsideTheFileAndCommitTimelineTimeThatTheEngineScalesBySpeed) {
    for (double speed : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(speed);
        auto item = audioItem(speed);
        ZQAVBuilder::sharedInstance().addAsset(item);
        drain();
        auto* view = makeAudio(item);
        // 240, 120 and 60 points for the speeds 0.5, 1 and 2.
        const double whole = 10.0 / speed * 12;  // points at scale 1
        EXPECT_DOUBLE_EQ(view->maxWidth(), whole);
        EXPECT_DOUBLE_EQ(view->frame().width(), whole);
        EXPECT_DOUBLE_EQ(view->waveView()->frame().x(), 0);

        // Further left than the file's start stops at the start; 24 points in trims 2 s of the timeline.
        view->setMovedLeftFrame({-30, 0, whole + 30, 62});
        EXPECT_DOUBLE_EQ(view->frame().x(), 0);
        view->setMovedLeftEnd({24, 0, whole - 24, 62});
        // The wave view is a child that shifts left by as much as the clip's left edge moved
        // right, so the samples under a given row position do not change during a trim.
        EXPECT_DOUBLE_EQ(view->waveView()->frame().x(), -24);  // the waveform stays put on the row
        EXPECT_EQ(item->startTime(), media::Time::make(1200, 600));
        EXPECT_EQ(item->timeRange().start, media::Time::make(1200, 600));
        // At speed 1 that is (120 - 24) / 12 = 8 s, or 4800 units. The cast drops any fraction of
        // a unit.
        EXPECT_EQ(item->timeRange().duration, media::Time::make(int64_t((whole - 24) / 12 * 600), 600));
        // Beyond the file's end stops at the end; a right trim changes the duration only.
        view->setMovedRigthEnd({24, 0, whole + 50, 62});
        // The request would end at whole + 74, past the file's end at whole, so only whole - 24
        // points remain from the trimmed start.
        EXPECT_DOUBLE_EQ(view->frame().width(), whole - 24);
        view->setMovedRigthEnd({24, 0, whole - 48, 62});
        EXPECT_EQ(item->startTime(), media::Time::make(1200, 600));
        EXPECT_EQ(item->timeRange().duration, media::Time::make(int64_t((whole - 48) / 12 * 600), 600));
        drain();

        // The engine places timeline time at the start time and reads source time × speed.
        const auto track = ZQAVBuilder::sharedInstance().composition()->trackWithTrackID(item->trackID());
        ASSERT_TRUE(track);
        const media::CompositionTrackSegment* placed = nullptr;
        // A track also has empty segments for gaps, such as the 2 s before this clip, so these are
        // passed over to find the one that plays sound.
        for (const auto& segment : track->segments())
            if (!segment.isEmpty()) placed = &segment;
        ASSERT_TRUE(placed);
        EXPECT_NEAR(placed->target.start.seconds(), 2.0, 1e-3);
        EXPECT_NEAR(placed->target.duration.seconds(), (whole - 48) / 12, 1e-3);
        // At speed 2 the clip covers 2 s to 3 s on the timeline and reads 4 s to 6 s of the file;
        // at speed 0.5 it covers 16 s and reads 1 s to 9 s.
        EXPECT_NEAR(placed->source.start.seconds(), 2.0 * speed, 1e-3);
        EXPECT_NEAR(placed->source.duration.seconds(), (whole - 48) / 12 * speed, 1e-3);

        // The builder is shared between passes, so the clip is taken out before the next speed
        // adds its own.
        ZQAVBuilder::sharedInstance().removeAsset(item);
        TimelineViews::release(view);
        drain();
    }
}

// A missing file yields a maximum width of 0. Clamping a trim to that would squeeze the clip to
// nothing and overwrite the saved range, so both trims have to leave view and item untouched.
TEST_F(AudioClipTest, AClipOfAFileWithNoLengthIsNeitherMovedNorWritten) {
    const QString path = tempPath(QStringLiteral("gone.mp3"));
    // The file has to exist while the item is created; it is removed afterwards and the asset
    // loaded again, which leaves a clip with a stored 2 s range but no media behind it.
    writeWav(path, 1.0, 8000, {0.5});
    auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(path), media::Time::zero());
    QFile::remove(path);  // the file is gone when the project opens
    item->setAsset(media::Asset::load(path));
    item->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::make(1200, 600)));
    auto* view = makeAudio(item);
    EXPECT_EQ(view->maxWidth(), 0);
    const QRectF before = view->frame();
    const auto range = item->timeRange();
    view->setMovedLeftEnd({12, 0, 12, 62});
    view->setMovedRigthEnd({0, 0, 100, 62});
    EXPECT_EQ(view->frame(), before);
    EXPECT_EQ(item->timeRange(), range);
    EXPECT_EQ(item->startTime(), media::Time::zero());
}

TEST_F(AudioClipTest, AReleaseOnAMarkedClipMovesThePlayheadAndAnUnmarkedOneDoesNothing) {
    auto item = audioItem(1.0);
    auto* view = makeAudio(item);
    apptest::NotificationRecorder posts({names::NotificationTimeShaftSkip, names::KNotificationEditFile,
                                         names::KNotificationEndEdit});
    // A release can arrive without its press, and then the clip is not selected and must not move
    // the playhead.
    release(view->dragView(), {30, 30});  // never pressed: not marked
    EXPECT_EQ(posts.count(names::NotificationTimeShaftSkip), 0);
    press(view->dragView(), {30, 30});
    drag(view->dragView(), {40, 30});
    release(view->dragView(), {40, 30});
    EXPECT_EQ(posts.count(names::NotificationTimeShaftSkip), 1);
    doubleClick(view->dragView(), {30, 30});
    EXPECT_EQ(posts.count(names::KNotificationEditFile), 1);
    view->setCheckView(false);
    // Dropping the selection directly ends the edit too, without the cancel notification that
    // other clips send.
    EXPECT_EQ(posts.count(names::KNotificationEndEdit), 1);
}

// ---- Ruler and scroll views

TEST_F(ClipViewTest, TheRulersPlayheadKeepsItsTimeAcrossAFrameChange) {
    // Set before the ruler is laid out, because the x expected for 10 s holds only at this scale.
    ZQTrackManager::trackManager().setTimeScale(0.45);
    ZQTimeLineView ruler;
    ruler.setFrame({0, 0, 1000, 35});
    ZQTimeShaftView* shaft = ruler.timeShaftView();
    EXPECT_FLOAT_EQ(shaft->currentTime(), 0.0f);
    shaft->setCurrentTime(10.0f);
    EXPECT_NEAR(shaft->frame().x(), 328.17, 0.01);
    ruler.setFrame({0, 0, 1400, 40});
    // The shaft's x is derived from its time, so a new ruler frame must recompute the position
    // from the kept time. Reading the time back from an old x would let it drift with each resize.
    EXPECT_NEAR(shaft->currentTime(), 10.0f, 1e-4);
    EXPECT_EQ(shaft->frame().height(), 40);
    EXPECT_EQ(shaft->frame().width(), 5);
    // A playhead that is never dragged shows no resize cursor.
    ZQTimeShaftView line;
    line.setNotDraged(true);
    EXPECT_EQ(line.hoverCursor(), Qt::ArrowCursor);
    EXPECT_EQ(shaft->hoverCursor(), Qt::SizeHorCursor);
}

// One object serves as delegate of both the scroll view and its clip view, counting ended flings
// and keeping each reported scroll origin.
struct ScrollRecorder : ZQTrackScrollViewDelegate, ZQClipScrollViewDelegate {
    int momentumEnds = 0;
    QList<QPointF> origins;
    void videoTrackScrollViewWithScrollWheel() override { ++momentumEnds; }
    void clipScrollView(ZQClipScrollView*, QPointF point) override { origins << point; }
};

// An angle delta of -120 is one notch of an ordinary wheel. The phase is what tells a plain wheel
// (NoScrollPhase) from the stages of a touchpad gesture.
void wheel(QWidget* w, Qt::ScrollPhase phase) {
    QWheelEvent event(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(0, 0), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QApplication::sendEvent(w, &event);
}

TEST_F(ClipViewTest, TrackScrollViewReportsMomentumEndsAndEveryScrollPosition) {
    ZQTrackScrollView scroll;
    ScrollRecorder rec;
    scroll.setDelegate(&rec);
    scroll.clipView()->setDelegate(&rec);
    auto* content = new QWidget;
    content->resize(3000, 2000);
    scroll.setWidget(content);
    scroll.resize(400, 300);
    scroll.show();
    // Lets the layout settle so the scroll bars have their ranges; until then they could clamp a
    // scroll to 0.
    drain();
    scroll.clipView()->scrollToPoint({120, 40});
    // Both axes change but a single report is expected, so the view must not forward one per
    // scroll bar.
    ASSERT_EQ(rec.origins.size(), 1);
    EXPECT_EQ(rec.origins.last(), QPointF(120, 40));
    scroll.horizontalScrollBar()->setValue(300);  // the user scrolls
    EXPECT_EQ(rec.origins.last(), QPointF(300, 40));
    // The timeline puts flat scroll bars of its own in: they report the user's scrolls as the first ones did.
    scroll.setHorizontalScrollBar(new ZQScroller(Qt::Horizontal));
    scroll.setVerticalScrollBar(new ZQScroller(Qt::Vertical));
    scroll.horizontalScrollBar()->setValue(500);
    // The replaced bars take over the current position: y is still 40 although the vertical bar is
    // new.
    EXPECT_EQ(rec.origins.last(), QPointF(500, 40));
    scroll.verticalScrollBar()->setValue(60);
    EXPECT_EQ(rec.origins.last(), QPointF(500, 60));
    const qsizetype reports = rec.origins.size();
    scroll.clipView()->scrollToPoint({0, 0});
    EXPECT_EQ(rec.origins.size(), reports + 1) << "one report for a scroll to a point";

    wheel(scroll.viewport(), Qt::NoScrollPhase);
    EXPECT_EQ(rec.momentumEnds, 0);
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollEnd}) wheel(scroll.viewport(), phase);
    EXPECT_EQ(rec.momentumEnds, 0);  // no fling
    for (Qt::ScrollPhase phase : {Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollMomentum, Qt::ScrollMomentum, Qt::ScrollEnd})
        wheel(scroll.viewport(), phase);
    // The end is reported once, on the ScrollEnd that follows momentum, however many momentum
    // events came before it. The earlier gesture ended without momentum and therefore counted
    // nothing.
    EXPECT_EQ(rec.momentumEnds, 1);
}

// The content is ten times as wide as the strip, so there is room to scroll and a value of 0 means
// the wheel was ignored. It is sent to the viewport and to the strip itself, as either can receive
// it.
TEST_F(ClipViewTest, TheThumbnailStripNeverScrolls) {
    ZQVideoTrackScrollView strip;
    auto* content = new QWidget;
    content->resize(2000, 62);
    strip.setWidget(content);
    strip.resize(200, 62);
    strip.show();
    wheel(strip.viewport(), Qt::NoScrollPhase);
    wheel(&strip, Qt::NoScrollPhase);
    EXPECT_EQ(strip.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(strip.verticalScrollBar()->value(), 0);
}

}  // namespace
