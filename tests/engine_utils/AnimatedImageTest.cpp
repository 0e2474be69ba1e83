/*
 * Checks how GIF, APNG and still pictures are decoded into timed frames, and what is built on
 * those frames: layer animations, the lookup of a frame by time, GIF export and the test for
 * animated files. Many pictures are generated from a list of delays, so the expected totals and
 * start times can be worked out by hand. The generated GIFs alternate black and white frames,
 * which lets a single pixel tell which frame is shown. Where a function takes a path, the data is
 * first written to a temporary directory that lasts as long as the test.
 */
#include "AnimatedPictureBytes.h"
#include "TestSupport.h"
#include "Veltrane/Utils/AnimatedImage/ImageExtension.h"
#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"
#include "Veltrane/Utils/AnimatedImage/ZQCGImageRefUtil.h"
#include "Veltrane/Utils/Category/StringExtensionMedia.h"
#include "platform/graphics/AnimatedImageDecode.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/LayerState.h"
#include "platform/media/Asset.h"
#include "platform/media/DecoderPool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using testsupport::gifWithDelays;

// A file that cannot be opened gives the same empty array as an empty file, so a missing fixture
// shows up in the checks on the decoded frames.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<double> delaysOf(const ZQAnimatedImageFrameList& frames) {
    QList<double> delays;
    for (const auto& frame : frames) delays.append(frame->delayTime());
    return delays;
}

// Frames of 1 s each whose pixels are never filled in: good for counting and timing, not for
// reading colours.
ZQAnimatedImageFrameList someFrames(int count) {
    ZQAnimatedImageFrameList frames;
    for (int i = 0; i < count; ++i)
        frames.append(ZQAnimatedImageFrame::create(1.0, QImage(2, 2, QImage::Format_ARGB32)));
    return frames;
}

TEST(ZQAVAnimatedImageUtil, GifDelaysAreNormalisedFrameByFrame) {
    const struct {
        QList<int> hundredths;
        QList<double> delays;
    } cases[] = {
        // A hundredth or less is shown for a tenth, every longer delay as written, however long.
        {{0, 5, 30, 15}, {0.1, 0.05, 0.3, 0.15}},
        {{20, 21, 1}, {0.2, 0.21, 0.1}},
        {{100, 2, 65535}, {1.0, 0.02, 655.35}},
    };
    for (const auto& c : cases) {
        // Starts with one frame and an impossible total, so a decoder that appended to the list or
        // left the total alone would be caught: the first case would give five frames instead of
        // four.
        ZQAnimatedImageFrameList frames = someFrames(1);
        double total = -1;
        ZQAVAnimatedImageUtil::decodeWithImageData(gifWithDelays(c.hundredths), frames, &total);
        ASSERT_EQ(frames.size(), c.delays.size());
        EXPECT_EQ(delaysOf(frames), c.delays);
        double sum = 0;
        for (double d : c.delays) sum += d;
        // The total must be the sum of the delays as shown, not as stored: the first case stores
        // 50 hundredths but lasts 0.6 s, because its 0 becomes 0.1 s.
        EXPECT_DOUBLE_EQ(total, sum);
        EXPECT_EQ(frames[0]->sourceImage().size(), QSize(1, 1));
    }
}

TEST(ZQAVAnimatedImageUtil, FourFrameGifTotalsItsShownDelays) {
    ZQAnimatedImageFrameList frames;
    double total = 0;
    ZQAVAnimatedImageUtil::decodeWithImageData(gifWithDelays({0, 5, 30, 15}), frames, &total);
    EXPECT_NEAR(total, 0.1 + 0.05 + 0.3 + 0.15, 1e-6);
    // The first frame is black and the second white, so frames in the wrong order would fail here.
    EXPECT_EQ(frames[0]->sourceImage().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(frames[1]->sourceImage().pixel(0, 0), qRgb(255, 255, 255));
}

// The last input is a real GIF cut to 20 bytes: it begins correctly but holds no whole frame, so a
// valid signature is not enough to replace the caller's values.
TEST(ZQAVAnimatedImageUtil, DataWithoutPictureFramesLeavesTheCallersValues) {
    // Not a picture at all (one starts with "G"), or no data: list and total stay as they were.
    for (const QByteArray& data :
         {QByteArray("GARBAGE, not a picture"), QByteArray("xyz"), QByteArray(), gifWithDelays({5}).left(20)}) {
        ZQAnimatedImageFrameList frames = someFrames(2);
        double total = 7;
        ZQAVAnimatedImageUtil::decodeWithImageData(data, frames, &total);
        EXPECT_EQ(frames.size(), 2) << data.left(8).toStdString();
        EXPECT_EQ(total, 7);
    }
}

TEST(ZQAVAnimatedImageUtil, StillPicturesByKind) {
    // A JPEG has no PNG frame data: the list is emptied and the total left alone.
    ZQAnimatedImageFrameList frames = someFrames(2);
    // The total is set to a value that neither picture has, so it shows whether each decode wrote
    // to it.
    double total = 7;
    ZQAVAnimatedImageUtil::decodeWithImageData(readAll(testsupport::fixture("picture.jpg")), frames, &total);
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_EQ(total, 7);

    // A still PNG is one frame of 0.1 s.
    ZQAVAnimatedImageUtil::decodeWithImageData(readAll(testsupport::fixture("picture.png")), frames, &total);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0]->delayTime(), 0.1);
    EXPECT_EQ(total, 0.1);
    EXPECT_EQ(frames[0]->sourceImage().size(), QSize(320, 240));
}

