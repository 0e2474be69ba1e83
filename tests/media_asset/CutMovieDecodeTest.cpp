// A movie cut inside its media data, or with one packet damaged: the decoder gives every frame that ffmpeg
// decodes from it, in order, and only then tells of the packet that failed, on as many threads as it
// decodes with (FFmpeg reports a failed packet from a different call on one thread than on several).
#include "DamagedPackets.h"
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/AssetError.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace media;
using mediatest::ThreadedDecoding;
using mediatest::threadsName;
using testsupport::fixture;

namespace {

struct Cut {
    qint64 bytes = 0;
    int frames = 0;  // as ffprobe -count_frames reads them
};

// The cuts listed beside the fixture ("bytes frames" a line; ffprobe's N/A is no frame at all).
QList<Cut> listedCuts() {
    QList<Cut> cuts;
    QFile list(fixture("clip_bframes_cuts.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return cuts;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2) continue;
        cuts.append({fields[0].toLongLong(), fields[1].toInt()});
    }
    return cuts;
}

// clip_noaudio.mp4 (60 frames at 30 fps, key frames every 15, no B-frames) copied into `dir` with the
// packet of frame `frame` damaged. Empty when the packet cannot be found.
QString withDamagedFrame(const QTemporaryDir& dir, int frame) {
    const QString path = dir.filePath(QStringLiteral("damaged_%1.mp4").arg(frame));
    const bool written = mediatest::writeWithDamagedFrames(fixture("clip_noaudio.mp4"), path,
                                                           [frame](int n) { return n == frame; });
    return written ? path : QString();
}

}  // namespace

using CutMovieDecode = ThreadedDecoding;

TEST_P(CutMovieDecode, GivesEveryWholeFrameInOrderThenTheFailure) {
    QFile whole(fixture("clip_bframes_indexed.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QList<Cut> cuts = listedCuts();
    ASSERT_EQ(cuts.size(), 39);
    QTemporaryDir dir;
    int endedOnFailure = 0;
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.bytes);
        const QString path = dir.filePath(QStringLiteral("cut_%1.mp4").arg(cut.bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(cut.bytes));
        file.close();

        // The decoder alone, apart from how the asset judges the cut file.
        VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
        if (cut.frames == 0) {  // nothing whole: the file is refused or gives no frame
            if (opened.decoder) {
                EXPECT_FALSE(opened.decoder->nextFrame().error.isNull());
            }
            continue;
        }
        ASSERT_TRUE(opened.decoder) << opened.error.message.toStdString();
        VideoDecoder& decoder = *opened.decoder;
        QList<VideoFrame> frames;
        VideoDecoder::Result r = decoder.nextFrame();
        for (; r.error.isNull() && frames.size() < 100; r = decoder.nextFrame()) frames.append(r.frame);
        ASSERT_EQ(frames.size(), cut.frames);
        // Each once, in order (a B-frame whose packet was cut off leaves a gap, never a frame twice).
        for (int k = 1; k < frames.size(); ++k) {
            EXPECT_GT(frames[k].time, frames[k - 1].time) << "frame " << k;
            EXPECT_GT(mediatest::frameNumber(frames[k].image), mediatest::frameNumber(frames[k - 1].image));
        }
        // The stream ends where the data does, on the failed packet when the codec met one; asking for
        // its last frame again gives that frame.
        EXPECT_TRUE(r.error.code == int(AssetError::NoSuchTime) ||
                    r.error.code == int(AssetError::FramesLost))
            << r.error.message.toStdString();
        endedOnFailure += r.error.code == int(AssetError::FramesLost);
        const VideoDecoder::Result last = decoder.frameAt(frames.last().time);
        ASSERT_TRUE(last.error.isNull()) << last.error.message.toStdString();
        EXPECT_EQ(last.frame.time, frames.last().time);
        EXPECT_TRUE(last.frame.image == frames.last().image);
    }
    // The codec tells of some partial last packets, from the send call on one thread and from the receive
    // call on four; on two it passes them over without a word.
    if (GetParam() != 2) {
        EXPECT_GT(endedOnFailure, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(VideoDecoder, CutMovieDecode, ::testing::Values(1, 2, 4), threadsName);

namespace {
// Frame 29 is the last before a key frame: nothing refers to it, so its packet alone is lost.
constexpr int kDamagedFrame = 29;
constexpr int kUndamagedFrames = 60;
}  // namespace

using DamagedPacketDecode = ThreadedDecoding;

TEST_P(DamagedPacketDecode, LosesItsOwnFrameAndIsToldOfAfterTheLast) {
    QTemporaryDir dir;
    const QString path = withDamagedFrame(dir, kDamagedFrame);
    ASSERT_FALSE(path.isEmpty());
    VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
    ASSERT_TRUE(opened.decoder) << opened.error.message.toStdString();
    QList<int> numbers;
    VideoDecoder::Result r = opened.decoder->nextFrame();
    for (; r.error.isNull() && numbers.size() < 100; r = opened.decoder->nextFrame())
        numbers.append(mediatest::frameNumber(r.frame.image));
    QList<int> expected;
    for (int k = 0; k < kUndamagedFrames; ++k)
        if (k != kDamagedFrame) expected.append(k);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(r.error.code, int(AssetError::FramesLost)) << r.error.message.toStdString();
    // Told once: asking again is asking past the last frame.
    EXPECT_EQ(opened.decoder->nextFrame().error.code, int(AssetError::FramesLost));
}

TEST_P(DamagedPacketDecode, ASeekPastTheDamagedPacketForgetsItsFailure) {
    QTemporaryDir dir;
    const QString path = withDamagedFrame(dir, kDamagedFrame);
    ASSERT_FALSE(path.isEmpty());
    VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
    ASSERT_TRUE(opened.decoder) << opened.error.message.toStdString();
    VideoDecoder& decoder = *opened.decoder;
    // Read on past the damaged packet, then jump to the last key frame's stretch (a seek).
    int number = -1;
    for (int k = 0; k < 40 && number < kDamagedFrame + 3; ++k) {
        const VideoDecoder::Result r = decoder.nextFrame();
        ASSERT_TRUE(r.error.isNull()) << r.error.message.toStdString();
        number = mediatest::frameNumber(r.frame.image);
    }
    ASSERT_FALSE(decoder.readsOnTo(Time::make(50, 30)));
    const VideoDecoder::Result landed = decoder.frameAt(Time::make(50, 30));
    ASSERT_TRUE(landed.error.isNull()) << landed.error.message.toStdString();
    EXPECT_EQ(mediatest::frameNumber(landed.frame.image), 50);
    // What follows decodes whole: the stream just ends.
    VideoDecoder::Result r = decoder.nextFrame();
    int last = 50;
    for (; r.error.isNull() && last < 100; r = decoder.nextFrame())
        last = mediatest::frameNumber(r.frame.image);
    EXPECT_EQ(last, kUndamagedFrames - 1);
    EXPECT_EQ(r.error.code, int(AssetError::NoSuchTime)) << r.error.message.toStdString();
}

TEST_P(DamagedPacketDecode, TheLastFrameIsGivenOnlyOnceTheFramesHaveEnded) {
    // Whole, the frames end on frame 59; with the last packet damaged, on frame 58 (and that failure, on
    // as many threads as FFmpeg tells of it).
    const struct {
        int damaged;  // -1: none
        int last;
    } cases[] = {{-1, 59}, {59, 58}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        QTemporaryDir dir;
        const QString path = c.damaged < 0 ? fixture("clip_noaudio.mp4") : withDamagedFrame(dir, c.damaged);
        ASSERT_FALSE(path.isEmpty());
        VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
        ASSERT_TRUE(opened.decoder) << opened.error.message.toStdString();
        VideoDecoder& decoder = *opened.decoder;
        const auto notYet = [&decoder](const char* when) {
            const VideoDecoder::Result r = decoder.lastFrame();
            EXPECT_TRUE(r.frame.isNull()) << when;
            EXPECT_EQ(r.error.code, int(AssetError::NoSuchTime)) << when;
        };
        notYet("before any read");
        ASSERT_TRUE(decoder.frameAt(Time::make(10, 30)).error.isNull());
        notYet("in the middle");
        for (int n = 11; n <= c.last; ++n) {
            const VideoDecoder::Result r = decoder.nextFrame();
            ASSERT_TRUE(r.error.isNull()) << n << " " << r.error.message.toStdString();
            ASSERT_EQ(mediatest::frameNumber(r.frame.image), n);
        }
        notYet("on the last frame, before a read past it");

        const VideoDecoder::Result end = decoder.nextFrame();
        EXPECT_TRUE(end.frame.isNull());
        EXPECT_TRUE(VideoDecoder::endsTheFrames(end.error)) << end.error.message.toStdString();
        for (const char* when : {"after the read past it", "after a jump past it"}) {
            SCOPED_TRACE(when);
            const VideoDecoder::Result last = decoder.lastFrame();
            ASSERT_TRUE(last.error.isNull()) << last.error.message.toStdString();
            EXPECT_EQ(mediatest::frameNumber(last.frame.image), c.last);
            EXPECT_EQ(last.frame.time, Time::make(c.last, 30));
            EXPECT_TRUE(VideoDecoder::endsTheFrames(decoder.frameAt(Time::make(3, 1)).error));
        }

        ASSERT_TRUE(decoder.frameAt(Time::make(20, 30)).error.isNull());
        notYet("after a jump back");
    }
}

TEST_P(DamagedPacketDecode, DecodingThatGivesUpIsNoEndOfTheFrames) {
    // A 10 s clip whose packets from its 11th frame to its second key frame are damaged: far more fail in
    // a row than the decoder goes on over.
    QTemporaryDir dir;
    const QString path = dir.filePath("ruined.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(fixture("controls/ten.mp4"), path,
                                                  mediatest::beforeTheSecondKeyFrame));
    VideoDecoder::Opened opened = VideoDecoder::open(path, 0);
    ASSERT_TRUE(opened.decoder) << opened.error.message.toStdString();
    int frames = 0;
    VideoDecoder::Result r = opened.decoder->nextFrame();
    for (; r.error.isNull() && frames < 400; r = opened.decoder->nextFrame()) ++frames;
    // The frames before the damage, less those that refer to a damaged one.
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 10);
    EXPECT_EQ(r.error.code, int(AssetError::DecodeStopped)) << r.error.message.toStdString();
    EXPECT_FALSE(VideoDecoder::endsTheFrames(r.error));
}

INSTANTIATE_TEST_SUITE_P(VideoDecoder, DamagedPacketDecode, ::testing::Values(1, 2, 4), threadsName);
