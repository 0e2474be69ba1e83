// Still frames: exact times, upright pictures, size limits, the asynchronous batch and its cancel.
#include "DamagedPackets.h"
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/core/MainQueue.h"
#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/ImageGenerator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace media;
using testsupport::fixture;

// Checks the still pictures ImageGenerator takes from fixture clips, one at a time through
// imageAtTime and in batches through generateImagesAsynchronously. The clips carry their frame
// number in the picture, and frameNumber reads it back, so a test knows which frame came out
// without relying on the reported actualTime. Failures arrive as an error code in the result,
// beside a null image. The batch tests gather results in a callback and wait for the full count
// before they index into the list.
TEST(ImageGenerator, GivesTheExactFrameNotTheKeyFrame) {
    ImageGenerator generator(Asset::forUrl(fixture("clip_av.mp4")));
    // The order jumps forwards and back, so no answer can come from simply reading on.
    for (int n : {25, 7, 44, 0, 59}) {
        // A frame lasts 20 ticks of 1/600 s at 30 fps, so this asks for its middle: for n = 25,
        // 510/600 = 0.85 s, while the frame starts at 25/30 = 0.833 s. actualTime has to be that
        // start, and requestedTime the time as asked.
        auto r = generator.imageAtTime(Time::make(n * 20 + 10, 600));
        ASSERT_TRUE(r.error.isNull()) << n;
        EXPECT_EQ(mediatest::frameNumber(r.image), n);
        EXPECT_EQ(r.actualTime, Time::make(n, 30));
        EXPECT_EQ(r.requestedTime, Time::make(n * 20 + 10, 600));
    }
}

TEST(ImageGenerator, RotatedClipComesOutUpright) {
    auto asset = Asset::forUrl(fixture("clip_rotated90.mp4"));
    ImageGenerator generator(asset);
    auto r = generator.imageAtTime(Time::make(20, 30));
    ASSERT_TRUE(r.error.isNull());
    EXPECT_EQ(r.image.size(), QSize(180, 320));
    // The stored picture's top-left frame block is turned with the picture (see the Asset test): it
    // sits bottom-left.
    EXPECT_EQ(mediatest::frameNumber(r.image, QRect(4, 320 - 28, 24, 24)), 20);

    // The same picture as the decoder's unrotated frame put through the preferred transform.
    const AssetTrack track = asset->tracks().value(0);
    auto checkout = DecoderPool::shared().checkOutVideo(track);
    const QImage source = checkout.decoder->frameAt(Time::make(20, 30)).frame.image;
    EXPECT_EQ(source.size(), QSize(320, 180));
    const QImage rotated = source.transformed(track.preferredTransform());
    ASSERT_EQ(rotated.size(), r.image.size());
    EXPECT_EQ(rotated, r.image);
}