TEST(ZQAVAnimatedImageUtil, ApngFramesCarryTheirOwnDelays) {
    ZQAnimatedImageFrameList frames;
    double total = 0;
    ZQAVAnimatedImageUtil::decodeWithImageData(readAll(testsupport::fixture("animated.apng")), frames,
                                               &total);
    ASSERT_EQ(frames.size(), 10);
    for (const auto& frame : frames) EXPECT_NEAR(frame->delayTime(), 0.1, 1e-6);
    // The tolerance is ten times that of a single frame, as the errors of ten delays can add up.
    EXPECT_NEAR(total, 1.0, 1e-5);
    EXPECT_EQ(frames[3]->sourceImage().size(), QSize(120, 90));
}

TEST(ZQAVAnimatedImageUtil, AnAnimatedPictureLastsAsLongAsAPictureAndAsMedia) {
    // The frames of each file as the picture reader times them, against the same file read as media.
    const auto apng = [](const QList<std::pair<int, int>>& delays) {
        return testsupport::apngWithDelays(readAll(testsupport::fixture("animated.apng")), delays);
    };
    // Ten entries, one for each frame of the fixture. A zero numerator is shown for 0.1 s, so nine
    // frames give 0.9 s and the one changed below adds 0.3 s.
    QList<std::pair<int, int>> zeroNumerators(10, {0, 100});
    zeroNumerators[6] = {3, 10};  // one frame asks for 0.3 s
    // A zero denominator comes with a zero numerator here, and such frames also last 0.1 s. Frame
    // 0 and the five after the changed ones keep this value, which makes 3.11 s in all.
    QList<std::pair<int, int>> bounds(10, {0, 0});
    bounds[1] = {1, 100};   // 0.01 s is shown for 0.1 s
    bounds[2] = {1, 5};     // 0.2 s stands
    bounds[3] = {21, 100};  // so does 0.21 s
    bounds[4] = {2, 1};     // and 2 s
    const QByteArray sixFrames = readAll(testsupport::fixture("animated.apng"));
    const struct {
        const char* name;
        QByteArray data;
        // For long.gif the shown delays are 0.5, 0.1, 0.2, 0.1, 1, 0.07 and 0.53 s, where the 0
        // and the 1 have each become a tenth; together they make 2.5 s.
        double seconds;  // worked out by hand from the delays
    } cases[] = {
        {"apng.apng", apng(zeroNumerators), 0.9 + 0.3},
        {"bounds.apng", apng(bounds), 0.1 + 0.1 + 0.2 + 0.21 + 2 + 0.5},
        {"bounds.gif", gifWithDelays({0, 1, 20, 21, 200, 0, 5}), 0.1 + 0.1 + 0.2 + 0.21 + 2 + 0.1 + 0.05},
        {"long.gif", gifWithDelays({50, 0, 20, 1, 100, 7, 53}), 2.5},
        {"long.apng",
         testsupport::apngOfFrames(sixFrames, {{52, 100}, {1, 5}, {1, 1}, {4, 100}, {56, 100}, {14, 25}}),
         2.88},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZQAnimatedImageFrameList frames;
        double total = 0;
        ZQAVAnimatedImageUtil::decodeWithImageData(c.data, frames, &total);
        EXPECT_NEAR(total, c.seconds, 1e-6);

        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.data);
        // Closed before loading, so that all the bytes are in the file when the media reader opens
        // it.
        file.close();
        const auto asset = media::Asset::load(file.fileName());
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_NEAR(asset->duration().seconds(), c.seconds, 1e-6);
        auto checkout = media::DecoderPool::shared().checkOutVideo(asset->tracks().value(0));
        ASSERT_TRUE(checkout.decoder);
        double start = 0;
        int count = 0;
        // The decoder reports the end of the frames as an error, which stops the loop. The bound
        // on count keeps frames[count] within the list should the media side hold more frames than
        // the picture side.
        for (auto r = checkout.decoder->nextFrame(); r.error.isNull() && count < frames.size();
             r = checkout.decoder->nextFrame(), ++count) {
            EXPECT_NEAR(r.frame.time.seconds(), start, 1e-6) << count;
            EXPECT_NEAR(r.frame.duration.seconds(), frames[count]->delayTime(), 1e-6) << count;
            // The sum of the delays so far is the time at which the next frame must start.
            start += frames[count]->delayTime();
        }
        EXPECT_EQ(count, frames.size());
        // And back again: a frame asked by its time is the one the picture shows then.
        const double seventh =
            total - frames.last()->delayTime() - frames[frames.size() - 2]->delayTime() / 2;
        // The time asked for is the middle of the last frame but one, well away from both edges,
        // so rounding to the timescale cannot pick a neighbour. In bounds.gif that is 2.76 - 0.05
        // - 0.05 = 2.66 s, within the frame shown from 2.61 to 2.71 s.
        const auto r = checkout.decoder->frameAt(media::Time::makeWithSeconds(seventh, 100000));
        ASSERT_TRUE(r.error.isNull());
        EXPECT_NEAR(r.frame.duration.seconds(), frames[frames.size() - 2]->delayTime(), 1e-6);
    }
}

