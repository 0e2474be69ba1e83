// A movie cut inside its media data, placed whole on a track whose segment reaches past what is left of
// it (its full length): from its last frame that decodes to the segment's end the reader shows that frame,
// whether the data just stops or its last packet fails to decode (the decoder tells of that only on one
// or four threads, so the cases run on one, two and four). So it does where decoding gives up on a movie
// whose packets keep failing.
#include "platform/media/AssetError.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/DecoderPool.h"

#include "DamagedPackets.h"
#include "ReaderTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace readertest;
using media::Composition;
using media::CompositionReader;
using media::Decoder;
using media::MediaType;
using media::Time;

namespace {

// Where the B-frame clip (2.4 s) is cut: the offsets listed beside the fixture ("bytes frames" a line)
// whose cut file still holds a few frames.
QList<qint64> cutsWithFrames() {
    QList<qint64> cuts;
    QFile list(testsupport::fixture("clip_bframes_cuts.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return cuts;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2 && fields[1].toInt() >= 2) cuts.append(fields[0].toLongLong());
    }
    return cuts;
}

class CutMovieReading : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Decoder::setVideoThreadCountForTesting(GetParam()); }
    void TearDown() override { Decoder::setVideoThreadCountForTesting(0); }
};

}  // namespace

TEST_P(CutMovieReading, ASegmentPastTheDataHoldsTheLastFrame) {
    QFile whole(testsupport::fixture("clip_bframes_indexed.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QList<qint64> cuts = cutsWithFrames();
    ASSERT_GT(cuts.size(), 20);
    QTemporaryDir dir;
    int read = 0, endedOnFailure = 0;
    for (qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        const QString path = dir.filePath(QStringLiteral("cut_%1.mp4").arg(cut));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(cut));
        file.close();
        const auto asset = media::Asset::forUrl(path);
        if (!asset->isReadable()) continue;  // refused as damaged: nothing to place
        const auto track = asset->tracksWithMediaType(MediaType::Video).value(0);

        // The last frame that decodes, and how the stream ends after it.
        media::VideoFrame last;
        core::Error end;
        {
            auto checkout = media::DecoderPool::shared().checkOutVideo(track, Time::zero());
            ASSERT_TRUE(checkout.decoder) << checkout.error.message.toStdString();
            media::VideoDecoder::Result r = checkout.decoder->nextFrame();
            for (int k = 0; r.error.isNull() && k < 100; ++k, r = checkout.decoder->nextFrame())
                last = r.frame;
            end = r.error;
        }
        if (last.isNull()) continue;
        ++read;
        endedOnFailure += end.code == int(media::AssetError::FramesLost);
        const int lastNumber = frameNumber(last.image);
        ASSERT_GT(lastNumber, 0);  // told apart from black, where no source frame comes

        auto composition = Composition::create();
        auto videoTrack = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
        ASSERT_FALSE(videoTrack->insertTimeRange(R(0, 2.4), asset, track.trackID(), Time::zero()));
        auto reader = CompositionReader::create(composition);
        ASSERT_TRUE(reader);
        const Time lastEnd = last.time + last.duration;
        for (const Time& t : {last.time, lastEnd, lastEnd + S(0.1), S(2.4) - frameTime(1)}) {
            if (t >= S(2.4)) continue;
            SCOPED_TRACE(t.toString());
            const auto picture = reader->frameAtTime(t);
            ASSERT_TRUE(picture.error.isNull()) << picture.error.message.toStdString();
            EXPECT_EQ(frameNumber(picture.image), lastNumber);
        }
    }
    EXPECT_GT(read, 20);
    // The way through a failed last packet is taken where the codec tells of one.
    if (GetParam() != 2) {
        EXPECT_GT(endedOnFailure, 0);
    }
}

TEST_P(CutMovieReading, PastWhereDecodingGaveUpTheLastFrameDecodedHolds) {
    // A 10 s flat blue clip whose packets from its 11th frame to its second key frame (8.33 s) are
    // damaged: the decoder gives up after a few frames. The picture stays as it was rather than going
    // black.
    QTemporaryDir dir;
    const QString path = dir.filePath("ruined.mp4");
    ASSERT_TRUE(mediatest::writeWithDamagedFrames(testsupport::fixture("controls/ten.mp4"), path,
                                                  mediatest::beforeTheSecondKeyFrame));
    const auto asset = media::Asset::forUrl(path);
    ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
    const auto track = asset->tracksWithMediaType(MediaType::Video).value(0);
    auto composition = Composition::create();
    auto videoTrack = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    ASSERT_FALSE(videoTrack->insertTimeRange(R(0, 3), asset, track.trackID(), Time::zero()));
    auto reader = CompositionReader::create(composition);
    ASSERT_TRUE(reader);
    for (const Time& t : {S(0), S(1), S(2.5)}) {
        SCOPED_TRACE(t.toString());
        const auto picture = reader->frameAtTime(t);
        ASSERT_TRUE(picture.error.isNull()) << picture.error.message.toStdString();
        const QRgb middle = picture.image.pixel(picture.image.width() / 2, picture.image.height() / 2);
        EXPECT_NEAR(qBlue(middle), 0xC0, 12);
        EXPECT_NEAR(qGreen(middle), 0x60, 12);
    }
}

INSTANTIATE_TEST_SUITE_P(CompositionReader, CutMovieReading, ::testing::Values(1, 2, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Threads";
                         });
