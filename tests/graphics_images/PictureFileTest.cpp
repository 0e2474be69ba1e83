// Picture files: stills of every type, GIF and APNG frames with their delays, covers, damaged and
// oversized input, JPEG and GIF writing.
#include "platform/graphics/AnimatedImageDecode.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/PictureFileWriter.h"

#include "AnimatedPictureBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

using namespace graphics;

namespace {

// The fixtures' frame number sits in the grey level of the top-left 32 x 32 block: 255 * 3 * n / 219.
double frameGrey(int frame) {
    // The 255.0 keeps the sum in floating point; whole numbers would cut frame 1's 3.49 down to 3.
    // Frame 0 gives 0, and frame 9, the last of the ten, gives 6885 / 219, about 31.4.
    return 255.0 * 3 * frame / 219;
}
// Reads one pixel well inside the block, away from edges that lossy or palette coding may blur. A
// grey has equal channels, so green alone stands for the level.
int blockGrey(const QImage& image) {
    return qGreen(image.pixel(8, 8));
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that cares
// must check for emptiness itself.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is flushed and closed when `file` goes out of scope, so the returned path can be read
// at once. The open is checked with EXPECT because ASSERT needs a function that returns void; a
// failure is recorded and the path still comes back.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Mean difference of a colour channel on the 0 to 255 scale, from every fourth pixel across and
// down. Both pictures must have the same size, since `b` is read at the coordinates of `a`. The
// divisor matches the number of samples when both sides are multiples of 4: 320 x 240 gives 80 *
// 60 = 4800 pixels, or 14400 channel values.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * (a.width() / 4) * (a.height() / 4));
}

}  // namespace

TEST(PictureDecode, StillsOfEveryTypeDecodeToTheSamePicture) {
    // The PNG is lossless, so its decoded pixels serve as the reference for the other files. Its
    // own size and format are checked first, so that a wrong reference does not show up as a fault
    // of the others.
    const DecodedImage png = ImageDecode::readFile(testsupport::fixture("picture.png"));
    ASSERT_TRUE(png.ok()) << png.error.toString().toStdString();
    EXPECT_EQ(png.format, PictureFormat::Png);
    EXPECT_EQ(png.image.size(), QSize(320, 240));
    EXPECT_EQ(png.image.format(), QImage::Format_ARGB32_Premultiplied);
    struct Case {
        const char* file;
        PictureFormat format;
    };
    for (const Case& c :
         {Case{"picture.jpg", PictureFormat::Jpeg}, Case{"picture.heic", PictureFormat::Heic},
          // branded only "mif1": libheif answers "maybe" to the sniff, and the decoding tells
          Case{"picture_mif1.heic", PictureFormat::Heic}}) {
        const DecodedImage decoded = ImageDecode::readFile(testsupport::fixture(c.file));
        ASSERT_TRUE(decoded.ok()) << c.file << ": " << decoded.error.toString().toStdString();
        EXPECT_TRUE(decoded.error.isNull());
        EXPECT_EQ(decoded.format, c.format);
        // Must stop the test on a mismatch: meanDifference reads the PNG at this picture's
        // coordinates and would run outside it.
        ASSERT_EQ(decoded.image.size(), QSize(320, 240)) << c.file;
        EXPECT_EQ(decoded.image.format(), QImage::Format_ARGB32_Premultiplied);
        // Lossy coding and colour conversion shift the pixels a little, so a mean of under 12
        // steps in 255 counts as the same picture.
        EXPECT_LT(meanDifference(decoded.image, png.image), 12.0) << c.file << " differs from the PNG";
    }
}

