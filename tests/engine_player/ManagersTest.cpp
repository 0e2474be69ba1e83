// The two player managers: the stand-alone file player with its play status, and the remembered
// composition instruction.
#include "EnginePlayerTestSupport.h"

#include "TestSupport.h"

#include "Veltrane/Play/ZQAVPlayManager.h"
#include "Veltrane/Play/ZQAVPlayerManager.h"

#include "platform/media/Asset.h"
#include "platform/media/VideoComposition.h"

#include <QUrl>

using namespace engineplayer;
using media::Time;

namespace {

// Draws nothing: the test only needs some non-null tool on the composition, to see it taken off.
class TestAnimationTool : public media::AnimationTool {
  public:
    void renderOverFrame(QImage&, const Time&) override {}
};

}  // namespace

TEST_F(EnginePlayerTest, PlayManagerAnswersTheEndOfItsInstruction) {
    auto& manager = ZQAVPlayManager::manager();
    EXPECT_EQ(&manager, &ZQAVPlayManager::manager());
    // The manager is one object shared by the whole process, so whatever instruction an earlier
    // user left is cleared before the empty state is checked.
    manager.clear();
    EXPECT_EQ(manager.currentPartTime(), Time::zero());

    auto instruction = ZQAVVideoCompositionInstruction::create();
    instruction->setTimeRange(media::TimeRange::make(S(1.5), S(2.0)));
    manager.updateInstruction(instruction);
    EXPECT_EQ(manager.currentInstruction(), instruction);
    // The end is start plus duration: 1.5 s + 2.0 s = 3.5 s.
    EXPECT_NEAR(manager.currentPartTime().seconds(), 3.5, 1e-9);

    // A fresh instruction's range is invalid: no end to answer.
    manager.updateInstruction(ZQAVVideoCompositionInstruction::create());
    EXPECT_EQ(manager.currentPartTime(), Time::zero());
    manager.clear();
    EXPECT_EQ(manager.currentInstruction(), nullptr);
}

TEST_F(EnginePlayerTest, PlayerManagerPlaysAFileAndTracksItsStatus) {
    auto& manager = ZQAVPlayerManager::playerManager();
    const auto layer = manager.playerWithFileURL(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(manager.avplayer());
    EXPECT_EQ(layer->player(), manager.avplayer());
    EXPECT_EQ(manager.avplayer()->currentItem(), manager.playItem());
    EXPECT_NEAR(manager.duration(), 2.0, 0.05);

    manager.play();
    // The status follows the last call: 1 after play, 2 after pause, 3 after stop.
    EXPECT_EQ(manager.playStatus(), 1u);
    advance(0.5);
    EXPECT_NEAR(manager.currentTime(), 0.5, 1e-3);
    manager.pause();
    EXPECT_EQ(manager.playStatus(), 2u);
    manager.stop();
    EXPECT_EQ(manager.playStatus(), 3u);
    // Stopping keeps the platform player, which is still dereferenced here and seeks again below.
    EXPECT_FALSE(manager.avplayer()->rate() > 0);

    // Whole numbers of the current time's timescale, then play.
    manager.seekToTime(1.0f);
    // No play() was called since stop(), so the seek itself set the player running.
    EXPECT_TRUE(manager.avplayer()->rate() > 0);
    manager.pause();

    const QImage thumb = manager.thumbnailImageForTime(0);
    EXPECT_EQ(thumb.size(), QSize(320, 240));
}

TEST_F(EnginePlayerTest, PlayerManagerWithAVideoCompositionReadiesItsItemAndDropsTheTool) {
    auto& manager = ZQAVPlayerManager::playerManager();
    // The manager outlives each test, so its status is first brought to 3; the 0 expected further
    // down can then only come from the item made here.
    manager.stop();
    ASSERT_EQ(manager.playStatus(), 3u);

    auto videoComposition = media::VideoComposition::create();
    videoComposition->setRenderSize(QSize(320, 240));
    videoComposition->setAnimationTool(std::make_shared<TestAnimationTool>());
    auto sublayer = graphics::Layer::create();
    const auto layer = manager.playerWithAssetWithVideoCompositionWith(
        media::Asset::forUrl(testsupport::fixture("clip_noaudio.mp4")), videoComposition, sublayer);
    // The tool is taken off the very composition the caller passed in, not off a private copy.
    EXPECT_EQ(videoComposition->animationTool(), nullptr);
    EXPECT_EQ(sublayer->superlayer(), layer);
    EXPECT_EQ(manager.playStatus(), 0u) << "a ready item sets the status to 0";
    EXPECT_EQ(manager.playItem()->renderSize(), QSize(320, 240));

    // A file that cannot be played leaves the status as it was.
    manager.stop();
    const auto broken = manager.playerWithAssetWithVideoCompositionWith(
        media::Asset::forUrl(testsupport::fixture("text.mp4")), nullptr, nullptr);
    // An unplayable file still yields a layer, so a caller can't tell failure from the return
    // value. It shows in the status, which keeps the 3 set by stop(), in the zero duration and in
    // the null thumbnail.
    ASSERT_TRUE(broken);
    EXPECT_EQ(manager.playStatus(), 3u);
    EXPECT_EQ(manager.duration(), 0.0);
    EXPECT_TRUE(manager.thumbnailImageForTime(0).isNull());
}