TEST(ZQAVAnimatedImageUtil, ContentsAnimationKeysEachFrameAtItsStart) {
    const auto animation = ZQAVAnimatedImageUtil::frameAnimationWidthImageData(gifWithDelays({10, 20, 10}));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->keyPath(), "contents");
    const QList<double> keyTimes = animation->keyTimes();
    // Key times are fractions of the whole duration: starts of 0, 0.1 and 0.3 s over 0.4 s give 0,
    // 0.25 and 0.75. There is one per frame and none for the end, so the last frame holds from
    // 0.75 until the loop restarts.
    ASSERT_EQ(keyTimes.size(), 3);
    EXPECT_EQ(keyTimes[0], 0.0);
    EXPECT_NEAR(keyTimes[1], 0.25, 1e-6);
    EXPECT_NEAR(keyTimes[2], 0.75, 1e-6);
    EXPECT_NEAR(animation->duration(), 0.4, 1e-6);
    EXPECT_EQ(animation->repeatCount(), graphics::kRepeatForever);
    EXPECT_FALSE(animation->isRemovedOnCompletion());
    // The mode is linear, yet the samples below must show whole frames and no blend: at 0.29 s,
    // just before the change to black, the pixel is still pure white.
    EXPECT_EQ(animation->calculationMode(), graphics::KeyframeAnimation::CalculationMode::Linear);

    // Played on a layer: black for 0.1 s, white for 0.2 s, black for 0.1 s, and again.
    const struct {
        // Times past 0.4 s check the repeat: 0.55 s is 0.15 s into the second round, and 4.05 s is
        // 0.05 s into the eleventh.
        double time;
        QRgb colour;
    } shown[] = {{0.05, qRgb(0, 0, 0)}, {0.15, qRgb(255, 255, 255)}, {0.29, qRgb(255, 255, 255)},
                 {0.35, qRgb(0, 0, 0)}, {0.55, qRgb(255, 255, 255)}, {4.05, qRgb(0, 0, 0)}};
    for (const auto& s : shown) {
        // A new state for each sample, so the contents can only come from this call and not from
        // an earlier frame.
        graphics::LayerState state;
        animation->apply(s.time, state);
        ASSERT_FALSE(state.contents.isNull()) << s.time;
        EXPECT_EQ(state.contents.pixel(0, 0), s.colour) << s.time;
    }
}