TEST(PictureDecode, GifAndApngGiveEveryFrameWithItsDelay) {
    for (const char* file : {"animated.gif", "animated.apng"}) {
        const AnimatedImage animation = AnimatedImageDecode::readFile(testsupport::fixture(file));
        SCOPED_TRACE(file);
        EXPECT_TRUE(animation.error.isNull()) << animation.error.toString().toStdString();
        EXPECT_TRUE(animation.animated);
        // Stops here on a wrong count, because first() and last() below need a list that is not
        // empty.
        ASSERT_EQ(animation.frames.size(), 10);
        for (int i = 0; i < animation.frames.size(); ++i) {
            const AnimatedImageFrame& frame = animation.frames[i];
            ASSERT_TRUE(frame.delay.has_value());
            EXPECT_NEAR(*frame.delay, 0.1, 1e-9);
            EXPECT_EQ(frame.image.size(), QSize(120, 90));
            // Neighbours must differ, which catches a decoder that hands out the same frame again.
            if (i > 0) {
                EXPECT_NE(frame.image, animation.frames[i - 1].image) << "frame " << i;
            }
            if (animation.format == PictureFormat::Png) {
                // Ties each frame to its own number and not just to a rising order: frame 9
                // expects about 31.4, so levels 28 to 35 pass.
                EXPECT_NEAR(blockGrey(frame.image), frameGrey(i), 4.0) << "frame " << i;
            } else if (i > 0) {
                // The GIF's 256 colours hold the grey block only coarsely: it may only grow.
                EXPECT_GE(blockGrey(frame.image), blockGrey(animation.frames[i - 1].image)) << "frame " << i;
            }
        }
        // The full rise is about 31 levels; asking for more than 20 leaves room for the GIF's
        // palette while still ruling out a block that stays still.
        EXPECT_GT(blockGrey(animation.frames.last().image), blockGrey(animation.frames.first().image) + 20);
        EXPECT_NEAR(animation.totalDelay(), 1.0, 1e-9);
    }
    // The loop picks its strict or loose grey check by the reported format, so the format is
    // pinned here; an APNG reported as a GIF would otherwise get the loose check.
    EXPECT_EQ(AnimatedImageDecode::readFile(testsupport::fixture("animated.gif")).format, PictureFormat::Gif);
    EXPECT_EQ(AnimatedImageDecode::readFile(testsupport::fixture("animated.apng")).format,
              PictureFormat::Png);
}

