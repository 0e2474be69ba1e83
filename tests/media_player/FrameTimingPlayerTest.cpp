// The frames the preview shows of sources on every container's clock, on a 30 fps timeline: each frame of
// a source at the timeline's rate once, every other of one at twice the rate; after a jump into an open
// GOP, the frame a straight read gives.
#include "PlayerTestSupport.h"
#include "TimedClips.h"

#include "platform/media/Asset.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace playertest;
using media::Time;
using mediatest::TimedClip;

namespace {

// A player of a 30 fps timeline holding the whole clip from 0.
std::shared_ptr<media::Player> timelinePlayer(const QString& path) {
    const auto asset = media::Asset::load(path);
    const QList<media::AssetTrack> video = asset->tracksWithMediaType(media::MediaType::Video);
    EXPECT_EQ(video.size(), 1) << path.toStdString();
    if (video.isEmpty()) return nullptr;
    auto composition = media::Composition::create();
    EXPECT_FALSE(composition->addMutableTrackWithMediaType(media::MediaType::Video, 1)
                     ->insertTimeRange(media::TimeRange::make(media::Time::zero(), asset->duration()), asset,
                                       video.first().trackID(), Time::zero()));
    auto videoComposition = media::VideoComposition::create();
    videoComposition->setFrameDuration(Time::make(1, 30));
    videoComposition->setRenderSize(QSize(160, 120));
    auto player = media::Player::create(media::PlayerItem::create(composition, videoComposition));
    EXPECT_EQ(player->status(), media::Player::Status::ReadyToPlay);
    return player;
}

}  // namespace

class PreviewOfContainerClocks : public PlayerTest, public ::testing::WithParamInterface<TimedClip> {};

TEST_P(PreviewOfContainerClocks, EachFrameShowsOnce) {
    const TimedClip& clip = GetParam();
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(clip, QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    const auto player = timelinePlayer(path);
    ASSERT_TRUE(player);
    std::vector<int> expected, shown;
    for (int n = 0; n < mediatest::timelineFrames(clip); ++n) {
        expected.push_back(mediatest::sourceFrameAt(n, clip));
        ASSERT_TRUE(seekAndWait(*player, frameTime(n))) << n;
        shown.push_back(frameNumber(player->currentFrame().image));
    }
    EXPECT_EQ(shown, expected);
}

// The clips whose frames went wrong in the preview: a millisecond clock at the timeline's rate and at twice
// it, and wandering stamps.
INSTANTIATE_TEST_SUITE_P(PlayerDisplay, PreviewOfContainerClocks,
                         ::testing::Values(mediatest::containerClockClip("ms_clock_30.mkv"),
                                           mediatest::containerClockClip("ms_clock_60.webm"),
                                           mediatest::containerClockClip("opus_30.webm"),
                                           mediatest::containerClockClip("wandering_90k.mp4")),
                         mediatest::clipName);

class PreviewOfOpenGops : public PlayerTest, public ::testing::WithParamInterface<TimedClip> {};

TEST_P(PreviewOfOpenGops, AJumpShowsTheFrameAStraightReadGives) {
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(GetParam(), QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    std::vector<media::VideoFrame> read;
    {
        const auto asset = media::Asset::load(path);
        auto checkout = media::DecoderPool::shared().checkOutVideo(
            asset->tracksWithMediaType(media::MediaType::Video).value(0));
        ASSERT_TRUE(checkout.decoder) << checkout.error.message.toStdString();
        for (auto r = checkout.decoder->nextFrame(); r.error.isNull() && read.size() < 100;
             r = checkout.decoder->nextFrame())
            read.push_back(r.frame);
    }
    ASSERT_EQ(read.size(), 70u);
    const auto player = timelinePlayer(path);
    ASSERT_TRUE(player);
    for (const Time& time : {Time::make(2, 1), Time::make(1, 1), Time::make(26, 25), Time::make(49, 25)}) {
        SCOPED_TRACE(time.toString());
        size_t shown = 0;
        while (shown + 1 < read.size() && read[shown + 1].time <= time) ++shown;
        ASSERT_TRUE(seekAndWait(*player, time));
        EXPECT_EQ(frameNumber(player->currentFrame().image), int(shown));
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerDisplay, PreviewOfOpenGops, ::testing::ValuesIn(mediatest::openGopClips()),
                         mediatest::clipName);