// A slideshow of a second a frame, and a GIF that holds its last frame for two seconds, played on a layer
// from the file as the photo layer plays it: black, white, black by turns.
TEST(ZQAVAnimatedImageUtil, ContentsAnimationHoldsLongFramesForTheirWholeDelay) {
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    const struct {
        const char* name;
        QList<int> hundredths;
        double duration;
        // Each start divided by the duration. The held GIF starts its frames at 0, 0.1 and 0.2 s
        // of 2.2 s, so its last frame fills over nine tenths of the loop.
        QList<double> keyTimes;
        QList<std::pair<double, QRgb>> shown;
    } cases[] = {
        {"slideshow.gif",
         {100, 100, 100},
         3.0,
         {0, 1.0 / 3, 2.0 / 3},
         {{0.5, black}, {1.5, white}, {2.5, black}, {3.2, black}, {4.9, white}}},
        {"held.gif",
         {10, 10, 200},
         2.2,
         {0, 0.1 / 2.2, 0.2 / 2.2},
         {{0.05, black}, {0.15, white}, {0.25, black}, {2.1, black}, {2.35, white}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gifWithDelays(c.hundredths));
        file.close();
        const auto animation = ZQAVAnimatedImageUtil::frameAnimationFromFilePath(file.fileName());
        ASSERT_TRUE(animation);
        EXPECT_NEAR(animation->duration(), c.duration, 1e-6);
        // Stops here on a wrong count, because the loop below indexes both lists.
        ASSERT_EQ(animation->keyTimes().size(), c.keyTimes.size());
        for (int i = 0; i < c.keyTimes.size(); ++i)
            EXPECT_NEAR(animation->keyTimes()[i], c.keyTimes[i], 1e-6) << i;
        for (const auto& [time, colour] : c.shown) {
            graphics::LayerState state;
            animation->apply(time, state);
            ASSERT_FALSE(state.contents.isNull()) << time;
            EXPECT_EQ(state.contents.pixel(0, 0), colour) << time;
        }
    }
}

TEST(ZQAVAnimatedImageUtil, NoFramesGiveNoAnimation) {
    // Data that cannot be decoded and a path that does not exist both give null, so a caller has
    // one case to handle.
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameAnimationWidthImageData("not a picture"), nullptr);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameAnimationFromFilePath("/no/such/file.gif"), nullptr);
    const auto fromFile =
        ZQAVAnimatedImageUtil::frameAnimationFromFilePath(testsupport::fixture("animated.gif"));
    ASSERT_TRUE(fromFile);
    // One value per frame of the ten-frame fixture.
    EXPECT_EQ(fromFile->values().size(), 10);
}

TEST(ZQAVAnimatedImageUtil, FrameAtTimeFollowsEachFramesDelayAndLoops) {
    // The frames start at 0, 0.1 and 0.3 s and the loop lasts 0.4 s. A time on a boundary belongs
    // to the frame that starts there, so 0.1 gives 1 and 0.4 is back at 0. Later times wrap: 0.61
    // is 0.21 into the second round, and 40.35 is 0.35 after a hundred rounds. A time before zero
    // gives the first frame.
    const QList<double> delays{0.1, 0.2, 0.1};
    const struct {
        double time;
        int index;
    } cases[] = {{-1, 0},   {0, 0},   {0.05, 0}, {0.1, 1},  {0.29, 1}, {0.3, 2},
                 {0.39, 2}, {0.4, 0}, {0.45, 0}, {0.61, 1}, {40.35, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(delays, c.time), c.index) << c.time;
    // With no delays there is no index to give, hence -1; delays that add up to zero leave nothing
    // to wrap by and give the first frame.
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(QList<double>{}, 1.0), -1);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(QList<double>{0, 0}, 1.0), 0);
    // Delays a little over a tenth (a tenth at single precision): each frame still shows from its own start,
    // as a video's frame does, and not one output frame later.
    const QList<double> tenths(20, double(0.1f));
    // Ten of these delays add up to slightly more than 1 s, so a plain comparison would still give
    // frame 9 at exactly 1 s. Frame 10 is expected, which takes some tolerance at the boundary,
    // but not so much that 29/30 s moves on from frame 9.
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(tenths, media::Time::make(30, 30)), 10);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(tenths, media::Time::make(29, 30)), 9);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(tenths, media::Time::make(7, 10)), 7);
    // All twenty delays add up to slightly more than 2 s, yet 2 s must already wrap to the first
    // frame instead of staying on the last.
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(tenths, media::Time::make(2, 1)), 0);
    // The overload taking plain seconds must agree with the one taking a media time.
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameIndexAtTime(tenths, 1.0), 10);

    const ZQAnimatedImageFrameList frames = someFrames(3);
    // The frames now start at 0, 1 and 3 s in a loop of 4 s, so 2.5 s falls in the long middle
    // frame and 3.5 s in the last. The result must be the very object in the list, not a copy.
    frames[1]->setDelayTime(2.0);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameAtTime(frames, 2.5), frames[1]);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameAtTime(frames, 3.5), frames[2]);
    EXPECT_EQ(ZQAVAnimatedImageUtil::frameAtTime({}, 1.0), nullptr);
}