TEST(PictureDecode, DelaysAreReadAsWrittenAndShortOnesShownByOneRule) {
    // A GIF's 0 is not FFmpeg's one hundredth: both are short, and shown for a tenth.
    const AnimatedImage gif = AnimatedImageDecode::decode(testsupport::gifWithDelays({0, 1, 2, 5, 30}));
    ASSERT_TRUE(gif.error.isNull()) << gif.error.toString().toStdString();
    // An APNG's delay is a fraction; a zero denominator means hundredths.
    const QByteArray apngBytes = testsupport::apngWithDelays(fileBytes(testsupport::fixture("animated.apng")),
                                                             {{0, 100}, {1, 100}, {1, 1000}, {0, 0}, {3, 0}, {11, 1000}});
    const AnimatedImage apng = AnimatedImageDecode::decode(apngBytes);
    ASSERT_TRUE(apng.error.isNull()) << apng.error.toString().toStdString();
    // Holds the animation by reference, so `gif` and `apng` must outlive the table. `written` is
    // the delay as the file states it, `shown` what shownDelay() makes of it. The values bracket
    // the limit from both sides: 0.01 is shown for 0.1, while 0.011 is shown as it is.
    struct Case {
        const AnimatedImage& animation;
        QList<double> written, shown;
    } cases[] = {
        {gif, {0, 0.01, 0.02, 0.05, 0.3}, {0.1, 0.1, 0.02, 0.05, 0.3}},
        {apng, {0, 0.01, 0.001, 0, 0.03, 0.011, 0.1}, {0.1, 0.1, 0.1, 0.1, 0.03, 0.011, 0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pictureFormatName(c.animation.format).toStdString());
        // At least as many, not exactly as many: the lists cover only the leading frames, and the
        // APNG may have more.
        ASSERT_GE(c.animation.frames.size(), c.written.size());
        for (int i = 0; i < c.written.size(); ++i) {
            ASSERT_TRUE(c.animation.frames[i].delay.has_value()) << i;
            EXPECT_NEAR(*c.animation.frames[i].delay, c.written[i], 1e-9) << i;
            EXPECT_NEAR(c.animation.frames[i].shownDelay(), c.shown[i], 1e-9) << i;
        }
    }
}

TEST(PictureDecode, StillsAreOneFrameWithoutADelayAndCoversAreFirstFrames) {
    for (const char* file : {"picture.png", "picture.jpg", "picture.heic"}) {
        const AnimatedImage still = AnimatedImageDecode::readFile(testsupport::fixture(file));
        EXPECT_TRUE(still.error.isNull()) << file;
        EXPECT_FALSE(still.animated) << file;
        ASSERT_EQ(still.frames.size(), 1) << file;
        // A still has no delay at all, which is not the same as a delay of 0 that an animation may
        // state.
        EXPECT_FALSE(still.frames[0].delay.has_value()) << file;
        EXPECT_EQ(still.frames[0].image.size(), QSize(320, 240)) << file;
    }
    for (const char* file : {"animated.gif", "animated.apng"}) {
        const DecodedImage cover = ImageDecode::readFile(testsupport::fixture(file));
        ASSERT_TRUE(cover.ok()) << file;
        EXPECT_EQ(cover.image.size(), QSize(120, 90));
        // frameGrey(0) is 0, so the block must be nearly black; a late frame such as the last, at
        // about 31, would fail.
        EXPECT_NEAR(blockGrey(cover.image), frameGrey(0), 4.0) << file;
    }
}

TEST(PictureDecode, DamagedForeignAndMissingFilesAnswerAnError) {
    QTemporaryDir dir;
    const QByteArray png = fileBytes(testsupport::fixture("picture.png"));
    const QByteArray gif = fileBytes(testsupport::fixture("animated.gif"));
    const QByteArray apng = fileBytes(testsupport::fixture("animated.apng"));
    const QByteArray heic = fileBytes(testsupport::fixture("picture.heic"));
    // An empty fixture would make the cut files below empty too, and they would then fail for a
    // reason the test does not mean.
    ASSERT_FALSE(png.isEmpty() || gif.isEmpty() || apng.isEmpty() || heic.isEmpty());
    // The cuts fall at different depths: 8 bytes are the PNG signature alone, 13 are the GIF's
    // signature and screen descriptor without a frame, and the halves end within the data. In
    // garbage.heic the literal is split after \x10, as the "f" of "ftyp" would otherwise be read
    // as another hex digit, and its length of 16 is given because a plain C string would end at
    // the first zero byte.
    const QString cases[] = {
        dir.filePath("missing.png"),
        dir.path(),  // a folder
        testsupport::fixture("empty.mp4"),
        testsupport::fixture("text.mp4"),
        testsupport::fixture("clip_av.mp4"),
        writeFile(dir, "half.png", png.left(png.size() / 2)),
        writeFile(dir, "signature.png", png.left(8)),
        writeFile(dir, "header.gif", gif.left(13)),
        writeFile(dir, "half.heic", heic.left(heic.size() / 2)),
        writeFile(dir, "signature.heic", heic.left(40)),
        writeFile(dir, "garbage.heic", QByteArray("\0\0\0\x10" "ftypmif1\0\0\0\0", 16) + QByteArray(500, '\x7F')),
        writeFile(dir, "garbage.png", QByteArray("\x89PNG\r\n\x1A\n") + QByteArray(500, '\x7F')),
        writeFile(dir, "garbage.gif", QByteArray("GIF89a") + QByteArray(500, '\xFF')),
    };
    for (const QString& path : cases) {
        const DecodedImage still = ImageDecode::readFile(path);
        EXPECT_FALSE(still.ok()) << path.toStdString();
        EXPECT_FALSE(still.error.isNull()) << path.toStdString();
        // The animation reader gets the same files and must return no frame, not even a partly
        // decoded one from half.png.
        const AnimatedImage animation = AnimatedImageDecode::readFile(path);
        EXPECT_FALSE(animation.error.isNull()) << path.toStdString();
        EXPECT_TRUE(animation.frames.isEmpty()) << path.toStdString();
    }
    // A cut animation keeps the frames before the cut and says that the rest is damaged.
    for (const QByteArray& whole : {gif, apng}) {
        // Multiplies before dividing, so whole-number division does not turn 2 / 3 into 0. With
        // ten frames in each fixture, the cut must leave between 1 and 9 of them.
        const AnimatedImage cut = AnimatedImageDecode::decode(whole.left(whole.size() * 2 / 3));
        EXPECT_FALSE(cut.error.isNull());
        EXPECT_GE(cut.frames.size(), 1);
        EXPECT_LT(cut.frames.size(), 10);
    }
}

TEST(PictureDecode, OversizedPicturesAndTooManyFramesAreRefused) {
    // Headers that claim 60000 x 60000 pixels, which nothing here may allocate.
    QByteArray png = fileBytes(testsupport::fixture("picture.png"));
    // The width follows the 8-byte signature and the 4-byte length and 4-byte type of the IHDR
    // chunk, so it starts at byte 16 and the height at byte 20, both big-endian.
    qToBigEndian<quint32>(60000, png.data() + 16);
    qToBigEndian<quint32>(60000, png.data() + 20);
    QByteArray gif = fileBytes(testsupport::fixture("animated.gif"));
    // The GIF's screen size follows its 6-byte signature as two little-endian 16-bit numbers;
    // 60000 still fits, as they hold up to 65535.
    qToLittleEndian<quint16>(60000, gif.data() + 6);
    qToLittleEndian<quint16>(60000, gif.data() + 8);
    for (const QByteArray& data : {png, gif}) {
        const DecodedImage still = ImageDecode::decode(data);
        EXPECT_FALSE(still.ok());
        EXPECT_FALSE(still.error.isNull());
        const AnimatedImage animation = AnimatedImageDecode::decode(data);
        EXPECT_FALSE(animation.error.isNull());
        EXPECT_TRUE(animation.frames.isEmpty());
    }
    PictureDecodeLimits small;
    // One side over the limit is enough: the animations are 120 x 90, so only their width exceeds
    // 100.
    small.maxSide = 100;
    for (const char* file : {"picture.jpg", "picture.heic", "animated.gif", "animated.apng"}) {
        EXPECT_EQ(ImageDecode::readFile(testsupport::fixture(file), small).error.code, ImageDecode::TooLarge)
            << file;
    }
    EXPECT_EQ(AnimatedImageDecode::readFile(testsupport::fixture("animated.apng"), small).error.code,
              AnimatedImageDecode::TooLarge);
    PictureDecodeLimits fewFrames;
    fewFrames.maxFrames = 3;
    const AnimatedImage limited =
        AnimatedImageDecode::readFile(testsupport::fixture("animated.gif"), fewFrames);
    EXPECT_EQ(limited.error.code, AnimatedImageDecode::TooManyFrames);
    // Stopping at the limit may leave earlier frames in the result, but never more than the limit
    // allows.
    EXPECT_LE(limited.frames.size(), 3);
    PictureDecodeLimits smallFile;
    // A file with too many bytes answers with the same code as a picture with too many pixels.
    smallFile.maxFileBytes = 100;
    EXPECT_EQ(ImageDecode::readFile(testsupport::fixture("picture.png"), smallFile).error.code,
              ImageDecode::TooLarge);
}

// Qt's readers refuse, by default, any picture that takes over 128 MB decoded; the program's own bounds
// (16384 pixels a side, 64 MP) decide instead, and a picture over them is refused with its size.
TEST(PictureDecode, PicturesWithinTheProgramsBoundsDecodeWhateverTheirSizeInMemory) {
    // Both exceed 128 MB in memory by different routes: 48 million pixels at 4 bytes take 192 MB,
    // while the 20 million of the 16-bit PNG take about 160 MB only at 8 bytes each.
    const struct {
        const char* file;
        QSize size;
    } within[] = {{"photo_48mp.jpg", {8000, 6000}}, {"photo_20mp_16bit.png", {5472, 3648}}};
    for (const auto& c : within) {
        SCOPED_TRACE(c.file);
        const DecodedImage decoded = ImageDecode::readFile(testsupport::fixture(c.file));
        ASSERT_TRUE(decoded.ok()) << decoded.error.toString().toStdString();
        EXPECT_EQ(decoded.image.size(), c.size);
        EXPECT_EQ(decoded.size, c.size);
        // The bottom right pixel is the last in reading order, so its colour shows that the
        // picture was decoded to the end.
        const QColor corner = decoded.image.pixelColor(c.size.width() - 1, c.size.height() - 1);
        EXPECT_NEAR(corner.red(), 0x30, 3);
        EXPECT_NEAR(corner.green(), 0x70, 3);
        EXPECT_NEAR(corner.blue(), 0xB0, 3);
    }
    // Each breaks one bound and keeps the other: 20000 x 400 is only 8 MP but too wide, and 9000 x
    // 8000 has allowed sides but comes to 72 MP.
    const struct {
        const char* file;
        QSize size;
    } over[] = {{"photo_over_20000x400.jpg", {20000, 400}}, {"photo_over_9000x8000.jpg", {9000, 8000}}};
    for (const auto& c : over) {
        SCOPED_TRACE(c.file);
        const DecodedImage decoded = ImageDecode::readFile(testsupport::fixture(c.file));
        EXPECT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error.code, ImageDecode::TooLarge);
        // The size is reported even though the picture is refused, so a caller can say what was
        // too large.
        EXPECT_EQ(decoded.size, c.size);
        EXPECT_TRUE(decoded.error.message.contains(
            QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height())))
            << decoded.error.message.toStdString();
    }
}

