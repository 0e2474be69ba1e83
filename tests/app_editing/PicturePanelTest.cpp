// The picture panel on real pictures: the colour sliders in the item's own units, the motion and mask
// pickers and what each choice posts, Reset and Cancel (a main-track picture's motion included), and the
// panel hiding itself on any end of an edit.
#include "EditingTestSupport.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/editing/ZQImageEditView.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <numbers>

using namespace editingtest;

namespace {

const QStringList kPanelNotices = {
    AppNotification::KNotificationEndEdit, AppNotification::KNotificationEditReloadVideo,
    AppNotification::NotificationEditReset, AppNotification::NotificationAddImageMask,
    AppNotification::NotificationAddImageAnimation};

class PicturePanelTest : public EditingFixture {};

void setSlider(const QWidget* panel, const char* name, double value) {
    outlet<ZQSlider>(panel, name)->setDoubleValue(value);
}

void chooseCell(ZQMotionEditView* picker, int index) {
    ASSERT_LT(index, picker->cells().size());
    click(outlet<QWidget>(picker->cells()[index], "icon"));
}

}  // namespace

TEST_F(PicturePanelTest, APictureAtTheDefaultsShowsFiftyFiftyZeroZero) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    EXPECT_EQ(labelText(panel.get(), "constrastValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "saturationValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "brightnessValue"), "0");
    EXPECT_EQ(labelText(panel.get(), "toneValue"), "0");
    EXPECT_EQ(outlet<ZQSlider>(panel.get(), "constrastSlider")->doubleValue(), 1.0);
    EXPECT_EQ(outlet<ZQSlider>(panel.get(), "toneSlider")->doubleValue(), 0.0);
    EXPECT_EQ(buttonTitle(panel.get(), "imageEditBtn"), "Image");
    EXPECT_EQ(buttonTitle(panel.get(), "motionEditBtn"), "Motion");
    EXPECT_FALSE(panel->imageBgView()->isVisible());
}

TEST_F(PicturePanelTest, ColourSlidersCarryTheItemsValues) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    apptest::NotificationRecorder posts(kPanelNotices);
    notices->clear();
    setSlider(panel.get(), "constrastSlider", 1.37);
    panel->actionForContrastChanged();
    EXPECT_NEAR(photo->contrast(), 1.37, 1e-6);
    EXPECT_EQ(labelText(panel.get(), "constrastValue"), "68");
    dragSlider(outlet<ZQSlider>(panel.get(), "brightnessSlider"), {0.1, 0.2, 0.3});
    EXPECT_GE(notices->count("refresh"), 4);
    EXPECT_NEAR(photo->brightness(), outlet<ZQSlider>(panel.get(), "brightnessSlider")->doubleValue(), 1e-6);
    EXPECT_TRUE(posts.names().isEmpty());
}

TEST_F(PicturePanelTest, CancelRestoresRotationFlipsColoursAndMotion) {
    auto photo = makePhoto();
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

    apptest::NotificationRecorder posts(kPanelNotices);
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
    EXPECT_EQ(labelText(panel.get(), "constrastValue"), "50");
    EXPECT_EQ(labelText(panel.get(), "brightnessValue"), "0");
    EXPECT_EQ(posts.names(),
              (QStringList{AppNotification::KNotificationEndEdit, AppNotification::KNotificationEditReloadVideo}));
}

TEST_F(PicturePanelTest, ResetPostsResetThenReloadAndStaysOnItsTab) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    chooseCell(panel->motionEditView(), 1);
    panel->actionForRotateRight();
    apptest::NotificationRecorder posts(kPanelNotices);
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
    EXPECT_FALSE(outlet<ZQEnabledButton>(panel.get(), "motionEditBtn")->isEnabled());
}

TEST_F(PicturePanelTest, AMainTrackPicturesMotionReplaysAndPostsOnlyTheReload) {
    auto photo = makePhoto();
    ZQAVBuilder::sharedInstance().installAsNoticeReceiver();
    ZQAVBuilder::sharedInstance().addAsset(photo);
    drain();
    auto player = ZQAVBuilder::sharedInstance().player();
    ASSERT_TRUE(player->playItem());
    player->seekToTime(media::Time::makeWithSeconds(1.0));
    auto panel = openPanel<ZQImageEditView>(photo);
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    EXPECT_TRUE(panel->imageBgView()->isVisible());
    apptest::NotificationRecorder posts(kPanelNotices);
    chooseCell(panel->motionEditView(), 2);
    EXPECT_EQ(photo->animationType(), ZQPlistHelper::instance().imageMotionArray()[2]->motionType());
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEditReloadVideo});
    // Replayed: from the start, playing.
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->currentPlayer()->currentTime().seconds(), 0.5);
    player->pause();
}

TEST_F(PicturePanelTest, APictureLayersMotionPostsTheAnimationThenTheReload) {
    auto layer = makePhotoLayer();
    auto panel = openPanel<ZQImageEditView>(layer);
    EXPECT_EQ(buttonTitle(panel.get(), "imageEditBtn"), "Motion");
    EXPECT_EQ(buttonTitle(panel.get(), "motionEditBtn"), "Mask");
    ASSERT_TRUE(panel->motionEditView()->isVisible());
    apptest::NotificationRecorder posts(kPanelNotices);
    chooseCell(panel->motionEditView(), 4);
    EXPECT_EQ(layer->animationType(), ZQPlistHelper::instance().imageMotionArray()[4]->motionType());
    EXPECT_EQ(posts.names(), (QStringList{AppNotification::NotificationAddImageAnimation,
                                          AppNotification::KNotificationEditReloadVideo}));
    EXPECT_FALSE(ZQAVBuilder::sharedInstance().player()->isPlaying());
}

TEST_F(PicturePanelTest, CancelOfALayerBringsBackMotionMaskAndPlace) {
    auto layer = makePhotoLayer();
    layer->setMaskImageName(QStringLiteral("maskCircle"));
    const QRectF place = layer->frame();
    auto panel = openPanel<ZQImageEditView>(layer);
    chooseCell(panel->motionEditView(), 1);
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    ASSERT_TRUE(panel->maskEditView()->isVisible());
    EXPECT_FALSE(panel->motionEditView()->isVisible());
    apptest::NotificationRecorder posts(kPanelNotices);
    chooseCell(panel->maskEditView(), 4);
    EXPECT_EQ(posts.names(), QStringList{AppNotification::NotificationAddImageMask});
    EXPECT_EQ(layer->maskImageName(), ZQPlistHelper::instance().imageMaskArray()[4]->sourceName());
    layer->setFrame(place.translated(30, -20));

    panel->actionForCancel();
    EXPECT_EQ(layer->maskImageName(), QStringLiteral("maskCircle"));
    EXPECT_EQ(layer->animationType(), 0);
    EXPECT_EQ(layer->frame(), place);
}

TEST_F(PicturePanelTest, AnyEndOfAnEditHidesThePanel) {
    auto panel = openPanel<ZQImageEditView>(makePhoto());
    ASSERT_TRUE(panel->isVisible());
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEndEdit);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PicturePanelTest, TheFirstTabOfAPictureHidesThePicker) {
    auto photo = makePhoto();
    auto panel = openPanel<ZQImageEditView>(photo);
    click(outlet<QWidget>(panel.get(), "motionEditBtn"));
    click(outlet<QWidget>(panel.get(), "imageEditBtn"));
    EXPECT_FALSE(panel->imageBgView()->isVisible());
    EXPECT_FALSE(panel->motionEditView()->isVisible());
    EXPECT_FALSE(outlet<ZQEnabledButton>(panel.get(), "imageEditBtn")->isEnabled());
}
