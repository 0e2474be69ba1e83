// The picture panel on real pictures: the colour sliders in the item's own units, the motion and mask
// pickers and what each choice posts, Reset and Cancel (a main-track picture's motion included), and the
// panel hiding itself on any end of an edit; the duration row's stepper.
#include "EditingTestSupport.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/ArrowStepper.h"
#include "app/editing/ZQImageEditView.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "tests/frameworks/WidgetEvents.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <numbers>

using namespace editingtest;

namespace {

// Opens ZQImageEditView on a photo or a photo layer, works it through its outlets and action
// methods, and checks the item's values, the labels and the notices posted. Recorders listen for
// the five names listed here, and comparing names() checks order as well as content. Opening a
// panel or picking a motion can post too, so a recorder is created or cleared just before the step
// under test. The fixture's own notices log is a separate record, used for refreshes. The last
// test drives an ArrowStepper without a panel.
const QStringList kPicturePanelNotices = {
    AppNotification::KNotificationEndEdit, AppNotification::KNotificationEditReloadVideo,
    AppNotification::NotificationEditReset, AppNotification::NotificationAddImageMask,
    AppNotification::NotificationAddImageAnimation};

class PicturePanelTest : public EditingFixture {};

// Sets the slider alone. The tests then call the matching actionFor...Changed() themselves to
// carry the value into the item.
void setSlider(const QWidget* panel, const char* name, double value) {
    outlet<ZQSlider>(panel, name)->setDoubleValue(value);
}

// Clicks the cell's icon, as a user would. A failed ASSERT returns from this helper alone, not
// from the test that called it.
void chooseCell(ZQMotionEditView* picker, int index) {
    ASSERT_LT(index, picker->cells().size());
    click(outlet<QWidget>(picker->cells()[index], "icon"));
}

TEST_F(PicturePanelTest, APictureAtTheDefaultsShowsFiftyFiftyZeroZero) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    EXPECT_EQ(labelText(panel.get(), "constrastValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "saturationValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "brightnessValue"), "0");
    EXPECT_EQ(labelText(panel.get(), "toneValue"), "0");
    // The slider works in the item's units and the label in display units: a contrast of 1.0 reads
    // as 50.
    EXPECT_EQ(outlet<ZQSlider>(panel.get(), "constrastSlider")->doubleValue(), 1.0);
    EXPECT_EQ(outlet<ZQSlider>(panel.get(), "toneSlider")->doubleValue(), 0.0);
    EXPECT_EQ(buttonTitle(panel.get(), "imageEditBtn"), "Image");
    EXPECT_EQ(buttonTitle(panel.get(), "motionEditBtn"), "Motion");
    EXPECT_FALSE(panel->imageBgView()->isVisible());
}

TEST_F(PicturePanelTest, ColourSlidersCarryTheItemsValues) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    apptest::NotificationRecorder posts(kPicturePanelNotices);
    // Drops what opening the panel logged, so the refresh count below starts from zero.
    notices->clear();
    setSlider(panel.get(), "constrastSlider", 1.37);
    panel->actionForContrastChanged();
    EXPECT_NEAR(photo->contrast(), 1.37, 1e-6);
    // With 1.0 shown as 50, 1.37 comes to 68.5, and the label drops the half.
    EXPECT_EQ(labelText(panel.get(), "constrastValue"), "68");
    dragSlider(outlet<ZQSlider>(panel.get(), "brightnessSlider"), {0.1, 0.2, 0.3});
    // Four matches the contrast change plus the three drag points; further refreshes are allowed.
    EXPECT_GE(notices->count("refresh"), 4);
    // Compared with the value the slider ended on, not with a drag point.
    EXPECT_NEAR(photo->brightness(), outlet<ZQSlider>(panel.get(), "brightnessSlider")->doubleValue(), 1e-6);
    EXPECT_TRUE(posts.names().isEmpty());
}