TEST(PictureWrite, JpegIsWrittenAtItsQualityAndReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QImage picture = ImageDecode::readFile(testsupport::fixture("picture.png")).image;
    const QString best = dir.filePath("best.jpg"), worst = dir.filePath("worst.jpg");
    ASSERT_TRUE(PictureFileWriter::writeJpeg(picture, best, 0.95).isNull());
    ASSERT_TRUE(PictureFileWriter::writeJpeg(picture, worst, 0.1).isNull());
    // The same picture at a higher quality must take more bytes, which shows that the quality
    // reaches the encoder.
    EXPECT_GT(QFileInfo(best).size(), QFileInfo(worst).size());
    const DecodedImage back = ImageDecode::readFile(best);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.format, PictureFormat::Jpeg);
    EXPECT_LT(meanDifference(back.image, picture), 6.0);
    // Overwriting replaces the old file; the folder holds no leftovers.
    ASSERT_TRUE(PictureFileWriter::writeJpeg(picture.scaled(32, 24), best, 0.8).isNull());
    EXPECT_EQ(ImageDecode::readFile(best).image.size(), QSize(32, 24));
    // Only best.jpg and worst.jpg may be there; a temporary file left by the overwrite would make
    // three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // Failures leave nothing behind.
    EXPECT_FALSE(PictureFileWriter::writeJpeg(picture, dir.filePath("no/such/folder.jpg"), 0.8).isNull());
    EXPECT_FALSE(PictureFileWriter::writeJpeg(QImage(), dir.filePath("null.jpg"), 0.8).isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("null.jpg")));
}

