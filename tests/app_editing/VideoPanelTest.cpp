// The video panel on real clips: what it shows, what each control writes into the item, what reaches the
// builder (through the notice recorder) and what the panel posts, Reset and Cancel, the tabs and the mask
// picker of a picture-in-picture clip.
#include "EditingTestSupport.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"

#include <numbers>

using namespace editingtest;

namespace {

// The names the panel's post recorders are given to listen for. Several tests compare names() with
// a whole ordered list, so adding a name here can break them, and an empty result only says that
// none of these four was posted.
const QStringList kVideoPanelNotices = {
    AppNotification::KNotificationEndEdit, AppNotification::KNotificationEditReloadVideo,
    AppNotification::NotificationEditReset, AppNotification::NotificationAddImageMask};

// Two records are kept apart in these tests: the fixture's notices holds what reaches the builder,
// such as "speed", "refresh" and "volume", while a local posts recorder holds the application
// notifications from the list above.
class VideoPanelTest : public EditingFixture {};

// Sets a slider and sends the panel the slider's action, as a release of the knob there would.
void report(ZQVideoEditView* panel, const char* slider, double value, void (ZQVideoEditView::*action)()) {
    // The value has to go in first: the action takes no argument, so it can only read the new
    // value from the slider.
    outlet<ZQSlider>(panel, slider)->setDoubleValue(value);
    (panel->*action)();
}

// The labels use scales of their own: a contrast or saturation of 1.0 in the item reads "50", and
// a volume of 1.0 reads "200". The Reset test checks the same pairs from the item's side.
TEST_F(VideoPanelTest, AClipAtTheDefaultsShowsTheDefaultLabels) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    ASSERT_TRUE(panel);
    EXPECT_EQ(labelText(panel.get(), "speedValueLabel"), "1.0x");
    EXPECT_EQ(labelText(panel.get(), "contrastValu"), "50");
    EXPECT_EQ(labelText(panel.get(), "saturationValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "brightValue"), "0");
    EXPECT_EQ(labelText(panel.get(), "hueValue"), "0");
    EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "200");
    EXPECT_EQ(labelText(panel.get(), "fadeInValueLabel"), "0.00");
    EXPECT_EQ(labelText(panel.get(), "fadeOutValueLabel"), "0.00");
    EXPECT_EQ(buttonTitle(panel.get(), "videoEditBtn"), "Video");
    EXPECT_FALSE(panel->audioEditView()->isVisible());
    // The tab being shown is the one that is disabled, so a disabled video button here means that
    // its page is open.
    EXPECT_FALSE(outlet<ZQEnabledButton>(panel.get(), "videoEditBtn")->isEnabled());
}

TEST_F(VideoPanelTest, ASpeedDragReportsOnceAtTheRelease) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    // Cleared after the panel has opened, so that the counts below come from the drag alone.
    notices->clear();
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    auto* slider = outlet<ZQSlider>(panel.get(), "speedSliderProgress");
    // Five positions are passed on the way to 3.0 but a single "speed" notice is expected, so a
    // report at each step would fail the count.
    dragSlider(slider, {1.2, 1.6, 2.1, 2.6, 3.0});
    EXPECT_EQ(notices->count("speed"), 1) << notices->log.join(", ").toStdString();
    EXPECT_NEAR(clip->speed(), 3.0, 0.05);
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEditReloadVideo});
    // The drag is only held to within 0.05 of 3.0, so the expected label is built from the value
    // the slider really has, to one decimal: 2.96 would read "3.0x".
    EXPECT_EQ(labelText(panel.get(), "speedValueLabel"), QString::asprintf("%0.1fx", float(slider->doubleValue())));
}

TEST_F(VideoPanelTest, ColourSlidersReportWhileDraggedAndPostNothing) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    notices->clear();
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    auto* brightness = outlet<ZQSlider>(panel.get(), "brightnessSlider");
    dragSlider(brightness, {-10, -20, -37.9});
    // Every step redraws; the last one leaves the slider's value in the item.
    EXPECT_GE(notices->count("refresh"), 3);
    // The item holds a hundredth of the slider's value. It is compared with where the slider ended
    // up, not with the -37.9 asked of the drag.
    EXPECT_NEAR(clip->brightness(), brightness->doubleValue() / 100.0, 1e-6);
    // Set directly to get an exact figure: -37.9 is stored as -0.379, and the label drops the
    // fraction instead of rounding, giving "-37" and not "-38".
    brightness->setDoubleValue(-37.9);
    panel->actionForBrightnessChanged();
    EXPECT_NEAR(clip->brightness(), -0.379, 1e-6);
    EXPECT_EQ(labelText(panel.get(), "brightValue"), "-37");
    EXPECT_EQ(notices->count("speed"), 0);
    EXPECT_TRUE(posts.names().isEmpty());
}