TEST_F(PicturePanelTest, CancelRestoresRotationFlipsColoursAndMotion) {
    auto photo = makePhoto();
    // Set before the panel opens, and not 0, so that bringing back the old motion can be told from
    // merely clearing it.
    photo->setAnimationType(3);
    auto panel = openPanel<ZQImageEditView>(photo);
    panel->actionForRotateLeft();
    panel->actionHorizonFlip();
    panel->actionForVerticalFlip();
    setSlider(panel.get(), "constrastSlider", 1.5);
    panel->actionForContrastChanged();
    setSlider(panel.get(), "saturationSlider", 0.4);
    panel->actionForSaturationChanged();
    setSlider(panel.get(), "brightnessSlider", -0.5);
    panel->actionForBrightnessChanged();
    setSlider(panel.get(), "toneSlider", 0.7);
    panel->actionForHueChanged();
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    chooseCell(panel->motionEditView(), 0);
    ASSERT_EQ(photo->animationType(), ZQPlistHelper::instance().imageMotionArray()[0]->motionType());

    // Created after the motion pick, which posts a reload of its own that would otherwise head the
    // list.
    apptest::NotificationRecorder posts(kPicturePanelNotices);
    click(outlet<QWidget>(panel.get(), "cancelBtn"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(photo->radians(), 0.0);
    EXPECT_FALSE(photo->flipHorizontal());
    EXPECT_FALSE(photo->flipVertical());
    EXPECT_EQ(photo->contrast(), 1.0);
    EXPECT_EQ(photo->saturation(), 1.0);
    EXPECT_EQ(photo->brightness(), 0.0);
    EXPECT_EQ(photo->hue(), 0.0);
    EXPECT_EQ(photo->animationType(), 3);  // the motion of the moment the panel opened
    // The panel is hidden by now but still exists, and its labels must have gone back along with
    // the item.
    EXPECT_EQ(labelText(panel.get(), "constrastValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "brightnessValue"), "0");
    // The end of the edit is posted before the reload, and the comparison holds that order.
    EXPECT_EQ(posts.names(),
              (QStringList{AppNotification::KNotificationEndEdit, AppNotification::KNotificationEditReloadVideo}));
}

TEST_F(PicturePanelTest, ResetPostsResetThenReloadAndStaysOnItsTab) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    chooseCell(panel->motionEditView(), 1);
    panel->actionForRotateRight();
    apptest::NotificationRecorder posts(kPicturePanelNotices);
    // The second round resets an item already at its defaults: the values stay and both notices
    // are posted again.
    for (int round = 0; round < 2; ++round) {
        posts.clear();
        panel->actionForReset();
        EXPECT_EQ(photo->radians(), 0.0);
        EXPECT_EQ(photo->animationType(), 0);
        EXPECT_EQ(posts.names(), (QStringList{AppNotification::NotificationEditReset,
                                              AppNotification::KNotificationEditReloadVideo}));
    }
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->motionEditView()->isVisible());
    // The button of the tab in use is disabled, so this shows that Reset did not switch back to
    // the image tab.
    EXPECT_FALSE(outlet<ZQEnabledButton>(panel.get(), "motionEditBtn")->isEnabled());
}

TEST_F(PicturePanelTest, AMainTrackPicturesMotionReplaysAndPostsOnlyTheReload) {
    auto photo = makePhoto();
    // The shared builder must take notices and hold the photo before the panel opens; otherwise
    // the reload would have no film to replay.
    ZQAVBuilder::sharedInstance().installAsNoticeReceiver();
    ZQAVBuilder::sharedInstance().addAsset(photo);
    drain();
    auto player = ZQAVBuilder::sharedInstance().player();
    ASSERT_TRUE(player->playItem());
    // Moves away from the start, so that a time below 0.5 s after the choice can come only from a
    // replay.
    player->seekToTime(media::Time::makeWithSeconds(1.0));
    auto panel = openPanel<ZQImageEditView>(photo);
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    EXPECT_TRUE(panel->imageBgView()->isVisible());
    apptest::NotificationRecorder posts(kPicturePanelNotices);
    chooseCell(panel->motionEditView(), 2);
    EXPECT_EQ(photo->animationType(), ZQPlistHelper::instance().imageMotionArray()[2]->motionType());
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEditReloadVideo});
    // Replayed: from the start, playing.
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->currentPlayer()->currentTime().seconds(), 0.5);
    // The player is shared through the builder singleton; left running, it would upset a later
    // test that expects it not to be playing.
    player->pause();
}

