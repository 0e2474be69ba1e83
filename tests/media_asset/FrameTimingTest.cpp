// Which frame shows at a time, whatever clock the container keeps: each frame of a source at the
// timeline's rate once, every other frame of one at twice the rate, evenly; the frame a seek lands on is
// the one a straight read gives, also where frames before a key frame need the GOP before it; a frame that
// cannot be converted is not the end of the frames.
#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "TimedClips.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/FrameStarts.h"
#include "platform/media/ImageGenerator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <vector>

using namespace media;
using mediatest::TimedClip;

namespace {

Time timelineFrame(int n) {
    return Time::make(n, 30);
}

VideoDecoderLease decoderFor(const QString& path) {
    const auto asset = Asset::load(path);
    const QList<AssetTrack> video = asset->tracksWithMediaType(MediaType::Video);
    EXPECT_EQ(video.size(), 1) << path.toStdString();
    if (video.isEmpty()) return {};
    auto checkout = DecoderPool::shared().checkOutVideo(video.first());
    EXPECT_TRUE(checkout.decoder) << checkout.error.message.toStdString();
    return std::move(checkout.decoder);
}

}  // namespace

TEST(FrameStarts, AStartTheClockRoundedOrThatWanderedCountsFromItsGridPoint) {
    struct Case {
        const char* what;
        AVRational timeBase, rate;
        int64_t frameStart, askedTs;
        bool started;
    } cases[] = {
        {"ms clock: 30 fps frame 2 (66.67 ms) stored at 67, asked at 66.67",
         {1, 1000},
         {30, 1},
         67,
         66,
         true},
        {"ms clock: frame 1 (33.33 ms) is not started at frame 0", {1, 1000}, {30, 1}, 33, 0, false},
        {"ms clock: a millisecond late as well", {1, 1000}, {30, 1}, 68, 66, true},
        {"ms clock: 60 fps frame 1 (16.67 ms) not at a 30 fps frame 0", {1, 1000}, {60, 1}, 17, 0, false},
        {"ms clock: 60 fps frame 3 (50 ms) not at frame 1 of 30 fps", {1, 1000}, {60, 1}, 50, 33, false},
        {"90 kHz: a millisecond late", {1, 90000}, {30, 1}, 6090, 6000, true},
        {"90 kHz: more than a millisecond and a tick late", {1, 90000}, {30, 1}, 6092, 6000, false},
        {"90 kHz: a millisecond before its own start", {1, 90000}, {30, 1}, 6000, 5910, false},
        {"600: a tick late", {1, 600}, {30, 1}, 41, 40, true},
        {"exact clock: at its own start", {1, 15360}, {30, 1}, 512, 512, true},
        {"exact clock: a millisecond before its own start", {1, 15360}, {30, 1}, 512, 496, false},
        {"exact clock: a tick before its own start", {1, 15360}, {30, 1}, 512, 511, false},
        {"a variable rate's frame away from the grid", {1, 90000}, {30, 1}, 4000, 3001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ff::FrameStarts::onGrid(c.timeBase, c.rate, 0).startedBy(c.frameStart, c.askedTs),
                  c.started);
        // Without a grid (an animated picture's own clock) a frame starts where it is stored.
        EXPECT_EQ(ff::FrameStarts::exact().startedBy(c.frameStart, c.askedTs), c.frameStart <= c.askedTs);
    }
    // A picture whose first frame lies 7 ms after the asset's time 0 (a WebM beside Opus sound): each frame,
    // its start rounded either way, counts from the asset's grid point before it; a lead of half a frame or
    // more, or one within the slack, leaves the grid where it was.
    const auto led = ff::FrameStarts::onGrid({1, 1000}, {30, 1}, 0, 7);
    EXPECT_TRUE(led.startedBy(7, 0));
    EXPECT_TRUE(led.startedBy(40, 33));  // 40.33 rounded down
    EXPECT_TRUE(led.startedBy(74, 66));  // 73.67 rounded up
    EXPECT_FALSE(led.startedBy(74, 65));
    EXPECT_FALSE(led.startedBy(40, 32));
    EXPECT_FALSE(ff::FrameStarts::onGrid({1, 1000}, {30, 1}, 0, 17).startedBy(50, 33));
    EXPECT_FALSE(ff::FrameStarts::onGrid({1, 1000}, {60, 1}, 0, 9).startedBy(26, 16));
    EXPECT_TRUE(ff::FrameStarts::onGrid({1, 1000}, {60, 1}, 0, 7).startedBy(24, 16));
    // A grid that starts later than the stream's time 0, where the asset's time does.
    EXPECT_TRUE(ff::FrameStarts::onGrid({1, 1000}, {30, 1}, 1400).startedBy(1467, 1466));
    EXPECT_FALSE(ff::FrameStarts::onGrid({1, 1000}, {30, 1}, 1400).startedBy(1434, 1400));
}

