// The frames a 30 fps timeline composes from sources on every container's clock, as the preview asks for
// them and as an export does: each frame of a source at the timeline's rate once, every other of one at
// twice the rate; and after a seek into an open GOP, the frame a straight read gives.
#include "ReaderTestSupport.h"
#include "TimedClips.h"

#include "platform/media/CompositionReader.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/VideoComposition.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace media;
using mediatest::TimedClip;
using readertest::frameNumber;
using readertest::frameTime;

namespace {

constexpr QSize kRenderSize(160, 120);

// A reader of a 30 fps timeline holding the whole clip from 0, as the timeline has it.
std::shared_ptr<CompositionReader> timelineReader(const QString& path) {
    const auto asset = Asset::load(path);
    const QList<AssetTrack> video = asset->tracksWithMediaType(MediaType::Video);
    EXPECT_EQ(video.size(), 1) << path.toStdString();
    if (video.isEmpty()) return nullptr;
    auto composition = Composition::create();
    EXPECT_FALSE(composition->addMutableTrackWithMediaType(MediaType::Video, 1)
                     ->insertTimeRange(media::TimeRange::make(media::Time::zero(), asset->duration()), asset,
                                       video.first().trackID(), Time::zero()));
    auto videoComposition = VideoComposition::create();
    videoComposition->setFrameDuration(Time::make(1, 30));
    videoComposition->setRenderSize(kRenderSize);
    return CompositionReader::create(composition, videoComposition);
}

}  // namespace

class TimelineOfContainerClocks : public ::testing::TestWithParam<TimedClip> {};

TEST_P(TimelineOfContainerClocks, PreviewAndExportShowEachFrameOnce) {
    const TimedClip& clip = GetParam();
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(clip, QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    std::vector<int> expected;
    for (int n = 0; n < mediatest::timelineFrames(clip); ++n)
        expected.push_back(mediatest::sourceFrameAt(n, clip));

    // The preview composes a frame at a time; the export reads them in order at its own size.
    std::vector<int> preview, exported;
    {
        const auto reader = timelineReader(path);
        ASSERT_TRUE(reader);
        for (size_t n = 0; n < expected.size(); ++n) {
            const auto picture = reader->frameAtTime(frameTime(int(n)));
            ASSERT_TRUE(picture.error.isNull()) << n << " " << picture.error.toString().toStdString();
            preview.push_back(frameNumber(picture.image));
        }
    }
    {
        const auto reader = timelineReader(path);
        ASSERT_TRUE(reader);
        for (size_t n = 0; n < expected.size(); ++n) {
            const auto picture = reader->videoFrameAt(frameTime(int(n)), kRenderSize);
            ASSERT_TRUE(picture.error.isNull()) << n << " " << picture.error.toString().toStdString();
            exported.push_back(frameNumber(picture.image));
        }
    }
    EXPECT_EQ(preview, expected);
    EXPECT_EQ(exported, expected);
}

INSTANTIATE_TEST_SUITE_P(CompositionReader, TimelineOfContainerClocks,
                         ::testing::ValuesIn(mediatest::containerClockClips()), mediatest::clipName);

class TimelineOfOpenGops : public ::testing::TestWithParam<TimedClip> {};

TEST_P(TimelineOfOpenGops, APreviewSeekShowsTheFrameAStraightReadGives) {
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(GetParam(), QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    // The straight read: each frame's number and time.
    std::vector<VideoFrame> read;
    {
        const auto asset = Asset::load(path);
        auto checkout =
            DecoderPool::shared().checkOutVideo(asset->tracksWithMediaType(MediaType::Video).value(0));
        ASSERT_TRUE(checkout.decoder) << checkout.error.message.toStdString();
        for (auto r = checkout.decoder->nextFrame(); r.error.isNull() && read.size() < 100;
             r = checkout.decoder->nextFrame())
            read.push_back(r.frame);
    }
    ASSERT_EQ(read.size(), 70u);
    const auto reader = timelineReader(path);
    ASSERT_TRUE(reader);
    // Jumps back and forth over key frames, as a user's clicks on the timeline do.
    for (const Time& time : {Time::make(2, 1), Time::make(1, 1), Time::make(26, 25), Time::make(49, 25),
                             Time::make(1, 2), Time::make(51, 25)}) {
        SCOPED_TRACE(time.toString());
        size_t shown = 0;
        while (shown + 1 < read.size() && read[shown + 1].time <= time) ++shown;
        const auto picture = reader->frameAtTime(time);
        ASSERT_TRUE(picture.error.isNull()) << picture.error.toString().toStdString();
        EXPECT_EQ(frameNumber(picture.image), readertest::frameNumber(read[shown].image));
        EXPECT_EQ(frameNumber(picture.image), int(shown));
    }
}

INSTANTIATE_TEST_SUITE_P(CompositionReader, TimelineOfOpenGops,
                         ::testing::ValuesIn(mediatest::openGopClips()), mediatest::clipName);