TEST_F(PicturePanelTest, APictureLayersMotionPostsTheAnimationThenTheReload) {
    auto layer = makePhotoLayer();
    auto panel = openPanel<ZQImageEditView>(layer);
    // A layer uses the same two buttons under other titles: imageEditBtn leads to the motions and
    // motionEditBtn to the masks.
    EXPECT_EQ(buttonTitle(panel.get(), "imageEditBtn"), "Motion");
    EXPECT_EQ(buttonTitle(panel.get(), "motionEditBtn"), "Mask");
    // The motions are a layer's first tab, so the picker is open without a click on any tab.
    ASSERT_TRUE(panel->motionEditView()->isVisible());
    apptest::NotificationRecorder posts(kPicturePanelNotices);
    chooseCell(panel->motionEditView(), 4);
    EXPECT_EQ(layer->animationType(), ZQPlistHelper::instance().imageMotionArray()[4]->motionType());
    EXPECT_EQ(posts.names(), (QStringList{AppNotification::NotificationAddImageAnimation,
                                          AppNotification::KNotificationEditReloadVideo}));
    // Unlike a main-track picture, a layer does not start the player when its motion changes.
    EXPECT_FALSE(ZQAVBuilder::sharedInstance().player()->isPlaying());
}

TEST_F(PicturePanelTest, CancelOfALayerBringsBackMotionMaskAndPlace) {
    auto layer = makePhotoLayer();
    // A mask set before opening gives Cancel a definite name to bring back.
    layer->setMaskImageName(QStringLiteral("maskCircle"));
    const QRectF place = layer->frame();
    auto panel = openPanel<ZQImageEditView>(layer);
    chooseCell(panel->motionEditView(), 1);
    // For a layer this button opens the mask tab.
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    ASSERT_TRUE(panel->maskEditView()->isVisible());
    EXPECT_FALSE(panel->motionEditView()->isVisible());
    apptest::NotificationRecorder posts(kPicturePanelNotices);
    chooseCell(panel->maskEditView(), 4);
    // A mask choice posts its own notice and no reload, unlike a motion choice.
    EXPECT_EQ(posts.names(), QStringList{AppNotification::NotificationAddImageMask});
    EXPECT_EQ(layer->maskImageName(), ZQPlistHelper::instance().imageMaskArray()[4]->sourceName());
    // Moves the layer without going through the panel; Cancel must still put back the frame it had
    // on opening.
    layer->setFrame(place.translated(30, -20));

    panel->actionForCancel();
    EXPECT_EQ(layer->maskImageName(), QStringLiteral("maskCircle"));
    EXPECT_EQ(layer->animationType(), 0);
    EXPECT_EQ(layer->frame(), place);
}

TEST_F(PicturePanelTest, AnyEndOfAnEditHidesThePanel) {
    auto panel = openPanel<ZQImageEditView>(makePhoto());
    ASSERT_TRUE(panel->isVisible());
    // Posted by the test and not by the panel, so the panel has to be listening. The check follows
    // with no event loop turn between, so the notice must be handled within post().
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PicturePanelTest, TheFirstTabOfAPictureHidesThePicker) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    // Goes to the motion tab first, so that the return has a visible picker and backdrop to hide.
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    click(outlet<QWidget>(panel.get(), "imageEditBtn"));
    EXPECT_FALSE(panel->imageBgView()->isVisible());
    EXPECT_FALSE(panel->motionEditView()->isVisible());
    EXPECT_FALSE(outlet<ZQEnabledButton>(panel.get(), "imageEditBtn")->isEnabled());
}

