/*
 * Drives the real main window with synthetic mouse events and checks what the engine's player
 * makes of it. Clips enter through the add-to-track notification and are recognised by comparing
 * the manager's tracks before and after; the clip, ruler, slider and panel helpers then act on
 * widgets reached from the window. The helpers share the window, the project manager and the
 * fixture's clock, so they need a SetUp that ran to its end. Waiting moves that clock forward in
 * small steps while the event loop runs, and frames are read back from the player's layer.
 */
#include "tests/app_editing/EditWindowSupport.h"

#include "BridgeTestSupport.h"
#include "IntegrationSupport.h"
#include "tests/support/TestSupport.h"

#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "tests/frameworks/WidgetEvents.h"
#include "platform/core/MainQueue.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Play/ZQAVPlayerLayer.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <cmath>

namespace editwindow {

// A failed ASSERT leaves only this function, so a derived SetUp has to look at HasFatalFailure
// before it goes on. The checks on timeline() and preview() at the end let the other helpers use
// both without testing for null.
void EditWindowFixture::SetUp() {
    ShellFixture::SetUp();
    // Every real panel, the preview on the engine's player included.
    ShellPanels::reset();
    ASSERT_TRUE(bridgetest::startEngine()) << "the OpenGL effects engine did not start";
    AppSettings::setDefaultFrameRatio(0);
    makeDelegate().applicationDidFinishLaunching();
    window_ = delegate->window();
    ASSERT_TRUE(window_);
    window_->resize(ZQMainWindow::kDefaultWidth, ZQMainWindow::kDefaultHeight);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    ASSERT_TRUE(timeline());
    ASSERT_TRUE(preview());
    drain();
}

// Playback stops before the base fixture takes the shell down; a builder without a player is
// accepted.
void EditWindowFixture::TearDown() {
    if (auto player = ZQAVBuilder::sharedInstance().player()) player->pause();
    ShellFixture::TearDown();
}

ZQTrackView* EditWindowFixture::timeline() const {
    return window_ ? qobject_cast<ZQTrackView*>(window_->trackView()) : nullptr;
}

ZQAVPreView* EditWindowFixture::preview() const {
    return window_ ? qobject_cast<ZQAVPreView*>(window_->preView()) : nullptr;
}

// The limit counts real time, while each round moves the fixture's clock by 0.05 s and sleeps at
// least 2 ms. A limit of 5 s can therefore cover up to about 2500 rounds, or 125 s of fixture
// time. A condition that already holds returns at once without moving the clock, and at the limit
// it is asked one last time.
bool EditWindowFixture::waitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000) return done();
        advance(0.05);
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

void EditWindowFixture::settle() {
    advance(1.0);
    // The player plays once the main track has a clip.
    bool empty = true;
    // One clip on any video track is enough to clear the flag. With none, waiting for a play item
    // could only run into the limit, so the wait is skipped.
    for (const auto& track : manager().tracklists())
        if (track->trackType() == ZQTrackTypeVideo) empty = empty && track->trackItems().isEmpty();
    auto player = ZQAVBuilder::sharedInstance().player();
    if (!empty) {
        EXPECT_TRUE(waitFor([&] { return player->playItem() != nullptr; }));
    }
    drain();
}

std::shared_ptr<ZQAVBaseItem> EditWindowFixture::itemAddedBy(const std::function<void()>& add,
                                                            const std::string& what) {
    // Holding the shared pointers keeps the old items alive during the edit, so a new item can't
    // get the address of a freed one and pass for known.
    QList<std::shared_ptr<ZQAVBaseItem>> before;
    for (const auto& track : manager().tracklists()) before += track->trackItems();
    add();
    settle();
    // The first unknown item in track order is the answer, so an edit that adds several reports
    // just that one. Finding none records a failure that doesn't stop the test, and the caller
    // gets null.
    for (const auto& track : manager().tracklists())
        for (const auto& item : track->trackItems())
            if (!before.contains(item)) return item;
    ADD_FAILURE() << what;
    return nullptr;
}

std::shared_ptr<ZQAVBaseItem> EditWindowFixture::addMedia(ZQTrackType type, const QString& path) {
    return itemAddedBy(
        [&] {
            core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                           ZQTrackResourceInfo::withPath(type, path));
        },
        "nothing was added for " + path.toStdString());
}

std::shared_ptr<ZQAVBaseItem> EditWindowFixture::addTemplate(ZQTrackType type, int index) {
    return itemAddedBy(
        [&] {
            core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                           ZQTrackResourceInfo::withIndex(type, index));
        },
        "no template was added");
}

