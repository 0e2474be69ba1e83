// Video whose pixels are not square (SD from DV, DVD and broadcast, HDV): the track, the decoded pictures,
// the upright pictures and the thumbnails all have the shape the picture is shown in, the stored width
// times the pixel aspect ratio. The fixtures show a circle of radius 200 in the middle of a grey picture.
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetFrameSource.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/ImageGenerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace media;
using testsupport::fixture;

namespace {

// How far the white circle reaches across the middle row and down the middle column of `image`, in pixels.
QSize circleExtent(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto white = [&](int x, int y) { return qGreen(rgb.pixel(x, y)) > 192; };
    QSize extent(0, 0);
    for (int x = 0; x < rgb.width(); ++x) extent.rwidth() += white(x, rgb.height() / 2);
    for (int y = 0; y < rgb.height(); ++y) extent.rheight() += white(rgb.width() / 2, y);
    return extent;
}

struct Shape {
    const char* file;
    QSize natural;  // as shown, before the display matrix's turn
    QSize upright;  // after it
    double radius;  // of the circle, per pixel of the upright picture's shorter side; 0 for no circle
};

const Shape kShapes[] = {
    {"clip_pal_169.mp4", QSize(1024, 576), QSize(1024, 576), 200.0 / 576},  // 720x576, pixels 64:45
    {"clip_pal_43.mp4", QSize(768, 576), QSize(768, 576), 200.0 / 576},     // 720x576, pixels 16:15
    {"clip_pal_169_rotated.mp4", QSize(1024, 576), QSize(576, 1024), 200.0 / 576},
    {"clip_av.mp4", QSize(320, 240), QSize(320, 240), 0},  // square pixels: as stored
};

}  // namespace

TEST(NonSquarePixels, TracksAndDecodedPicturesHaveTheShownShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.file);
        const auto asset = Asset::load(fixture(shape.file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const AssetTrack track = asset->tracksWithMediaType(MediaType::Video).value(0);
        EXPECT_EQ(track.naturalSize(), shape.natural);
        EXPECT_EQ(track.preferredTransform().mapRect(QRect(QPoint(0, 0), track.naturalSize())).size(), shape.upright);

        auto checkout = DecoderPool::shared().checkOutVideo(track, Time::zero());
        ASSERT_TRUE(checkout.decoder) << checkout.error.toString().toStdString();
        EXPECT_EQ(checkout.decoder->pictureSize(), shape.natural);
        const VideoDecoder::Result frame = checkout.decoder->frameAt(Time::zero());
        ASSERT_TRUE(frame.error.isNull()) << frame.error.toString().toStdString();
        EXPECT_EQ(frame.frame.image.size(), shape.natural);
        if (shape.radius > 0) {
            // Round as shown: as wide as high, whatever the stored width.
            const double diameter = 2 * shape.radius * std::min(shape.natural.width(), shape.natural.height());
            const QSize extent = circleExtent(frame.frame.image);
            EXPECT_NEAR(extent.width(), diameter, 6);
            EXPECT_NEAR(extent.height(), diameter, 6);
        }
    }
}

TEST(NonSquarePixels, UprightPicturesAndThumbnailsKeepTheShape) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.file);
        const auto asset = Asset::load(fixture(shape.file));
        ASSERT_TRUE(asset->isReadable());

        // The image generator, full size and as a thumbnail.
        ImageGenerator generator(asset);
        const ImageGenerator::Result full = generator.imageAtTime(Time::zero(), QSize());
        ASSERT_TRUE(full.error.isNull()) << full.error.toString().toStdString();
        EXPECT_EQ(full.image.size(), shape.upright);
        const QSize box(160, 160);
        const ImageGenerator::Result thumbnail = generator.imageAtTime(Time::zero(), box);
        ASSERT_TRUE(thumbnail.error.isNull());
        EXPECT_EQ(thumbnail.image.size(), shape.upright.scaled(box, Qt::KeepAspectRatio));

        // A file exported as it is: its render size, and its frame fitted into a 16:9 frame.
        AssetFrameSource source(asset);
        EXPECT_EQ(source.renderSize(), shape.upright);
        const QSize frameSize(640, 360);
        const FrameSource::Picture picture = source.videoFrameAt(Time::zero(), frameSize);
        ASSERT_TRUE(picture.error.isNull());
        ASSERT_EQ(picture.image.size(), frameSize);
        if (shape.radius > 0) {
            // Round in both, the fitted one as large as the frame's height allows.
            const QSize fitted = shape.upright.scaled(frameSize, Qt::KeepAspectRatio);
            const std::pair<QImage, QSize> shown[] = {{full.image, shape.upright}, {picture.image, fitted}};
            for (const auto& [image, pictureSize] : shown) {
                const double diameter = 2 * shape.radius * std::min(pictureSize.width(), pictureSize.height());
                const QSize extent = circleExtent(image);
                EXPECT_NEAR(extent.width(), diameter, 6);
                EXPECT_NEAR(extent.height(), diameter, 6);
            }
        }
    }
}

// A pixel aspect ratio beyond 1:4 or 4:1 is a damaged header, not a picture: such a track, its decoder and
// its pictures keep the stored size (at 1000:1 a 64 px wide picture would be shown 64,000 px wide and
// decoded into buffers to match). Within the bound the ratio is kept. The movie is a 64x48 clip whose
// container gives the pixel aspect ratio (its 'pasp' box), rewritten for each case.
TEST(NonSquarePixels, ARatioBeyondFourToOneIsTakenAsSquare) {
    QTemporaryDir dir;
    const QString made = dir.filePath("made.mp4");
    ASSERT_TRUE(
        mediatest::runFfmpeg({"-f", "lavfi", "-i", "color=c=gray:size=64x48:rate=25:duration=0.2,setsar=4/3",
                              "-c:v", "libx264", "-pix_fmt", "yuv420p", made}));
    QFile madeFile(made);
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = madeFile.readAll();
    // The box's horizontal and vertical spacing follow its name, 32 bits each, big-endian.
    const qsizetype pasp = bytes.indexOf("pasp");
    ASSERT_GT(pasp, 0);
    ASSERT_LE(pasp + 12, bytes.size());

    const struct {
        quint32 h, v;
        QSize shown;
    } cases[] = {
        {1000, 1, QSize(64, 48)}, {1, 1000, QSize(64, 48)}, {5, 1, QSize(64, 48)},
        {1, 5, QSize(64, 48)},    {4, 1, QSize(256, 48)},   {1, 4, QSize(16, 48)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.h).arg(c.v).toStdString());
        QByteArray patched = bytes;
        qToBigEndian(c.h, patched.data() + pasp + 4);
        qToBigEndian(c.v, patched.data() + pasp + 8);
        const QString path = dir.filePath(QStringLiteral("sar_%1_%2.mp4").arg(c.h).arg(c.v));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(patched), patched.size());
        file.close();

        const auto asset = Asset::load(path);
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const AssetTrack track = asset->tracksWithMediaType(MediaType::Video).value(0);
        ASSERT_EQ(track.naturalSize(), c.shown);
        auto checkout = DecoderPool::shared().checkOutVideo(track, Time::zero());
        ASSERT_TRUE(checkout.decoder) << checkout.error.toString().toStdString();
        ASSERT_EQ(checkout.decoder->pictureSize(), c.shown);
        const VideoDecoder::Result frame = checkout.decoder->frameAt(Time::zero());
        ASSERT_TRUE(frame.error.isNull()) << frame.error.toString().toStdString();
        EXPECT_EQ(frame.frame.image.size(), c.shown);
    }
}