TEST(ZQAVAnimatedImageUtil, ExportedGifReadsBackWithItsFramesAndDelays) {
    QTemporaryDir dir;
    ZQAnimatedImageFrameList frames;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // Whole hundredths of a second, which GIF can store exactly, and all above one hundredth, so
    // reading them back does not turn them into a tenth.
    const double delays[] = {0.05, 0.2, 0.1};
    for (int i = 0; i < 3; ++i) {
        QImage image(16, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(colours[i]);
        frames.append(ZQAnimatedImageFrame::create(delays[i], image));
    }
    const QString path = dir.filePath("out.gif");
    // A null result means success; the failing exports at the end of this test return one that is
    // not null.
    EXPECT_TRUE(ZQAVAnimatedImageUtil::exportGifImage(frames, path).isNull());

    ZQAnimatedImageFrameList read;
    double total = 0;
    ZQAVAnimatedImageUtil::decodeWithImageData(readAll(path), read, &total);
    ASSERT_EQ(read.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(read[i]->delayTime(), delays[i], 1e-6);
        EXPECT_EQ(read[i]->sourceImage().size(), QSize(16, 8));
        // Sampled in the middle of the 16 by 8 picture. The margin of 8 per channel leaves room
        // for the palette that GIF stores its colours in.
        const QColor got = read[i]->sourceImage().pixelColor(8, 4);
        EXPECT_NEAR(got.red(), colours[i].red(), 8);
        EXPECT_NEAR(got.green(), colours[i].green(), 8);
        EXPECT_NEAR(got.blue(), colours[i].blue(), 8);
    }

    // An empty list is an error and must not leave a file behind. A path in a directory that does
    // not exist is an error too: the export does not create it.
    EXPECT_FALSE(ZQAVAnimatedImageUtil::exportGifImage({}, dir.filePath("none.gif")).isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("none.gif")));
    EXPECT_FALSE(ZQAVAnimatedImageUtil::exportGifImage(frames, dir.filePath("missing/dir/x.gif")).isNull());
}

TEST(ImageExtension, CGImageKeepsSizeAndDrawsInTheEngineFormat) {
    QImage source(300, 200, QImage::Format_RGB888);
    source.fill(QColor(10, 20, 30));
    const QImage image = ImageExtension::CGImage(source);
    EXPECT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The far corner is read to show that the conversion reaches the last row and column.
    EXPECT_EQ(image.pixel(299, 199), qRgb(10, 20, 30));
    EXPECT_TRUE(ImageExtension::CGImage(QImage()).isNull());

    const ZQCGImageRefUtil holder(image, QRectF(5, 6, 30, 20));
    // The frame rectangle is kept beside the image and does not scale it: the picture stays 300 by
    // 200 although the frame is 30 by 20.
    EXPECT_EQ(holder.imageRef().size(), QSize(300, 200));
    EXPECT_EQ(holder.imageFrame(), QRectF(5, 6, 30, 20));
}

TEST(StringExtension, AnimatedPicturesAreThoseWithSeveralFrames) {
    QTemporaryDir dir;
    // Returns the full path for use in the table below. The file is closed when the lambda ends,
    // before it is examined. A failed open is an expectation because an assertion cannot be used
    // in a function that returns a value.
    const auto write = [&dir](const QString& name, const QByteArray& data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    // The name does not decide: a GIF with one frame, text behind a GIF signature and an empty
    // file all count as not animated, and neither a missing file nor an empty path may fail in any
    // other way than by giving false.
    const struct {
        QString path;
        bool animated;
    } cases[] = {
        {write("one.gif", gifWithDelays({10})), false},
        {write("two.gif", gifWithDelays({10, 10})), true},
        {testsupport::fixture("animated.gif"), true},
        {testsupport::fixture("animated.apng"), true},
        {testsupport::fixture("picture.png"), false},
        {testsupport::fixture("picture.jpg"), false},
        {write("text.gif", "GIF89a but nothing else"), false},
        {write("empty.gif", QByteArray()), false},
        {dir.filePath("missing.gif"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringExtension::isAnimatedImage(c.path), c.animated) << c.path.toStdString();
}

}  // namespace