double EditWindowFixture::filmSeconds() {
    const auto item = ZQAVBuilder::sharedInstance().player()->playItem();
    // -1 tells a missing play item from a film of zero length.
    return item ? item->duration().seconds() : -1;
}

ZQBasicTrackView* EditWindowFixture::clipView(const std::shared_ptr<ZQAVBaseItem>& item) const {
    for (ZQBasicTrackView* view : timeline()->findChildren<ZQBasicTrackView*>()) {
        // Hidden views of the same item are passed over, since a click needs one on screen.
        if (view->trackItem() == item && view->isVisible()) return view;
    }
    return nullptr;
}

void EditWindowFixture::selectClip(const std::shared_ptr<ZQAVBaseItem>& item) {
    ZQBasicTrackView* view = clipView(item);
    ASSERT_TRUE(view) << "the clip shows on the timeline";
    // At most 30 points from the left edge: a view 40 wide is clicked at 20, one 200 wide at 30.
    const QPoint at(std::min(view->width() / 2, 30), view->height() / 2);
    // QTest delivers to exactly the widget it is given, so the child under the point has to be
    // found here and the point mapped into it.
    QWidget* under = view->childAt(at);
    QWidget* target = under ? under : view;
    clickAt(target, target->mapFrom(view, at));
    EXPECT_TRUE(waitFor([&] { return timeline()->selectedItem() == item; }, 5)) << "the click selects the clip";
}

double EditWindowFixture::playhead() const {
    return timeline()->timeShaftView()->currentTime();
}

void EditWindowFixture::dragRulerTo(double seconds) {
    ZQTimeLineView* ruler = timeline()->lineView();
    ASSERT_TRUE(ruler && ruler->isVisible());
    // The drag is relative: its length is the distance from the present playhead, and a later time
    // means a drag to the right. Rounding to whole points costs up to half a point, which the
    // tolerance below covers with one point plus 0.01 s.
    const int points =
        int(std::lround(TimelineGeometry::pointsForSeconds(seconds - playhead(), manager().timeScale())));
    const QPoint from(ruler->width() / 2, ruler->height() / 2), to = from + QPoint(points, 0);
    QTest::mousePress(ruler, Qt::LeftButton, {}, from);
    QTest::mouseMove(ruler, (from + to) / 2);
    QTest::mouseMove(ruler, to);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
    drain();
    const double point = TimelineGeometry::secondsForPoints(1.0, manager().timeScale());
    ASSERT_TRUE(waitFor([&] { return std::abs(playhead() - seconds) < point + 0.01; }, 5))
        << "the ruler places the playhead, to a point: it stands at " << playhead();
}

QWidget* EditWindowFixture::panel(ShellPanels::EditKind kind) const {
    return window_->editPanel(kind);
}

QWidget* EditWindowFixture::openPanel(const std::shared_ptr<ZQAVBaseItem>& item, QWidget* button,
                                     ShellPanels::EditKind kind) {
    selectClip(item);
    clickOn(button);
    // Keeps the last panel looked up, so after a timeout the result may be null or a panel that is
    // still hidden; the failure is recorded without ending the test.
    QWidget* open = nullptr;
    EXPECT_TRUE(waitFor([&] {
        open = panel(kind);
        return open && open->isVisible();
    }, 5)) << "the toolbar button opens the panel";
    drain();
    return open;
}

QWidget* EditWindowFixture::openEditPanel(const std::shared_ptr<ZQAVBaseItem>& item, ShellPanels::EditKind kind) {
    return openPanel(item, timeline()->trackEditBtn(), kind);
}

void EditWindowFixture::clickOn(QWidget* widget) {
    ASSERT_TRUE(widget);
    clickAt(widget, widget->rect().center());
}

