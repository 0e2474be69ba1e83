// A movie cut inside its media data, or with one packet damaged: the decoder gives every frame that ffmpeg
// decodes from it, in order, and only then tells of the packet that failed, on as many threads as it
// decodes with (FFmpeg reports a failed packet from a different call on one thread than on several).
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/AssetError.h"
#include "platform/media/FFmpegPtr.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace media;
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
// packet of frame `frame` damaged: its first NAL unit claims to run far past the packet. Empty when the
// packet cannot be found.
QString withDamagedFrame(const QTemporaryDir& dir, int frame) {
    const QString source = fixture("clip_noaudio.mp4");
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, source.toUtf8().constData(), nullptr, nullptr) < 0) return {};
    ff::InputContextPtr input(raw);
    const AVRational timeBase = input->streams[0]->time_base;
    const int64_t pts = av_rescale_q(frame, AVRational{1, 30}, timeBase);
    ff::PacketPtr packet = ff::makePacket();
    int64_t at = -1;
    while (at < 0 && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == 0 && packet->pts == pts && packet->size > 4) at = packet->pos;
        av_packet_unref(packet.get());
    }
    QFile whole(source);
    if (at < 0 || !whole.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = whole.readAll();
    if (at + 4 > bytes.size()) return {};
    bytes.replace(at, 4, QByteArray("\x7f\xff\xff\xff", 4));
    const QString path = dir.filePath(QStringLiteral("damaged_%1.mp4").arg(frame));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

// Decodes with a given number of threads for the length of a case.
class ThreadedDecoding : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Decoder::setVideoThreadCountForTesting(GetParam()); }
    void TearDown() override { Decoder::setVideoThreadCountForTesting(0); }
};

std::string threadsName(const ::testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + "Threads";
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
                    r.error.code == int(AssetError::DecodeFailed))
            << r.error.message.toStdString();
        endedOnFailure += r.error.code == int(AssetError::DecodeFailed);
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
    EXPECT_EQ(r.error.code, int(AssetError::DecodeFailed)) << r.error.message.toStdString();
    // Told once: asking again is asking past the last frame.
    EXPECT_EQ(opened.decoder->nextFrame().error.code, int(AssetError::DecodeFailed));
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

INSTANTIATE_TEST_SUITE_P(VideoDecoder, DamagedPacketDecode, ::testing::Values(1, 2, 4), threadsName);
