// A movie cut inside its media data: the decoder gives every frame that ffmpeg decodes from it, in order,
// and only then tells of the packet that failed.
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/AssetError.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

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

}  // namespace

TEST(VideoDecoder, AMovieCutInsideItsDataGivesEveryWholeFrameInOrderThenTheFailure) {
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
    // The codec tells of a partial last packet when it decodes on several threads (the decoders use up to
    // four); on one or two it passes the packet over without a word.
    if (QThread::idealThreadCount() >= 4) {
        EXPECT_GT(endedOnFailure, 0);
    }
}
