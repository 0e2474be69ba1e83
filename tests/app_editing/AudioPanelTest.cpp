// The audio panel on a real audio clip: its labels, what its sliders write and report, and Reset, Cancel
// and OK with their notices.
#include "EditingTestSupport.h"

#include "app/editing/ZQAudioEditView.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

using namespace editingtest;

namespace {

// Both names are recorded together and names() is compared as a whole list, so a test also fails
// on the other notice or on a wrong order.
const QStringList kAudioPanelNotices = {AppNotification::KNotificationEndEdit,
                                        AppNotification::KNotificationEditReloadAudio};

class AudioPanelTest : public EditingFixture {};

TEST_F(AudioPanelTest, AClipAtTheDefaultsShowsTheDefaultLabels) {
    auto panel = openPanel<ZQAudioEditView>(makeAudioClip());
    EXPECT_EQ(labelText(panel.get(), "speedValueLabel"), "1.0x");
    // The volume label shows 200 times the value with the fraction cut off, so 1.0 reads 200 and
    // 0.8 reads 160.
    EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "200");
    EXPECT_EQ(labelText(panel.get(), "fadeInValueLabel"), "0.00");
    EXPECT_EQ(labelText(panel.get(), "fadeOutValuLabel"), "0.00");
    EXPECT_EQ(labelText(panel.get(), "titleLabel"), "Audio");
}

TEST_F(AudioPanelTest, ASpeedDragPostsTheReloadOnceAtTheRelease) {
    auto clip = makeAudioClip();
    auto panel = openPanel<ZQAudioEditView>(clip);
    // Drops whatever opening the panel recorded, so the counts below cover the drag alone.
    notices->clear();
    apptest::NotificationRecorder posts(kAudioPanelNotices);
    // One drag through three positions. The clip has to end at the last one, and the 0.05
    // tolerance is far smaller than the gaps between them, so a value left at 1.7 would fail.
    dragSlider(outlet<ZQSlider>(panel.get(), "speedSlider"), {1.3, 1.7, 2.2});
    EXPECT_EQ(notices->count("speed"), 1);
    EXPECT_NEAR(clip->speed(), 2.2, 0.05);
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEditReloadAudio});
}

TEST_F(AudioPanelTest, AVolumeDragTellsTheBuilderOnceAndPostsNothing) {
    auto clip = makeAudioClip();
    auto panel = openPanel<ZQAudioEditView>(clip);
    notices->clear();
    apptest::NotificationRecorder posts(kAudioPanelNotices);
    auto* volume = outlet<ZQSlider>(panel.get(), "volumeSlider");
    dragSlider(volume, {0.9, 0.7, 0.5});
    EXPECT_EQ(notices->count("volume"), 1);
    // Compared with the slider's own value, not with 0.5, so it does not matter exactly where the
    // drag lands.
    EXPECT_NEAR(clip->volume(), volume->doubleValue(), 1e-6);
    dragSlider(outlet<ZQSlider>(panel.get(), "fadeInSlider"), {0.2, 0.4});
    EXPECT_EQ(notices->count("fadeIn"), 1);
    EXPECT_TRUE(posts.names().isEmpty());
    // 0.499 times 200 is 99.8, and the label must read 99; rounding would give 100.
    volume->setDoubleValue(0.499);
    panel->actionForVolumeChanged();
    EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "99");
}

TEST_F(AudioPanelTest, ResetRewritesEveryValueEvenWithoutAChange) {
    auto clip = makeAudioClip();
    auto panel = openPanel<ZQAudioEditView>(clip);
    notices->clear();
    apptest::NotificationRecorder posts(kAudioPanelNotices);
    click(outlet<QWidget>(panel.get(), "resetBtn"));
    EXPECT_EQ(notices->count("speed"), 1);
    EXPECT_EQ(notices->count("volume"), 1);
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEditReloadAudio});
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(AudioPanelTest, CancelAfterResetLeavesTheClipAsItWasOpened) {
    auto clip = makeAudioClip();
    // Set before the panel opens, because this is the value Cancel has to bring back. It differs
    // from the default, so a clip left at the default volume would be noticed.
    clip->setVolume(0.8);
    auto panel = openPanel<ZQAudioEditView>(clip);
    for (auto [name, value] : {std::pair{"speedSlider", 2.0}, {"volumeSlider", 0.2}, {"fadeInSlider", 0.3},
                               {"fadeOutSlider", 0.4}})
        outlet<ZQSlider>(panel.get(), name)->setDoubleValue(value);
    panel->actionSpeedValuChange();
    panel->actionForVolumeChanged();
    panel->actionForFadeInChanged();
    panel->actionForFadeOutChanged();
    panel->actionForReset();
    panel->actionForFadeOutChanged();  // a change after the reset
    // Recording starts only here, so the reloads caused by the changes and by Reset stay out of
    // the list checked at the end.
    apptest::NotificationRecorder posts(kAudioPanelNotices);
    click(outlet<QWidget>(panel.get(), "cancelBtn"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(clip->speed(), 1.0);
    EXPECT_NEAR(clip->volume(), 0.8, 1e-12);
    EXPECT_EQ(clip->fadeIn(), 0.0);
    EXPECT_EQ(clip->fadeOut(), 0.0);
    // The label follows the restored volume too: 0.8 times 200 is 160.
    EXPECT_EQ(labelText(panel.get(), "volumValueLabel"), "160");
    EXPECT_EQ(posts.names(),
              (QStringList{AppNotification::KNotificationEditReloadAudio, AppNotification::KNotificationEndEdit}));
}

TEST_F(AudioPanelTest, OkAfterNoChangePostsOnlyTheEndOfTheEdit) {
    auto clip = makeAudioClip();
    auto panel = openPanel<ZQAudioEditView>(clip);
    apptest::NotificationRecorder posts(kAudioPanelNotices);
    click(outlet<QWidget>(panel.get(), "sureBtn"));
    EXPECT_FALSE(panel->isVisible());
    // A reload posted for an untouched clip would make this list longer and fail.
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEndEdit});
}

}  // namespace