class ContainerClocks : public ::testing::TestWithParam<TimedClip> {};

TEST_P(ContainerClocks, EachFrameOfTheTimelinesRateShowsOnce) {
    const TimedClip& clip = GetParam();
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(clip, QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    std::vector<int> expected;
    for (int n = 0; n < mediatest::timelineFrames(clip); ++n)
        expected.push_back(mediatest::sourceFrameAt(n, clip));

    // In the timeline's order, reading on; in a random order, seeking.
    std::vector<int> inOrder, seeking(expected.size(), -1);
    {
        VideoDecoderLease decoder = decoderFor(path);
        ASSERT_TRUE(decoder);
        for (size_t n = 0; n < expected.size(); ++n) {
            const auto r = decoder->frameAt(timelineFrame(int(n)));
            ASSERT_TRUE(r.error.isNull()) << n << " " << r.error.message.toStdString();
            inOrder.push_back(mediatest::frameNumber(r.frame.image));
        }
        std::vector<int> order(expected.size());
        for (size_t n = 0; n < order.size(); ++n) order[n] = int(n);
        std::shuffle(order.begin(), order.end(), std::mt19937(97));
        for (int n : order) {
            const auto r = decoder->frameAt(timelineFrame(n));
            ASSERT_TRUE(r.error.isNull()) << n << " " << r.error.message.toStdString();
            seeking[size_t(n)] = mediatest::frameNumber(r.frame.image);
        }
    }
    EXPECT_EQ(inOrder, expected);
    EXPECT_EQ(seeking, expected);

    // Thumbnails.
    ImageGenerator generator(Asset::load(path));
    std::vector<int> thumbnails;
    for (size_t n = 0; n < expected.size(); ++n) {
        const ImageGenerator::Result r = generator.imageAtTime(timelineFrame(int(n)));
        ASSERT_TRUE(r.error.isNull()) << n << " " << r.error.message.toStdString();
        thumbnails.push_back(mediatest::frameNumber(r.image));
    }
    EXPECT_EQ(thumbnails, expected);
}

INSTANTIATE_TEST_SUITE_P(VideoDecoder, ContainerClocks, ::testing::ValuesIn(mediatest::containerClockClips()),
                         mediatest::clipName);

class OpenGops : public ::testing::TestWithParam<TimedClip> {};

TEST_P(OpenGops, ASeekLandsOnTheFrameAStraightReadGives) {
    QTemporaryDir dir;
    const QString path = mediatest::writeTimedClip(GetParam(), QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty());
    std::vector<VideoFrame> read;
    {
        VideoDecoderLease decoder = decoderFor(path);
        ASSERT_TRUE(decoder);
        for (auto r = decoder->nextFrame(); r.error.isNull() && read.size() < 100; r = decoder->nextFrame())
            read.push_back(r.frame);
    }
    ASSERT_EQ(read.size(), 70u);
    for (size_t n = 0; n < read.size(); ++n) ASSERT_EQ(mediatest::frameNumber(read[n].image), int(n));
    // The frame a straight read shows at `time`. (An AVI stores no presentation times: its frames come
    // out one frame later than an MP4's.)
    const auto shownAt = [&read](const Time& time) {
        int shown = 0;
        while (shown + 1 < int(read.size()) && read[size_t(shown) + 1].time <= time) ++shown;
        return shown;
    };

    // The key frames' times, those of frames before them that refer to the GOP before, and one inside a
    // GOP.
    for (const Time& time :
         {Time::make(1, 1), Time::make(2, 1), Time::make(26, 25), Time::make(49, 25), Time::make(1, 2)}) {
        SCOPED_TRACE(time.toString());
        const int frame = shownAt(time);
        {  // a decoder's first read, and one from far away
            VideoDecoderLease decoder = decoderFor(path);
            ASSERT_TRUE(decoder);
            const auto r = decoder->frameAt(time);
            ASSERT_TRUE(r.error.isNull()) << r.error.message.toStdString();
            EXPECT_EQ(mediatest::frameNumber(r.frame.image), frame);
            EXPECT_EQ(r.frame.time, read[size_t(frame)].time);
            ASSERT_TRUE(decoder->frameAt(read.back().time).error.isNull());
            EXPECT_EQ(mediatest::frameNumber(decoder->frameAt(time).frame.image), frame);
            // And reading on from there gives the frame after it.
            EXPECT_EQ(mediatest::frameNumber(decoder->nextFrame().frame.image), frame + 1);
        }
        const ImageGenerator::Result thumbnail = ImageGenerator(Asset::load(path)).imageAtTime(time);
        ASSERT_TRUE(thumbnail.error.isNull()) << thumbnail.error.message.toStdString();
        EXPECT_EQ(mediatest::frameNumber(thumbnail.image), frame);
    }
    if (QString::fromLatin1(GetParam().name).endsWith(".mp4")) {
        EXPECT_EQ(shownAt(Time::make(1, 1)), 25);
        EXPECT_EQ(shownAt(Time::make(2, 1)), 50);
    }
}

INSTANTIATE_TEST_SUITE_P(VideoDecoder, OpenGops, ::testing::ValuesIn(mediatest::openGopClips()),
                         mediatest::clipName);

namespace {
// Makes the frame at `start` fail to convert for the scope's lifetime.
struct FailingConversion {
    explicit FailingConversion(const Time& start) { VideoDecoder::setFailingConversionForTesting(start); }
    ~FailingConversion() { VideoDecoder::setFailingConversionForTesting(Time::invalid()); }
};
}  // namespace

TEST(VideoDecoder, AFrameThatCannotBeConvertedIsNoEndOfTheFrames) {
    // clip_noaudio.mp4: 60 numbered frames at 30 fps; frame 30 (1.0 s) fails to convert.
    const FailingConversion failing(Time::make(1, 1));
    VideoDecoderLease decoder = decoderFor(testsupport::fixture("clip_noaudio.mp4"));
    ASSERT_TRUE(decoder);
    std::vector<int> numbers;
    std::vector<core::Error> errors;
    for (int k = 0; k < 70; ++k) {
        const VideoDecoder::Result r = decoder->nextFrame();
        if (!r.error.isNull()) {
            errors.push_back(r.error);
            if (VideoDecoder::endsTheFrames(r.error)) break;
            continue;
        }
        numbers.push_back(mediatest::frameNumber(r.frame.image));
    }
    std::vector<int> expected;
    for (int n = 0; n < 60; ++n)
        if (n != 30) expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, int(AssetError::DecodeFailed)) << errors[0].message.toStdString();
    EXPECT_EQ(errors[1].code, int(AssetError::NoSuchTime)) << errors[1].message.toStdString();

    // Asked for at its time it fails alone, and is not taken for the end: there is no last frame yet.
    const VideoDecoder::Result at = decoder->frameAt(Time::make(1, 1));
    EXPECT_EQ(at.error.code, int(AssetError::DecodeFailed));
    EXPECT_FALSE(VideoDecoder::endsTheFrames(at.error));
    EXPECT_FALSE(decoder->lastFrame().error.isNull());
    const VideoDecoder::Result after = decoder->frameAt(Time::make(31, 30));
    ASSERT_TRUE(after.error.isNull()) << after.error.message.toStdString();
    EXPECT_EQ(mediatest::frameNumber(after.frame.image), 31);
}