TEST(PictureWrite, GifFramesAndDelaysSurviveARoundTrip) {
    QTemporaryDir dir;
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    // Whole hundredths of a second, the unit a GIF stores, so they can come back exactly. All
    // three differ, so a delay moved to another frame is noticed.
    const QList<double> delays = {0.05, 0.3, 0.15};
    QList<GifFrame> frames;
    for (int i = 0; i < 3; ++i) {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(colours[i]);
        frames.append({image, delays[i]});
    }
    const QString path = dir.filePath("out.gif");
    const core::Error error = PictureFileWriter::writeGif(frames, path);
    ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
    const AnimatedImage back = AnimatedImageDecode::readFile(path);
    ASSERT_TRUE(back.error.isNull()) << back.error.toString().toStdString();
    ASSERT_EQ(back.frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A missing delay becomes -1, which fails the comparison without reading an empty
        // optional.
        EXPECT_NEAR(back.frames[i].delay.value_or(-1), delays[i], 1e-9) << i;
        EXPECT_EQ(back.frames[i].image.size(), QSize(40, 30));
        const QRgb p = back.frames[i].image.pixel(20, 15);
        // The tolerance of 8 allows for rounding in the GIF's palette, while the pure red, green
        // and blue frames stay far enough apart to expose a wrong order.
        EXPECT_NEAR(qRed(p), colours[i].red(), 8) << i;
        EXPECT_NEAR(qGreen(p), colours[i].green(), 8) << i;
        EXPECT_NEAR(qBlue(p), colours[i].blue(), 8) << i;
    }
    // An empty list of frames is an error, and it must not leave an empty file behind.
    EXPECT_FALSE(PictureFileWriter::writeGif({}, dir.filePath("none.gif")).isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("none.gif")));
}