TEST_F(VideoPanelTest, SoundRotationAndFlipsPostNothingOfThePanelsOwn) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    notices->clear();
    // Chosen to show that the label cuts off the fraction: 0.499 * 200 is 99.8, which reads "99",
    // where rounding would give "100".
    report(panel.get(), "volumeSlider", 0.499, &ZQVideoEditView::actionForVolumeChanged);
    EXPECT_EQ(notices->count("volume"), 1);
    EXPECT_NEAR(clip->volume(), 0.499, 1e-6);
    EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "99");
    report(panel.get(), "fadeInSlider", 0.5, &ZQVideoEditView::actionForFadeInChanged);
    report(panel.get(), "fadeOutSlider", 0.25, &ZQVideoEditView::actionForFadeOutChanged);
    EXPECT_NEAR(clip->fadeIn(), 0.5, 1e-6);
    EXPECT_NEAR(clip->fadeOut(), 0.25, 1e-6);
    EXPECT_EQ(labelText(panel.get(), "fadeInValueLabel"), "0.50");
    click(outlet<QWidget>(panel.get(), "rotateLeftBtn"));
    click(outlet<QWidget>(panel.get(), "mirroHBtn"));
    click(outlet<QWidget>(panel.get(), "mirrorVBtn"));
    // One left turn adds a quarter turn, so left is the positive direction. The two flips are kept
    // in flags of their own and leave the angle alone.
    EXPECT_NEAR(clip->radians(), std::numbers::pi / 2, 1e-12);
    EXPECT_TRUE(clip->flipHorizontal());
    EXPECT_TRUE(clip->flipVertical());
    EXPECT_TRUE(posts.names().isEmpty()) << posts.names().join(", ").toStdString();
}

TEST_F(VideoPanelTest, RotationAccumulatesWithoutWrapping) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    // Four left turns add up to 2 * pi and must stay there, not fall back to 0. Five right turns
    // then take off 5 * pi / 2, which leaves -pi / 2; an angle wrapped into 0 to 2 * pi would give
    // 3 * pi / 2. The small tolerance allows for the rounding of repeated sums.
    for (int i = 0; i < 4; ++i) panel->actionForRotateLeft();
    EXPECT_NEAR(clip->radians(), 2 * std::numbers::pi, 1e-12);
    for (int i = 0; i < 5; ++i) panel->actionForRotateRight();
    EXPECT_NEAR(clip->radians(), -std::numbers::pi / 2, 1e-12);
}

TEST_F(VideoPanelTest, ResetPutsEveryFieldBackAndStaysOpen) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    // Each field that is checked after Reset is first moved away from its default, otherwise its
    // check would pass without Reset doing anything.
    panel->actionForRotateLeft();
    panel->actionHorizonFlip();
    panel->actionForVerticalFlip();
    report(panel.get(), "speedSliderProgress", 2.0, &ZQVideoEditView::speedValueChange);
    for (const char* name : {"contrastSlider", "saturationSlider"}) {
        outlet<ZQSlider>(panel.get(), name)->setDoubleValue(80);
    }
    panel->actionForContrastChanged();
    panel->actionForSaturationChanged();
    outlet<ZQSlider>(panel.get(), "brightnessSlider")->setDoubleValue(30);
    panel->actionForBrightnessChanged();
    outlet<ZQSlider>(panel.get(), "hueSlider")->setDoubleValue(-40);
    panel->actionForHueChanged();
    report(panel.get(), "volumeSlider", 0.3, &ZQVideoEditView::actionForVolumeChanged);
    report(panel.get(), "fadeInSlider", 0.4, &ZQVideoEditView::actionForFadeInChanged);
    report(panel.get(), "fadeOutSlider", 0.6, &ZQVideoEditView::actionForFadeOutChanged);
    ASSERT_NE(clip->speed(), 1.0);

    // Created after the edits, because the speed change posts a reload of its own that would
    // otherwise head the list.
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    // The second round resets a clip that is already at its defaults: the values must hold, and
    // the same two notifications must be posted again in the same order.
    for (int round = 0; round < 2; ++round) {
        posts.clear();
        click(outlet<QWidget>(panel.get(), "resetBtn"));
        EXPECT_EQ(clip->speed(), 1.0);
        EXPECT_EQ(clip->radians(), 0.0);
        EXPECT_FALSE(clip->flipHorizontal());
        EXPECT_FALSE(clip->flipVertical());
        EXPECT_EQ(clip->contrast(), 1.0);
        EXPECT_EQ(clip->saturation(), 1.0);
        EXPECT_EQ(clip->brightness(), 0.0);
        EXPECT_EQ(clip->hue(), 0.0);
        EXPECT_EQ(clip->volume(), 1.0);
        EXPECT_EQ(clip->fadeIn(), 0.0);
        EXPECT_EQ(clip->fadeOut(), 0.0);
        EXPECT_EQ(labelText(panel.get(), "speedValueLabel"), "1.0x");
        EXPECT_EQ(labelText(panel.get(), "contrastValu"), "50");
        EXPECT_EQ(labelText(panel.get(), "hueValue"), "0");
        EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "200");
        EXPECT_EQ(labelText(panel.get(), "fadeOutValueLabel"), "0.00");
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(posts.names(), (QStringList{AppNotification::KNotificationEditReloadVideo,
                                              AppNotification::NotificationEditReset}));
    }
}