// The picture keeps its shape and the tighter side decides: 320x240 in 150x100 scales by
// min(150/320, 100/240) = 0.417, giving 133x100. The limit applies to the upright picture, so the
// rotated clip's 180x320 scales by 100/320 to 56x100. A default QSize sets no limit.
TEST(ImageGenerator, FitsInsideTheMaximumSize) {
    struct Case {
        const char* file;
        QSize maximum;
        QSize expected;
    } cases[] = {
        {"clip_av.mp4", QSize(150, 100), QSize(133, 100)},
        {"clip_av.mp4", QSize(), QSize(320, 240)},
        {"clip_av.mp4", QSize(640, 640), QSize(320, 240)},  // never scaled up
        {"clip_rotated90.mp4", QSize(150, 100), QSize(56, 100)},
        {"clip_portrait.mp4", QSize(150, 100), QSize(56, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImageGenerator generator(Asset::forUrl(fixture(c.file)));
        auto r = generator.imageAtTime(Time::make(1, 2), c.maximum);
        ASSERT_TRUE(r.error.isNull());
        EXPECT_EQ(r.image.size(), c.expected);
    }
}

TEST(ImageGenerator, BadInputsAnswerErrors) {
    EXPECT_EQ(ImageGenerator(Asset::forUrl(fixture("text.mp4"))).imageAtTime(Time::zero()).error.code,
              int(AssetError::NotMedia));
    EXPECT_EQ(ImageGenerator(Asset::forUrl(fixture("audio.wav"))).imageAtTime(Time::zero()).error.code,
              int(AssetError::NoTrack));
    // 5 s lies beyond the clip's 60 frames (2 s).
    auto pastEnd = ImageGenerator(Asset::forUrl(fixture("clip_av.mp4"))).imageAtTime(Time::make(5, 1));
    EXPECT_EQ(pastEnd.error.code, int(AssetError::NoSuchTime));
    EXPECT_TRUE(pastEnd.image.isNull());
}

using DamagedClipImages = mediatest::ThreadedDecoding;

TEST_P(DamagedClipImages, PastTheLastFrameThatDecodesTheTrackShowsThatFrame) {
    // clip_noaudio.mp4 (60 frames at 30 fps, 2 s) with its last packet damaged: its frames end on 58.
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged_last.mp4");
    ASSERT_TRUE(
        mediatest::writeWithDamagedFrames(fixture("clip_noaudio.mp4"), path, [](int n) { return n == 59; }));
    ImageGenerator generator(Asset::forUrl(path));
    // 119/60 s falls inside the damaged frame 59, not on its start, and still gives 58. Frame 59
    // is asked for again after going back to 15, so the answer must not depend on where the
    // decoder stood. 3 s is past the track's 2 s, where the last good frame no longer stands in.
    const struct {
        Time time;
        int frame;  // -1: no picture, NoSuchTime
    } cases[] = {{Time::make(59, 30), 58}, {Time::make(119, 60), 58}, {Time::make(58, 30), 58},
                 {Time::make(15, 30), 15}, {Time::make(59, 30), 58},  {Time::make(3, 1), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString());
        const ImageGenerator::Result r = generator.imageAtTime(c.time);
        if (c.frame < 0) {
            EXPECT_EQ(r.error.code, int(AssetError::NoSuchTime)) << r.error.message.toStdString();
            EXPECT_TRUE(r.image.isNull());
            continue;
        }
        ASSERT_TRUE(r.error.isNull()) << r.error.message.toStdString();
        EXPECT_EQ(mediatest::frameNumber(r.image), c.frame);
        // The time reported is that of the frame shown, 58/30 for a request at 59/30.
        EXPECT_EQ(r.actualTime, Time::make(c.frame, 30));
    }
}

// The test body never reads the parameter: the same frames are expected for all three values.
INSTANTIATE_TEST_SUITE_P(ImageGenerator, DamagedClipImages, ::testing::Values(1, 2, 4),
                         mediatest::threadsName);

TEST(ImageGenerator, BatchCallsBackOncePerTimeOnTheMainThread) {
    ImageGenerator generator(Asset::forUrl(fixture("clip_av.mp4")));
    // Out of order, with a time past the end in second place: the failure must not stop the times
    // after it, and the results must keep the order of the request.
    const QList<Time> times = {Time::make(10, 30), Time::make(3, 1), Time::make(50, 30), Time::make(2, 30)};
    QList<ImageGenerator::Result> results;
    bool allOnMain = true;
    generator.generateImagesAsynchronously(times, QSize(150, 100), [&](const ImageGenerator::Result& r) {
        allOnMain = allOnMain && core::MainQueue::isMainThread();
        results.append(r);
    });
    // An ASSERT, because the loop below indexes results by the positions in times.
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == times.size(); }, 20000));
    EXPECT_TRUE(allOnMain);
    const int expected[] = {10, -1, 50, 2};
    for (int i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].requestedTime, times[i]);
        if (expected[i] < 0) {
            EXPECT_EQ(results[i].error.code, int(AssetError::NoSuchTime));
            EXPECT_TRUE(results[i].image.isNull());
        } else {
            ASSERT_TRUE(results[i].error.isNull());
            EXPECT_EQ(results[i].actualTime, Time::make(expected[i], 30));
            EXPECT_EQ(results[i].image.size(), QSize(133, 100));
            // The frame-number block shrinks with the picture, so a smaller rectangle is read: a
            // 24 px block 4 px in from the corner would cover about 1.7 to 11.7 px at 100/240,
            // which holds 2 to 10.
            EXPECT_EQ(mediatest::frameNumber(results[i].image, QRect(2, 2, 8, 8)), expected[i]);
        }
    }
}

TEST(ImageGenerator, CancelAllAnswersWhatIsLeftAsCancelled) {
    ImageGenerator generator(Asset::forUrl(fixture("clip_av.mp4")));
    QList<Time> times;
    for (int n = 0; n < 60; n += 2) times.append(Time::make(59 - n, 30));  // backwards: a seek each
    QList<ImageGenerator::Result> results;
    generator.generateImagesAsynchronously(times, QSize(), [&](const ImageGenerator::Result& r) { results.append(r); });
    generator.cancelAllImageGeneration();
    // Cancelling drops no callback: all 30 times are still answered, in the order asked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == times.size(); }, 20000));
    int cancelled = 0;
    for (int i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].requestedTime, times[i]);
        // How many pictures are finished before the cancel depends on timing, so each result may
        // be either a picture or Cancelled, but no other error.
        if (results[i].error.code == int(AssetError::Cancelled)) {
            ++cancelled;
            EXPECT_TRUE(results[i].image.isNull());
        } else {
            EXPECT_TRUE(results[i].error.isNull());
        }
    }
    EXPECT_GT(cancelled, 0);

    // A batch after the cancel runs normally.
    results.clear();
    generator.generateImagesAsynchronously({Time::make(1, 1)}, QSize(), [&](const ImageGenerator::Result& r) {
        results.append(r);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == 1; }, 20000));
    EXPECT_TRUE(results[0].error.isNull());
}

// calls lives outside the inner scope, so a callback arriving after the generator is gone would
// still count into a live variable.
TEST(ImageGenerator, DestroyedGeneratorDeliversNothingMore) {
    int calls = 0;
    {
        ImageGenerator generator(Asset::forUrl(fixture("clip_av.mp4")));
        generator.generateImagesAsynchronously({Time::make(1, 1), Time::make(1, 2)}, QSize(),
                                               [&](const ImageGenerator::Result&) { ++calls; });
    }
    // The condition never holds, so this just spends the whole wait giving late callbacks their
    // chance; its result says nothing and is ignored.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(calls, 0);
}
