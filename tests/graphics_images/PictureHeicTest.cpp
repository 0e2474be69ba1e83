// A HEIC's size is read from its boxes without decoding its picture, and is the size its decode has: with
// the file's rotation and mirroring (irot, imir) and a crop to an odd size applied; its bounds are kept
// from the boxes too. Each common coding of its HEVC decodes to the picture coded.
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/ImageDecodeHeif.h"

#include "HeicFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <libheif/heif.h>

#include <memory>

using namespace graphics;

namespace {

// Red, green / blue, white quadrants, so every turn and mirror shows.
QImage quadrantsOf(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    const int hw = size.width() / 2, hh = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, hw, hh, Qt::red);
    painter.fillRect(hw, 0, size.width() - hw, hh, Qt::green);
    painter.fillRect(0, hh, hw, size.height() - hh, Qt::blue);
    painter.fillRect(hw, hh, size.width() - hw, size.height() - hh, Qt::white);
    return image;
}

// How the HEVC of a test picture is coded.
enum class Coding { Colour420, Colour444, Grey, TenBits };

// `stored` as libheif takes it to be coded as `coding` says (grey: its red channel).
std::unique_ptr<heif_image, decltype(&heif_image_release)> heifImageOf(const QImage& stored, Coding coding) {
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(nullptr, &heif_image_release);
    const bool grey = coding == Coding::Grey, tenBits = coding == Coding::TenBits;
    heif_image* rawImage = nullptr;
    if (heif_image_create(stored.width(), stored.height(),
                          grey ? heif_colorspace_monochrome : heif_colorspace_RGB,
                          grey      ? heif_chroma_monochrome
                          : tenBits ? heif_chroma_interleaved_RRGGBB_LE
                                    : heif_chroma_interleaved_RGB,
                          &rawImage)
            .code != heif_error_Ok)
        return image;
    image.reset(rawImage);
    const heif_channel channel = grey ? heif_channel_Y : heif_channel_interleaved;
    heif_image_add_plane(image.get(), channel, stored.width(), stored.height(), tenBits ? 10 : 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), channel, &stride);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb pixel = stored.pixel(x, y);
            uint8_t* row = plane + qsizetype(y) * stride;
            if (grey) {
                row[x] = uint8_t(qRed(pixel));
            } else if (tenBits) {
                for (int c = 0; c < 3; ++c)  // 10 bits, little-endian, the 8 scaled up
                    qToLittleEndian<quint16>(quint16((c == 0   ? qRed(pixel)
                                                      : c == 1 ? qGreen(pixel)
                                                               : qBlue(pixel)) *
                                                     4),
                                             row + x * 6 + c * 2);
            } else {
                row[x * 3] = uint8_t(qRed(pixel)), row[x * 3 + 1] = uint8_t(qGreen(pixel)),
                        row[x * 3 + 2] = uint8_t(qBlue(pixel));
            }
        }
    return image;
}

// `stored` encoded as a HEIC, coded as `coding` says, whose boxes tell a viewer to show it turned or
// mirrored as the EXIF orientation `orientation` says (libheif writes irot and imir for it); empty when it
// cannot be encoded.
QByteArray heicOf(const QImage& stored, heif_orientation orientation, Coding coding = Coding::Colour420) {
    const auto image = heifImageOf(stored, coding);
    if (!image) return {};

    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                        &heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    if (coding == Coding::Colour444) heif_encoder_set_parameter_string(encoder.get(), "chroma", "444");
    std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), &heif_encoding_options_free);
    options->image_orientation = orientation;
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr).code !=
        heif_error_Ok)
        return {};

    return heicfiles::writtenBytes(context.get());
}

QString writeHeic(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool looksLike(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 32 && std::abs(a.green() - b.green()) <= 32 &&
           std::abs(a.blue() - b.blue()) <= 32;
}

// The colour at a fraction of the picture's width and height.
QColor colourAt(const QImage& image, double fx, double fy) {
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

}  // namespace

// Stored 160 x 80 (and 161 x 81, which the encoder pads and crops back to the odd size), shown as each
// orientation says: the size read from the boxes is the size decoded, read without a decode, and the
// decode shows what the stored picture shows turned and mirrored as its orientation says.
TEST(PictureHeic, TheSizeComesFromTheBoxesAndIsTheSizeTheDecodeHas) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QSize stored;
        heif_orientation orientation;
        QTransform turn;  // stored to shown, before the mirror
        bool mirror;      // then mirrored left to right
    } cases[] = {
        {"upright", {160, 80}, heif_orientation_normal, {}, false},
        {"odd size", {161, 81}, heif_orientation_normal, {}, false},
        {"turned half round", {160, 80}, heif_orientation_rotate_180, QTransform().rotate(180), false},
        {"turned clockwise", {160, 80}, heif_orientation_rotate_90_cw, QTransform().rotate(90), false},
        {"turned anticlockwise", {160, 80}, heif_orientation_rotate_270_cw, QTransform().rotate(270), false},
        {"turned and mirrored",
         {160, 80},
         heif_orientation_rotate_90_cw_then_flip_horizontally,
         QTransform().rotate(90),
         true},
        {"odd size turned", {161, 81}, heif_orientation_rotate_90_cw, QTransform().rotate(90), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage stored = quadrantsOf(c.stored);
        QImage shown = stored.transformed(c.turn);
        if (c.mirror) shown = shown.mirrored(true, false);
        const QByteArray heic = heicOf(stored, c.orientation);
        ASSERT_FALSE(heic.isEmpty()) << "libheif has no HEVC encoder";
        const QString path = writeHeic(dir, QStringLiteral("%1.heic").arg(QLatin1String(c.name)), heic);

        const quint64 decodesBefore = ImageDecodeHeif::decodesStarted();
        const PictureInfo info = ImageDecode::readInfo(path);
        ASSERT_TRUE(info.ok()) << info.error.toString().toStdString();
        EXPECT_EQ(info.format, PictureFormat::Heic);
        EXPECT_EQ(info.size, shown.size());
        EXPECT_EQ(ImageDecodeHeif::decodesStarted(), decodesBefore) << "the size was read by decoding";

        const DecodedImage decoded = ImageDecode::readFile(path);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toString().toStdString();
        EXPECT_EQ(decoded.image.size(), info.size);
        EXPECT_EQ(decoded.size, info.size);
        for (const double fy : {0.25, 0.75})
            for (const double fx : {0.25, 0.75}) {
                EXPECT_TRUE(looksLike(colourAt(decoded.image, fx, fy), colourAt(shown, fx, fy)))
                    << "at " << fx << ", " << fy << ": "
                    << colourAt(decoded.image, fx, fy).name().toStdString() << " where "
                    << colourAt(shown, fx, fy).name().toStdString() << " is shown";
            }
    }
}