TEST_F(VideoPanelTest, CancelRestoresHidesAndEndsTheEdit) {
    auto clip = makeVideoClip();
    // Set before the panel opens and different from the default of 1.0, so the test can tell going
    // back to the opening state, which is Cancel's job, from going back to the defaults, which is
    // Reset's.
    clip->setContrast(1.2);
    auto panel = openPanel<ZQVideoEditView>(clip);
    report(panel.get(), "speedSliderProgress", 2.5, &ZQVideoEditView::speedValueChange);
    outlet<ZQSlider>(panel.get(), "contrastSlider")->setDoubleValue(10);
    panel->actionForContrastChanged();
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    click(outlet<QWidget>(panel.get(), "cancelBtn"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(clip->speed(), 1.0);
    EXPECT_NEAR(clip->contrast(), 1.2, 1e-12);
    // The order matters here: the reload is posted before the notification that ends the edit.
    EXPECT_EQ(posts.names(),
              (QStringList{AppNotification::KNotificationEditReloadVideo, AppNotification::KNotificationEndEdit}));
}

TEST_F(VideoPanelTest, OkKeepsTheEditsAndEndsTheEdit) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    panel->actionForRotateRight();
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    click(outlet<QWidget>(panel.get(), "sureBtn"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_NEAR(clip->radians(), -std::numbers::pi / 2, 1e-12);
    // Unlike Cancel, OK posts no reload, only the end of the edit.
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEndEdit});
    // Stops the test before first() is called on an empty list. The notification must also carry
    // the clip that was edited, which is unpacked with itemFromObject.
    ASSERT_EQ(posts.notifications().size(), 1);
    EXPECT_EQ(ZQBasicEditView::itemFromObject(posts.notifications().first().object), clip);
}

TEST_F(VideoPanelTest, TheTabsSwitchTheAudioArea) {
    auto clip = makeVideoClip();
    auto panel = openPanel<ZQVideoEditView>(clip);
    auto* videoTab = outlet<ZQEnabledButton>(panel.get(), "videoEditBtn");
    auto* audioTab = outlet<ZQEnabledButton>(panel.get(), "audioEditBtn");
    // At each step one tab is enabled and the other, whose page is showing, is disabled, so a
    // click can only lead to the other page.
    click(audioTab);
    EXPECT_TRUE(panel->audioEditView()->isVisible());
    EXPECT_FALSE(audioTab->isEnabled());
    EXPECT_TRUE(videoTab->isEnabled());
    click(videoTab);
    EXPECT_FALSE(panel->audioEditView()->isVisible());
    EXPECT_FALSE(videoTab->isEnabled());
    EXPECT_TRUE(audioTab->isEnabled());
}

TEST_F(VideoPanelTest, AClipWhoseSoundWasDetachedCannotOpenTheAudioTab) {
    auto clip = makeVideoClip();
    // The flag is set before the panel opens, so the audio tab must be disabled from the start.
    clip->setIsSeparatedAudio(true);
    auto panel = openPanel<ZQVideoEditView>(clip);
    auto* audioTab = outlet<ZQEnabledButton>(panel.get(), "audioEditBtn");
    EXPECT_FALSE(audioTab->isEnabled());
    // A tab is also disabled while its own page is showing, so isEnabled() alone does not tell the
    // two cases apart; the background colour is checked as well.
    EXPECT_EQ(audioTab->backgroundDisableColor(), QColor(51, 51, 51));
    click(audioTab);
    // Calling the action directly goes past the disabled button, so the action itself has to
    // refuse to show the audio area.
    panel->actionForAudioEdit();
    EXPECT_FALSE(panel->audioEditView()->isVisible());
    // For an ordinary clip, going to the video tab enables the audio tab again. Here neither that
    // nor Reset may do so.
    panel->actionForVideoEdit();
    panel->actionForReset();
    EXPECT_FALSE(audioTab->isEnabled());
}

TEST_F(VideoPanelTest, APictureInPictureClipsSpeedChangesOnlyItsLabel) {
    auto pip = makePipClip();
    auto panel = openPanel<ZQVideoEditView>(pip);
    // The same two buttons serve other pages for this kind of clip: "videoEditBtn" reads "Audio"
    // and "audioEditBtn" reads "Mask", and the audio area is showing as soon as the panel opens.
    EXPECT_EQ(buttonTitle(panel.get(), "videoEditBtn"), "Audio");
    EXPECT_EQ(buttonTitle(panel.get(), "audioEditBtn"), "Mask");
    EXPECT_TRUE(panel->audioEditView()->isVisible());
    notices->clear();
    apptest::NotificationRecorder posts(kVideoPanelNotices);
    auto* speed = outlet<ZQSlider>(panel.get(), "speedSliderProgress");
    // Moves the slider off 1.0, so that a speed written into the item by mistake would show: the
    // label must follow to "2.5x" while the item stays at 1.0 and nothing is reported.
    speed->setDoubleValue(2.5);
    panel->speedValueChange();
    EXPECT_EQ(labelText(panel.get(), "speedValueLabel"), "2.5x");
    EXPECT_EQ(pip->speed(), 1.0);
    EXPECT_EQ(notices->count("speed"), 0);
    EXPECT_TRUE(posts.names().isEmpty());
}

TEST_F(VideoPanelTest, AMaskChoiceAndThePictureInPictureReset) {
    auto pip = makePipClip();
    // Taken before the panel opens: this is the place that Reset must bring the clip back to after
    // the move further down.
    const QRectF place = pip->frame();
    auto panel = openPanel<ZQVideoEditView>(pip);
    click(outlet<QWidget>(panel.get(), "audioEditBtn"));
    ZQMotionEditView* picker = panel->maskEditView();
    ASSERT_TRUE(picker->isVisible());
    const auto& masks = ZQPlistHelper::instance().imageMaskArray();
    // Cells 1 and 2 are clicked below, so at least three masks are needed. The cells must also
    // match the masks in number, since a cell's index is used to look up its mask.
    ASSERT_GE(masks.size(), 3);
    ASSERT_EQ(picker->cells().size(), masks.size());

    apptest::NotificationRecorder posts(kVideoPanelNotices);
    // Two picks in a row: the later one replaces the mask in the item, yet each posts its own
    // notification, hence the count of 2.
    click(outlet<QWidget>(picker->cells()[1], "icon"));
    click(outlet<QWidget>(picker->cells()[2], "icon"));
    EXPECT_EQ(pip->maskImageName(), masks[2]->sourceName());
    EXPECT_EQ(posts.count(AppNotification::NotificationAddImageMask), 2);
    pip->setFrame(QRectF(40, 50, 200, 120));  // moved over the preview
    report(panel.get(), "volumeSlider", 0.25, &ZQVideoEditView::actionForVolumeChanged);

    // Drops the two mask notifications, as the list after Reset is compared as a whole.
    posts.clear();
    panel->actionForReset();
    EXPECT_EQ(pip->frame(), place);
    EXPECT_EQ(pip->maskImageName(), QString());
    EXPECT_EQ(pip->volume(), 1.0);
    EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "200");
    EXPECT_EQ(posts.names(), (QStringList{AppNotification::KNotificationEditReloadVideo,
                                          AppNotification::NotificationEditReset}));
    // The mask shown in the picker stays as chosen.
    EXPECT_TRUE(masks[2]->selected());
}

}  // namespace