TEST_F(PicturePanelTest, TheDurationRowShowsThePicturesLengthAndItsStepperTakesNoPress) {
    auto photo = makePhoto();
    const media::TimeRange range = photo->timeRange();
    const media::Time start = photo->startTime();
    auto panel = openPanel<ZQImageEditView>(photo);
    auto* stepper = outlet<ArrowStepper>(panel.get(), "durtionStepper");
    auto* box = outlet<QWidget>(panel.get(), "durtionBgView");
    ASSERT_TRUE(stepper && box);
    // Beside the duration box, inside the panel, and on top where a click lands on the image tab.
    EXPECT_GT(stepper->x(), box->geometry().right());
    EXPECT_EQ(stepper->y(), box->y());
    // QRect::right() is the last column inside the rectangle, hence width() - 1 for the panel's
    // edge.
    EXPECT_LE(stepper->geometry().right(), panel->width() - 1);
    // A quarter of the height above and below the centre is the middle of each arrow's half. Both
    // points are in panel coordinates, as childAt() needs.
    const QPoint up = stepper->geometry().center() - QPoint(0, stepper->height() / 4);
    const QPoint down = stepper->geometry().center() + QPoint(0, stepper->height() / 4);
    // childAt() returns the topmost visible child, disabled or not, so this proves that nothing
    // covers the stepper.
    ASSERT_EQ(panel->childAt(up), stepper);
    ASSERT_EQ(panel->childAt(down), stepper);
    EXPECT_EQ(labelText(panel.get(), "durationInputLabel"),
              kit::StringExtension::convertDoubleToFrameString(range.duration.seconds()));
    // Guards the comparison above, which would also hold for a picture of zero length.
    EXPECT_NE(labelText(panel.get(), "durationInputLabel"), "00:00:00.00");
    EXPECT_EQ(labelText(panel.get(), "durtionLabel"), "Duration time");
    EXPECT_FALSE(stepper->isEnabled());

    apptest::NotificationRecorder posts(kPicturePanelNotices);
    notices->clear();
    // The points are mapped into the stepper's own coordinates. Being disabled, it drops the mouse
    // events, so the value, the picture's times and both logs stay as they were.
    for (const QPoint& at : {up, up, down}) events::click(stepper, stepper->mapFrom(panel.get(), at));
    EXPECT_EQ(stepper->value(), 0);
    EXPECT_EQ(photo->timeRange(), range);
    EXPECT_EQ(photo->startTime(), start);
    EXPECT_TRUE(posts.names().isEmpty());
    EXPECT_TRUE(notices->log.isEmpty()) << notices->log.join(", ").toStdString();

    // The motion tab's backdrop covers the row.
    panel->actionForMotion();
    EXPECT_NE(panel->childAt(up), stepper);
}

// Each press moves the value by one and stops at the ends of the range; a range given the wrong
// way round is put in order.
TEST_F(PicturePanelTest, TheStepperKeepsItsValueInsideItsRange) {
    struct Case {
        int minimum, maximum, start;
        const char* presses;  // u: the up arrow, d: the down arrow
        int expected;
    };
    // In "uuud" on 0 to 2, two presses reach 2, the third is held there and the down press gives
    // 1. The range 5, -5 counts as -5 to 5, so five down presses reach -5 and the sixth changes
    // nothing.
    const Case cases[] = {
        {0, 100, 0, "d", 0},      {0, 100, 100, "uu", 100}, {0, 2, 0, "uuud", 1},
        {5, -5, 0, "dddddd", -5}, {10, 20, 0, "", 10},      {0, 100, 50, "ududu", 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        ArrowStepper stepper;
        stepper.resize(16, 28);
        stepper.setValue(c.start);
        // Set after the value, so that setRange() itself has to pull it inside: with 10 to 20, a
        // start of 0 becomes 10 without a press.
        stepper.setRange(c.minimum, c.maximum);
        // The stepper is 28 high, so y = 4 lands in the upper half and y = 24 in the lower.
        for (const char* p = c.presses; *p; ++p) events::click(&stepper, QPointF(8, *p == 'u' ? 4 : 24));
        EXPECT_EQ(stepper.value(), c.expected);
        EXPECT_EQ(stepper.minimum(), std::min(c.minimum, c.maximum));
        EXPECT_EQ(stepper.maximum(), std::max(c.minimum, c.maximum));
    }
    // A press outside the arrows and a right press step nothing.
    ArrowStepper stepper;
    stepper.resize(16, 28);
    // y = 40 lies below the 28-point height; the event is sent to the widget directly, so it
    // arrives all the same.
    events::click(&stepper, QPointF(8, 40));
    // This point is on the up arrow, so the button alone is the reason nothing steps.
    events::send(&stepper, QEvent::MouseButtonPress, QPointF(8, 4), Qt::RightButton);
    EXPECT_EQ(stepper.value(), 0);
}

}  // namespace