namespace {

// `heic` with the size its picture's ispe box states replaced; empty when it has none.
QByteArray withStatedHeicSize(QByteArray heic, quint32 width, quint32 height) {
    const qsizetype ispe = heic.indexOf("ispe");
    if (ispe < 0 || ispe + 16 > heic.size()) return {};
    qToBigEndian(width, heic.data() + ispe + 8);  // after the box's version and flags
    qToBigEndian(height, heic.data() + ispe + 12);
    return heic;
}

// `heic` with every byte of its media data (the coded picture) set to `value`; its boxes stay whole.
QByteArray withCodedPictureSetTo(QByteArray heic, char value) {
    const qsizetype mdat = heic.indexOf("mdat");
    if (mdat < 0) return {};
    for (qsizetype i = mdat + 4; i < heic.size(); ++i) heic[i] = value;
    return heic;
}

}  // namespace

// Whole boxes over a coded picture that cannot be decoded: the size is still told, and only drawing it
// fails. Boxes stating a size over the bounds are refused with that size, without decoding.
TEST(PictureHeic, TheBoxesAloneTellTheSizeOrRefuseIt) {
    QTemporaryDir dir;
    const QByteArray heic = bytesOf(testsupport::fixture("picture.heic"));  // 320 x 240
    ASSERT_FALSE(heic.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        int infoError, decodeError;  // 0: none
    } cases[] = {
        {"zeroed picture", withCodedPictureSetTo(heic, 0), {320, 240}, 0, ImageDecode::Damaged},
        {"scrambled picture", withCodedPictureSetTo(heic, '\xff'), {320, 240}, 0, ImageDecode::Damaged},
        {"72 megapixels",
         withStatedHeicSize(heic, 9000, 8000),
         {9000, 8000},
         ImageDecode::TooLarge,
         ImageDecode::TooLarge},
        {"a side over 16384",
         withStatedHeicSize(heic, 16385, 240),
         {},
         ImageDecode::TooLarge,
         ImageDecode::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = writeHeic(dir, QStringLiteral("%1.heic").arg(QLatin1String(c.name)), c.bytes);
        const quint64 decodesBefore = ImageDecodeHeif::decodesStarted();
        const PictureInfo info = ImageDecode::readInfo(path);
        EXPECT_EQ(ImageDecodeHeif::decodesStarted(), decodesBefore);
        EXPECT_EQ(info.format, PictureFormat::Heic);
        EXPECT_EQ(info.error.code, c.infoError) << info.error.toString().toStdString();
        if (!c.size.isEmpty()) {
            EXPECT_EQ(info.size, c.size);
        }
        const DecodedImage decoded = ImageDecode::readFile(path);
        EXPECT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error.code, c.decodeError);
    }
}

// Every way a HEVC picture is commonly coded (4:2:0 and 4:4:4 colour, grey, 10 bits a sample) decodes to
// the picture that was coded.
TEST(PictureHeic, EveryCodingDecodesToThePictureCoded) {
    QTemporaryDir dir;
    const QImage stored = quadrantsOf(QSize(160, 80));
    const struct {
        const char* name;
        Coding coding;
    } cases[] = {{"4:2:0", Coding::Colour420},
                 {"4:4:4", Coding::Colour444},
                 {"grey", Coding::Grey},
                 {"10 bits", Coding::TenBits}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray heic = heicOf(stored, heif_orientation_normal, c.coding);
        ASSERT_FALSE(heic.isEmpty()) << "libheif cannot encode it";
        const DecodedImage decoded =
            ImageDecode::readFile(writeHeic(dir, QStringLiteral("coded.heic"), heic));
        ASSERT_TRUE(decoded.ok()) << decoded.error.toString().toStdString();
        ASSERT_EQ(decoded.image.size(), stored.size());
        for (const double fy : {0.25, 0.75})
            for (const double fx : {0.25, 0.75}) {
                QColor expected = colourAt(stored, fx, fy);
                if (c.coding == Coding::Grey)
                    expected = QColor(expected.red(), expected.red(), expected.red());
                EXPECT_TRUE(looksLike(colourAt(decoded.image, fx, fy), expected))
                    << "at " << fx << ", " << fy << ": "
                    << colourAt(decoded.image, fx, fy).name().toStdString() << " where "
                    << expected.name().toStdString() << " was coded";
            }
    }
}
