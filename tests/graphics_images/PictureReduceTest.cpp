// A picture's size read from its header, and a large JPEG reduced as it is decoded: never below the size
// asked for, its orientation applied as a whole decode applies it, its bounds kept.
#include "platform/graphics/ImageDecode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

using namespace graphics;

namespace {

// Stored 1600 x 800: red, green / blue, white quadrants, so every turn and mirror shows.
const QSize kStored(1600, 800);

QImage quadrants() {
    QImage image(kStored, QImage::Format_RGB32);
    const int hw = kStored.width() / 2, hh = kStored.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, hw, hh, Qt::red);
    painter.fillRect(hw, 0, hw, hh, Qt::green);
    painter.fillRect(0, hh, hw, hh, Qt::blue);
    painter.fillRect(hw, hh, hw, hh, Qt::white);
    return image;
}

QByteArray jpegOf(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

// The JPEG with an EXIF segment right after its start marker that holds only the orientation tag.
QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif(
        "\xff\xd8\xff\xe1\x00\x22"
        "Exif\x00\x00"
        "MM\x00\x2a\x00\x00\x00\x08"
        "\x00\x01",
        22);
    exif += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01\x00", 9) + char(orientation) +
            QByteArray("\x00\x00\x00\x00\x00\x00", 6);
    return exif + jpeg.mid(2);
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The colour at a fraction of the picture's width and height.
QColor at(const QImage& image, double fx, double fy) {
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
           std::abs(a.blue() - b.blue()) <= 24;
}

}  // namespace

// Asked for at least 390 x 100 as shown: a picture shown as stored is reduced to a quarter (400 x 200); one
// shown turned (orientations 5 to 8) needs half of its stored sides (800 x 400 stored, 400 x 800 shown).
// Either way it shows what the whole decode shows, corner for corner.
TEST(PictureReduce, EveryOrientationIsReducedAsShownAndShowsAsTheWholeDecode) {
    QTemporaryDir dir;
    const QByteArray plain = jpegOf(quadrants());
    const QSize atLeast(390, 100);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const bool turned = orientation >= 5;
        const QString path =
            write(dir, QStringLiteral("turned%1.jpg").arg(orientation), withOrientation(plain, orientation));
        const DecodedImage whole = ImageDecode::readFile(path);
        ASSERT_TRUE(whole.ok()) << whole.error.toString().toStdString();
        const QSize shown = turned ? kStored.transposed() : kStored;
        ASSERT_EQ(whole.image.size(), shown);

        const PictureInfo info = ImageDecode::readInfo(path);
        EXPECT_TRUE(info.ok()) << info.error.toString().toStdString();
        EXPECT_EQ(info.size, shown);
        EXPECT_EQ(info.format, PictureFormat::Jpeg);

        const DecodedImage reduced = ImageDecode::readFileReduced(path, atLeast);
        ASSERT_TRUE(reduced.ok()) << reduced.error.toString().toStdString();
        EXPECT_EQ(reduced.size, shown) << "the file's own size";
        EXPECT_EQ(reduced.image.size(), turned ? QSize(400, 800) : QSize(400, 200));
        EXPECT_EQ(reduced.image.format(), QImage::Format_ARGB32_Premultiplied);
        for (const double fx : {0.25, 0.75})
            for (const double fy : {0.25, 0.75})
                EXPECT_TRUE(near(at(reduced.image, fx, fy), at(whole.image, fx, fy)))
                    << "at " << fx << ", " << fy << ": " << at(reduced.image, fx, fy).name().toStdString()
                    << " where the whole decode shows " << at(whole.image, fx, fy).name().toStdString();
    }
}

// The reduction keeps to whole eighths of the stored sides and never goes below what is asked; a size the
// picture does not exceed, and any picture but a JPEG, is decoded whole.
TEST(PictureReduce, AJpegKeepsTheFewestEighthsThatCoverTheAskedSize) {
    QTemporaryDir dir;
    const QString jpeg = write(dir, QStringLiteral("plain.jpg"), jpegOf(quadrants()));
    const struct {
        QSize atLeast;
        QSize decoded;
    } cases[] = {
        {{100, 50}, {200, 100}},      // an eighth
        {{201, 50}, {400, 200}},      // just over an eighth: two
        {{960, 100}, {1000, 500}},    // five eighths
        {{1000, 600}, {1200, 600}},   // the height decides: six
        {{1600, 800}, {1600, 800}},   // the picture's own size
        {{3200, 1600}, {1600, 800}},  // never above it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.atLeast.width() << " x " << c.atLeast.height());
        const DecodedImage reduced = ImageDecode::readFileReduced(jpeg, c.atLeast);
        ASSERT_TRUE(reduced.ok()) << reduced.error.toString().toStdString();
        EXPECT_EQ(reduced.image.size(), c.decoded);
        EXPECT_EQ(reduced.size, kStored);
    }
    const DecodedImage png = ImageDecode::readFileReduced(testsupport::fixture("picture.png"), QSize(40, 30));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.image.size(), QSize(320, 240));
}

