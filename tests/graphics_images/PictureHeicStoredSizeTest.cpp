// A HEIC whose stream codes another size than its header states is refused, saying so with both sizes,
// before anything is decoded; a header of no size is damaged. A stream padded to whole coding blocks and
// cropped back by its conformance window is the size it states, and so is each tile of a grid.
#include "platform/graphics/HeifItemBoxes.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/ImageDecodeHeif.h"

#include "HeicFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

using namespace graphics;

namespace {

QByteArray heicFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writtenFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Red, green / blue, white quadrants.
QImage fourQuadrants(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    const int hw = size.width() / 2, hh = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, hw, hh, Qt::red);
    painter.fillRect(hw, 0, size.width() - hw, hh, Qt::green);
    painter.fillRect(0, hh, hw, size.height() - hh, Qt::blue);
    painter.fillRect(hw, hh, size.width() - hw, size.height() - hh, Qt::white);
    return image;
}

}  // namespace

// The fixture's stream codes 320 x 240; its header is made to state other sizes. Each is refused as damaged
// by the size read from the boxes (nothing decoded) and by the decode alike, saying the stored size does not
// match the header and naming both.
TEST(PictureHeicStoredSize, AStreamOfAnotherSizeThanItsHeaderIsRefusedWithBothSizes) {
    QTemporaryDir dir;
    const QByteArray heic = heicFileBytes(testsupport::fixture("picture.heic"));  // 320 x 240
    ASSERT_FALSE(heic.isEmpty());
    const struct {
        const char* name;
        QSize stated;
    } cases[] = {
        {"stream larger than its header", {80, 60}},
        {"stream larger and of another shape", {100, 100}},
        {"stream smaller than its header", {1280, 960}},
        {"header wide and flat over the stream", {16384, 4096}},
        {"header one pixel wider", {321, 240}},
        {"header one pixel narrower", {319, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes =
            heicfiles::withStatedSize(heic, quint32(c.stated.width()), quint32(c.stated.height()));
        ASSERT_FALSE(bytes.isEmpty());
        const QString path = writtenFile(dir, QStringLiteral("%1.heic").arg(QLatin1String(c.name)), bytes);
        const QString stated = QStringLiteral("%1 x %2").arg(c.stated.width()).arg(c.stated.height());

        const quint64 decodesBefore = ImageDecodeHeif::decodesStarted();
        const PictureInfo info = ImageDecode::readInfo(path);
        const DecodedImage decoded = ImageDecode::readFile(path);
        EXPECT_EQ(ImageDecodeHeif::decodesStarted(), decodesBefore) << "it was decoded before it was refused";
        for (const core::Error& error : {info.error, decoded.error}) {
            EXPECT_EQ(error.code, ImageDecode::Damaged) << error.toString().toStdString();
            EXPECT_TRUE(error.message.contains(QStringLiteral("does not match")))
                << error.message.toStdString();
            EXPECT_TRUE(error.message.contains(QStringLiteral("320 x 240"))) << error.message.toStdString();
            EXPECT_TRUE(error.message.contains(stated)) << error.message.toStdString();
        }
        EXPECT_FALSE(decoded.ok());
    }
}

TEST(PictureHeicStoredSize, AHeaderOfNoSizeIsDamaged) {
    QTemporaryDir dir;
    const QByteArray heic = heicFileBytes(testsupport::fixture("picture.heic"));
    ASSERT_FALSE(heic.isEmpty());
    for (const QSize stated : {QSize(0, 0), QSize(0, 240), QSize(320, 0)}) {
        SCOPED_TRACE(stated.width());
        const QString path =
            writtenFile(dir, QStringLiteral("no size.heic"),
                        heicfiles::withStatedSize(heic, quint32(stated.width()), quint32(stated.height())));
        const PictureInfo info = ImageDecode::readInfo(path);
        const DecodedImage decoded = ImageDecode::readFile(path);
        for (const core::Error& error : {info.error, decoded.error}) {
            EXPECT_EQ(error.code, ImageDecode::Damaged) << error.toString().toStdString();
            EXPECT_FALSE(error.message.contains(QStringLiteral("too large"))) << error.message.toStdString();
        }
        EXPECT_FALSE(decoded.ok());
    }
}

// Sizes the encoder pads to whole coding blocks and crops back by the stream's conformance window (and a
// crop box): the header states the size shown, and the picture decodes whole.
TEST(PictureHeicStoredSize, AStreamPaddedToWholeBlocksIsTheSizeItStates) {
    for (const QSize size : {QSize(161, 81), QSize(100, 75), QSize(64, 64), QSize(333, 17)}) {
        SCOPED_TRACE(size.width());
        const QByteArray heic = heicfiles::encodedHeic(fourQuadrants(size));
        ASSERT_FALSE(heic.isEmpty());
        const DecodedImage decoded = ImageDecode::decode(heic);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toString().toStdString();
        EXPECT_EQ(decoded.image.size(), size);
    }
}

// A grid of 2 x 3 tiles of 64 x 64 shown as 180 x 120: decoded whole when each tile states its own size;
// refused, naming the tile's sizes, when the tiles state a smaller or larger one than they store.
TEST(PictureHeicStoredSize, EachTileOfAGridIsHeldToItsOwnStatedSize) {
    const QByteArray tile = heicfiles::encodedHeic(fourQuadrants(QSize(64, 64)));
    ASSERT_FALSE(tile.isEmpty());
    const QByteArray honest = heicfiles::gridHeic(tile, QSize(64, 64), 2, 3, QSize(180, 120));
    ASSERT_FALSE(honest.isEmpty());
    const DecodedImage whole = ImageDecode::decode(honest);
    ASSERT_TRUE(whole.ok()) << whole.error.toString().toStdString();
    EXPECT_EQ(whole.image.size(), QSize(180, 120));
    // Each tile's quadrants, where the grid puts them: the red of the last tile's top left.
    const QColor lastTile = whole.image.pixelColor(128 + 16, 64 + 16);
    EXPECT_GT(lastTile.red(), 200);
    EXPECT_LT(lastTile.green(), 60);

    for (const QSize stated : {QSize(16, 16), QSize(512, 512), QSize(64, 32)}) {
        SCOPED_TRACE(stated.width());
        const QByteArray lying = heicfiles::gridHeic(tile, QSize(64, 64), 2, 3, QSize(180, 120), stated);
        const quint64 decodesBefore = ImageDecodeHeif::decodesStarted();
        const DecodedImage decoded = ImageDecode::decode(lying);
        EXPECT_EQ(ImageDecodeHeif::decodesStarted(), decodesBefore);
        EXPECT_EQ(decoded.error.code, ImageDecode::Damaged) << decoded.error.toString().toStdString();
        EXPECT_TRUE(decoded.error.message.contains(QStringLiteral("tile")))
            << decoded.error.message.toStdString();
        EXPECT_TRUE(decoded.error.message.contains(QStringLiteral("64 x 64")))
            << decoded.error.message.toStdString();
        EXPECT_TRUE(decoded.error.message.contains(
            QStringLiteral("%1 x %2").arg(stated.width()).arg(stated.height())))
            << decoded.error.message.toStdString();
    }
}

// Tiles true to their own headers but out of all proportion to their grid: 2 x 2 tiles of 512 x 512 under
// a grid shown as 64 x 64 would be decoded whole only to be cut away. Refused before decoding, naming the
// sizes; the same tiles under a grid they cover decode.
TEST(PictureHeicStoredSize, TilesFarLargerThanTheirGridAreRefused) {
    const QByteArray tile = heicfiles::encodedHeic(fourQuadrants(QSize(512, 512)));
    ASSERT_FALSE(tile.isEmpty());
    const QByteArray covering = heicfiles::gridHeic(tile, QSize(512, 512), 2, 2, QSize(1000, 1000));
    const DecodedImage whole = ImageDecode::decode(covering);
    ASSERT_TRUE(whole.ok()) << whole.error.toString().toStdString();
    EXPECT_EQ(whole.image.size(), QSize(1000, 1000));

    const QByteArray dwarfed = heicfiles::gridHeic(tile, QSize(512, 512), 2, 2, QSize(64, 64));
    ASSERT_FALSE(dwarfed.isEmpty());
    const quint64 decodesBefore = ImageDecodeHeif::decodesStarted();
    const DecodedImage decoded = ImageDecode::decode(dwarfed);
    EXPECT_EQ(ImageDecodeHeif::decodesStarted(), decodesBefore);
    EXPECT_EQ(decoded.error.code, ImageDecode::Damaged) << decoded.error.toString().toStdString();
    EXPECT_TRUE(decoded.error.message.contains(QStringLiteral("512 x 512")))
        << decoded.error.message.toStdString();
    EXPECT_TRUE(decoded.error.message.contains(QStringLiteral("64 x 64")))
        << decoded.error.message.toStdString();
}

// A tile whose header's parameter sets code it at its stated size, but whose own data brings parameter sets
// of a picture four times as wide and high: refused as it is decoded, before a picture of that size is made.
TEST(PictureHeicStoredSize, ParameterSetsInTheStreamCannotChangeTheSizeItsHeaderGives) {
    const QByteArray tile = heicfiles::encodedHeic(fourQuadrants(QSize(64, 64)));
    const QByteArray larger = heicfiles::encodedHeic(fourQuadrants(QSize(256, 256)));
    const QByteArray largerParameters = heicfiles::sequenceParameterSetOf(larger);
    ASSERT_FALSE(largerParameters.isEmpty());
    const QByteArray grid =
        heicfiles::gridHeic(tile, QSize(64, 64), 1, 2, QSize(128, 64), std::nullopt, largerParameters);
    ASSERT_FALSE(grid.isEmpty());
    const DecodedImage decoded = ImageDecode::decode(grid);
    EXPECT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error.code, ImageDecode::Damaged) << decoded.error.toString().toStdString();
    EXPECT_TRUE(decoded.error.message.contains(QStringLiteral("two sizes")))
        << decoded.error.message.toStdString();
}

// The boxes' reader on files cut short or scrambled anywhere: it answers or declines, never reads past
// the end (the sanitizer build watches), and whatever it answers is refused or decoded without a crash.
TEST(PictureHeicStoredSize, BoxesCutShortOrScrambledAreReadSafely) {
    const QByteArray tile = heicfiles::encodedHeic(fourQuadrants(QSize(64, 64)));
    const QByteArray grid = heicfiles::gridHeic(tile, QSize(64, 64), 2, 2, QSize(128, 128));
    ASSERT_FALSE(grid.isEmpty());
    const std::optional<HeifItemBoxes> boxes = HeifItemBoxes::read(grid);
    ASSERT_TRUE(boxes.has_value());
    ASSERT_NE(boxes->item(1), nullptr);
    EXPECT_EQ(boxes->item(1)->type, QByteArray("grid"));
    EXPECT_EQ(boxes->referencedBy(1, "dimg").size(), 4u);
    const HeifItem* first = boxes->item(2);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->coded.has_value());
    EXPECT_EQ(first->coded->shownWidth, 64u);
    EXPECT_EQ(*first->statedWidth, 64u);

    const qsizetype metaEnd = grid.indexOf("mdat");
    for (qsizetype cut = 0; cut < metaEnd; ++cut) {
        (void)HeifItemBoxes::read(grid.left(cut));
        QByteArray scrambled = grid;
        scrambled[cut] = char(scrambled[cut] ^ 0xa5);
        (void)HeifItemBoxes::read(scrambled);
        if (cut % 16 == 0) {
            const DecodedImage decoded = ImageDecode::decode(scrambled);
            EXPECT_TRUE(decoded.ok() || !decoded.error.message.isEmpty());
        }
    }
}