void EditWindowFixture::clickAt(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void EditWindowFixture::dragSlider(ZQSlider* slider, double value) {
    ASSERT_TRUE(slider);
    ASSERT_TRUE(slider->isVisible()) << slider->objectName().toStdString();
    // Inverts valueForPoint by trying every whole x across the width and keeping the closest. On a
    // linear slider running from 0 to 1 over 200 points, 0.3 would give x = 60. The strict
    // comparison keeps the leftmost of equal matches, and the value reached is only as fine as one
    // point.
    double best = 0, bestError = 1e300;
    for (int x = 0; x <= slider->width(); ++x) {
        const double error = std::abs(slider->valueForPoint(QPointF(x, slider->height() / 2.0)) - value);
        if (error < bestError) bestError = error, best = x;
    }
    // The press has to land on the knob where it stands now, not where the value is wanted.
    const QPoint knob = slider->knobCenter().toPoint();
    const QPoint to(int(best), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, knob);
    QTest::mouseMove(slider, (knob + to) / 2);
    QTest::mouseMove(slider, to);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

// Returns a null image when there is no layer or the frame never arrives, and leaves the player
// paused.
QImage EditWindowFixture::frameAt(double seconds) {
    auto player = ZQAVBuilder::sharedInstance().player();
    auto layer = player->playerLayer();
    if (!layer) return {};
    // A seek while the player plays lands and plays on before the frame is looked at, and then waits out
    // its attempt: the frame is taken with the player paused.
    if (player->isPlaying()) player->pause();
    // A frame drawn anew: first one of another time, then the one asked for.
    bool shown = false;
    for (const double t : {seconds + 0.1, seconds}) {
        // Both sides of the later comparison are exact times, so a frame left over from another
        // position doesn't count.
        const media::Time time = media::Time::makeWithSeconds(t, 600);
        // A rebuild of the player still due from the last edit drops a seek made before it: seek again.
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            player->seekToTime(time);
            shown = waitFor([&] {
                const media::PlayerFrame& frame = layer->currentFrame();
                return !frame.isNull() && frame.time == time;
            }, 2);
        }
        // Without this reset the second pass would skip its attempts and hand back the frame 0.1 s
        // too late. A first time that never shows, after ten waits of 2 s, doesn't prevent the
        // second from being tried.
        if (t != seconds) shown = false;
    }
    return shown ? layer->currentFrame().image.convertToFormat(QImage::Format_ARGB32) : QImage();
}

QString EditWindowFixture::exportFilm(const QString& name) {
    const QString file = path(name);
    // The export's steps run on the real clock.
    core::MainQueue::setClock(nullptr);
    const e2e::ExportResult result = e2e::exportTimeline(file, QStringLiteral("320x180"));
    // The fixture's clock must be back before any later helper waits, so nothing may return
    // between the two setClock calls.
    core::MainQueue::setClock(&clock);
    EXPECT_TRUE(result.finished && result.error.isNull()) << result.error.message.toStdString();
    // An empty string stands for a failed export, so callers can test the result.
    return result.finished && result.error.isNull() ? file : QString();
}

QString EditWindowFixture::makeMedia(const QString& name, const QStringList& arguments) {
    const QString file = path(name);
    // The output path goes last, because ffmpeg applies options to the file that follows them. The
    // path is returned even if the run fails.
    EXPECT_TRUE(e2e::ffmpeg(arguments + QStringList{file})) << name.toStdString();
    return file;
}

void TwoClipsFixture::SetUp() {
    EditWindowFixture::SetUp();
    // A fatal failure in the base SetUp returns here as usual, and adding clips would then use a
    // window that may be null.
    if (HasFatalFailure()) return;
    addTwoClips();
}

void TwoClipsFixture::startAgainWithTwoClips() {
    manager().openNewProjectWithRatioType(0);
    // The new project settles before the clips are added, so that the comparison of items starts
    // from its own tracks.
    settle();
    addTwoClips();
}

void TwoClipsFixture::addTwoClips() {
    const QString clip = testsupport::fixture(QStringLiteral("clip_av.mp4"));
    // Both clips come from the same file, yet they are separate items: the second is found against
    // a list that already holds the first. The cast gives null for an item of another type, which
    // the ASSERT catches.
    a = std::dynamic_pointer_cast<ZQAVMainItem>(addMedia(ZQTrackTypeVideo, clip));
    b = std::dynamic_pointer_cast<ZQAVMainItem>(addMedia(ZQTrackTypeVideo, clip));
    ASSERT_TRUE(a && b);
}

void TwoClipsFixture::dragCropCorner(ZQCutEditView* crop) {
    ASSERT_TRUE(waitFor([&] { return crop->cutBgView()->hasPicture(); }, 10));
    // The inset takes the handle margin off the frame, leaving the crop region itself. The high y
    // is the picture's top, so the drag starts 2 points inside the right-top corner and goes 38
    // points left and 28 down.
    const QRectF region = ClipPictureGeometry::inset(crop->dragView()->frame());
    ClipPictureArea* area = crop->cutBgView();
    const QPointF from(region.right() - 2, region.bottom() - 2), to(region.right() - 40, region.bottom() - 30);
    // The region is in scene coordinates, while the mouse events go to the viewport, so each point
    // is mapped first.
    events::press(area->viewport(), QPointF(area->mapFromScene(from)));
    events::drag(area->viewport(), QPointF(area->mapFromScene(to)));
    events::release(area->viewport(), QPointF(area->mapFromScene(to)));
}

}  // namespace editwindow