// What the header tells: the size without a decode, and the reasons a file cannot be drawn, the bounds
// included (a picture over them is refused with its size, reduced or not).
TEST(PictureReduce, TheHeaderTellsTheSizeOrWhyThereIsNone) {
    QTemporaryDir dir;
    const QString notPicture = write(dir, QStringLiteral("text.jpg"), QByteArray("plain words, no picture"));
    const struct {
        QString path;
        QSize size;
        int error;  // 0: none
    } cases[] = {
        {testsupport::fixture("picture.jpg"), {320, 240}, 0},
        {testsupport::fixture("picture.png"), {320, 240}, 0},
        {testsupport::fixture("animated.gif"), {0, 0}, 0},  // size checked against the whole decode below
        {testsupport::fixture("picture.heic"), {320, 240}, 0},
        {testsupport::fixture("photo_over_9000x8000.jpg"), {9000, 8000}, ImageDecode::TooLarge},
        {testsupport::fixture("photo_over_20000x400.jpg"), {20000, 400}, ImageDecode::TooLarge},
        {notPicture, {}, ImageDecode::UnknownFormat},
        {dir.filePath(QStringLiteral("missing.jpg")), {}, ImageDecode::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const PictureInfo info = ImageDecode::readInfo(c.path);
        if (c.error == 0) {
            ASSERT_TRUE(info.ok()) << info.error.toString().toStdString();
            const QSize expected = c.size.isEmpty() ? ImageDecode::readFile(c.path).image.size() : c.size;
            EXPECT_EQ(info.size, expected);
            continue;
        }
        EXPECT_FALSE(info.ok());
        EXPECT_EQ(info.error.code, c.error);
        EXPECT_EQ(info.size, c.size);
        if (c.error == ImageDecode::TooLarge) {
            EXPECT_TRUE(info.error.message.contains(
                QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height())))
                << info.error.message.toStdString();
            const DecodedImage reduced = ImageDecode::readFileReduced(c.path, QSize(64, 36));
            EXPECT_EQ(reduced.error.code, ImageDecode::TooLarge);
            EXPECT_EQ(reduced.size, c.size);
        }
    }
}

namespace {

// `jpeg` with the size its first frame header (SOF0 to SOF2) states replaced; empty when it has none.
QByteArray withStatedSize(QByteArray jpeg, quint16 width, quint16 height) {
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = quint8(jpeg[i + 1]);
        if (quint8(jpeg[i]) != 0xff || marker < 0xc0 || marker > 0xc2) continue;
        jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height & 0xff);
        jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width & 0xff);
        return jpeg;
    }
    return {};
}

}  // namespace

// Every picture kind cut short at its start, through its headers and every so often after: the header's
// size and the reduced decode answer a picture within the bounds or an error, never anything else.
TEST(PictureReduce, PicturesCutShortAnswerAPictureOrAnError) {
    QTemporaryDir dir;
    const QString oriented = write(dir, QStringLiteral("oriented.jpg"), withOrientation(jpegOf(quadrants()), 6));
    const PictureDecodeLimits limits;
    for (const QString& source :
         {testsupport::fixture("picture.jpg"), testsupport::fixture("picture.png"),
          testsupport::fixture("animated.gif"), testsupport::fixture("animated.apng"),
          testsupport::fixture("picture.heic"), oriented}) {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.toStdString();
        const QByteArray whole = file.readAll();
        for (qsizetype length = 0; length < whole.size(); length += length < 700 ? 1 : 997) {
            SCOPED_TRACE(source.toStdString() + " cut at " + std::to_string(length));
            const QString cut = write(dir, QStringLiteral("cut"), whole.left(length));
            const PictureInfo info = ImageDecode::readInfo(cut);
            EXPECT_TRUE(info.ok() != !info.error.isNull());
            if (info.ok()) {
                EXPECT_TRUE(limits.allows(info.size.width(), info.size.height()));
            }
            const DecodedImage reduced = ImageDecode::readFileReduced(cut, QSize(64, 36));
            EXPECT_TRUE(reduced.ok() != !reduced.error.isNull());
            if (reduced.ok()) {
                EXPECT_TRUE(limits.allows(reduced.image.width(), reduced.image.height()));
            }
        }
    }
}

// A header that states a size the bounds refuse is refused with that size before any pixel is decoded; one
// stating no size, or one beyond what the JPEG decoder takes, is refused as well.
TEST(PictureReduce, AHeaderStatingAnUnlikelySizeIsRefused) {
    QTemporaryDir dir;
    QFile file(testsupport::fixture("picture.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    const struct {
        quint16 width, height;
        bool tooLarge;  // else: any error
    } cases[] = {{20000, 20000, true}, {20000, 1, true}, {1, 20000, true}, {9000, 8000, true},
                 {65535, 65535, false}, {0, 240, false}, {320, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const QByteArray stated = withStatedSize(jpeg, c.width, c.height);
        ASSERT_FALSE(stated.isEmpty());
        const QString path = write(dir, QStringLiteral("stated.jpg"), stated);
        const PictureInfo info = ImageDecode::readInfo(path);
        EXPECT_FALSE(info.ok());
        const DecodedImage reduced = ImageDecode::readFileReduced(path, QSize(64, 36));
        EXPECT_FALSE(reduced.ok());
        if (c.tooLarge) {
            EXPECT_EQ(info.error.code, ImageDecode::TooLarge);
            EXPECT_EQ(info.size, QSize(c.width, c.height));
            EXPECT_EQ(reduced.error.code, ImageDecode::TooLarge);
        }
    }
}
