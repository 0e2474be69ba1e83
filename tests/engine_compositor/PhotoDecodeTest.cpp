// A large photo on the main track: decoded from its file once for each size it is drawn at, at that size,
// whoever draws it (the preview's and an export's compositor, each with its own clip of the file, on their
// own threads; a thumbnail), a HEIC too; and its frames, moving or cropped, look as those drawn from the
// whole decode scaled as before. A picture saved over its file in place is measured and decoded anew.
#include "CompositorTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/graphics/ImageDecodeHeif.h"

#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <thread>

using namespace compositortest;

namespace {

// Large next to what it is drawn at (a twentieth of its width at 320 x 180), small enough to stay quick.
const QSize kPhotoSize(1600, 1200);
const QSize kDrawn(240, 180);  // fitted into 320 x 180 by height, scale 0.15

// A landscape as a camera takes it: a sky, foliage of soft round shapes in many greens, a few sharp
// objects, a caption and grain on every pixel.
QImage landscape() {
    QImage image(kPhotoSize, QImage::Format_RGB32);
    QRandomGenerator random(7);
    const double w = kPhotoSize.width(), h = kPhotoSize.height();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(40, 90, 170));
        sky.setColorAt(0.55, QColor(230, 190, 150));
        sky.setColorAt(1, QColor(60, 110, 40));
        painter.fillRect(image.rect(), sky);
        for (int i = 0; i < 400; ++i) {
            const double r = w * (0.01 + 0.06 * random.generateDouble());
            const QPointF centre(w * random.generateDouble(), h * (0.3 + 0.7 * random.generateDouble()));
            const QColor leaf =
                QColor::fromHsv(random.bounded(60, 150), 120 + random.bounded(100), 60 + random.bounded(150));
            QColor edge = leaf;
            edge.setAlpha(0);
            QRadialGradient shade(centre, r);
            shade.setColorAt(0, leaf);
            shade.setColorAt(0.7, leaf.darker(130));
            shade.setColorAt(1, edge);
            painter.setBrush(shade);
            painter.drawEllipse(centre, r, r * 0.8);
        }
        for (int i = 0; i < 40; ++i) {
            painter.setBrush(QColor::fromHsv(random.bounded(360), 80, 80 + random.bounded(150)));
            painter.drawRect(
                QRectF(w * random.generateDouble(), h * random.generateDouble(), w * 0.05, h * 0.08));
        }
        QFont font;
        font.setPixelSize(int(h / 12));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(w * 0.1, h * 0.2), QStringLiteral("Veltrane"));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(7)) - 3;
            const auto channel = [grain](int value) { return std::clamp(value + grain, 0, 255); };
            row[x] = qRgb(channel(qRed(row[x])), channel(qGreen(row[x])), channel(qBlue(row[x])));
        }
    }
    return image;
}

QString writeLandscape(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("landscape.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(landscape()));
    return path;
}

QList<ZQAVDrawnPictureStore::Decode> decodesOf(const QString& path) {
    QList<ZQAVDrawnPictureStore::Decode> found;
    for (const auto& decode : ZQAVCommonUtil::drawnPictures().decodes())
        if (decode.path == path) found.append(decode);
    return found;
}

// Peak signal-to-noise ratio of two pictures of one size over their colour channels, in dB.
double psnr(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int dr = qRed(p[column]) - qRed(q[column]), dg = qGreen(p[column]) - qGreen(q[column]),
                      db = qBlue(p[column]) - qBlue(q[column]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    const double mean = squares / (3.0 * x.width() * x.height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// What scaling may change in a frame: a PSNR of at least this many dB.
constexpr double kSameLookDb = 40;

// What two sound scalings of one grainy picture to a small size differ by: Qt's area-averaged scale of the
// whole photo against the store's own scale of it gives 34.7 dB at 240 x 180 and 40.3 dB at 400 x 300; the
// picture one drawn pixel off gives 26 dB. A size drawn from a copy of the photo reduced by area averaging
// looks as the first: the copy has averaged grain that the scale of the whole samples pixel by pixel.
constexpr double kScaledAlikeDb = 34;

// A store whose bound the whole photo (kPhotoSize, 7.3 MiB) is over, drawing at most 400 pixels a side: it
// keeps copies of 800 x 600 (1.8 MiB).
constexpr qint64 kSmallBound = 4 * 1024 * 1024;
constexpr int kSmallLargestSide = 400;

// Gives the file a modification time of its own, whole seconds after a fixed moment: whether two versions
// of a file share a time is then the case's choice, not the clock's.
void setModifiedAt(const QString& path, int seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC).addSecs(seconds),
                                 QFileDevice::FileModificationTime));
}

// Both compositors draw their first frame (1 s, 320 x 180) at once, each on its own thread; whether both
// drew one.
bool drawFirstFramesAtOnce(ZQAVVideoCompositor& preview, ZQAVVideoCompositor& exported) {
    QImage previewFrame, exportFrame;
    std::thread previewThread([&] { previewFrame = compose(preview, 1.0, {}, QSize(320, 180)); });
    std::thread exportThread([&] { exportFrame = compose(exported, 1.0, {}, QSize(320, 180)); });
    previewThread.join();
    exportThread.join();
    return !previewFrame.isNull() && !exportFrame.isNull();
}

class PhotoDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        ZQAVCommonUtil::drawnPictures().clear();
        path = writeLandscape(dir);
    }
    void TearDown() override { ZQAVCommonUtil::drawnPictures().clear(); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(PhotoDecode, EachDrawnSizeIsDecodedOnceAtThatSizeForPreviewExportAndThumbnail) {
    Timeline preview, exported;
    const auto previewClip = preview.addPhotoFile(path, 4.0);
    const auto exportedClip = exported.addPhotoFile(path, 4.0);
    auto previewCompositor = makeCompositor(preview);
    auto exportCompositor = makeCompositor(exported);

    ASSERT_TRUE(drawFirstFramesAtOnce(*previewCompositor, *exportCompositor));

    auto decodes = decodesOf(path);
    ASSERT_EQ(decodes.size(), 1) << "one decode shared by the two clips";
    EXPECT_EQ(decodes[0].drawnSize, kDrawn);
    EXPECT_LT(decodes[0].decodedSize.width(), kPhotoSize.width()) << "reduced as it was decoded";
    EXPECT_LT(decodes[0].decodedSize.height(), kPhotoSize.height());
    EXPECT_EQ(previewClip->imageRef().size(), kDrawn);
    EXPECT_EQ(previewClip->imageRef().cacheKey(), exportedClip->imageRef().cacheKey()) << "one picture";
    EXPECT_EQ(previewClip->defaultSize(), QSizeF(kPhotoSize)) << "the file's size, from its header";

    // A thumbnail at that size is the same picture.
    const QImage thumbnail = ZQAVCommonUtil::getImageRefWith(path, QSizeF(320, 180), QSizeF());
    EXPECT_EQ(thumbnail.cacheKey(), previewClip->imageRef().cacheKey());
    EXPECT_EQ(decodesOf(path).size(), 1);

    // Another size is decoded once more, at that size; going back to the first decodes nothing.
    ASSERT_FALSE(compose(*previewCompositor, 1.5, {}, QSize(640, 360)).isNull());
    ASSERT_FALSE(compose(*exportCompositor, 1.5, {}, QSize(640, 360)).isNull());
    ASSERT_FALSE(compose(*previewCompositor, 2.0, {}, QSize(320, 180)).isNull());
    decodes = decodesOf(path);
    ASSERT_EQ(decodes.size(), 2);
    EXPECT_EQ(decodes[1].drawnSize, QSize(480, 360));
    EXPECT_EQ(previewClip->imageRef().size(), kDrawn);
}

// A HEIC cannot be reduced as it is decoded: it is decoded whole once, whoever draws it, and its size comes
// from its boxes, which costs no decode. Another size drawn soon after is scaled from that whole decode, the
// same pixels a decode of its own would give; once the store has forgotten it, a new size is decoded again.
TEST_F(PhotoDecode, AHeicIsDecodedWholeOnceForTheSizesDrawnFromIt) {
    const QString heic = dir.filePath(QStringLiteral("photo.heic"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture(QStringLiteral("picture.heic")), heic));  // 320 x 240
    const QSize drawn(240, 180);  // fitted into 320 x 180 by height, scale 0.75
    const quint64 before = graphics::ImageDecodeHeif::decodesStarted();
    Timeline preview, exported;
    const auto previewClip = preview.addPhotoFile(heic, 4.0);
    const auto exportedClip = exported.addPhotoFile(heic, 4.0);
    auto previewCompositor = makeCompositor(preview);
    auto exportCompositor = makeCompositor(exported);

    ASSERT_TRUE(drawFirstFramesAtOnce(*previewCompositor, *exportCompositor));
    const QImage thumbnail = ZQAVCommonUtil::getImageRefWith(heic, QSizeF(320, 180), QSizeF());
    EXPECT_EQ(graphics::ImageDecodeHeif::decodesStarted() - before, 1u);
    EXPECT_EQ(previewClip->defaultSize(), QSizeF(320, 240));
    EXPECT_EQ(previewClip->imageRef().size(), drawn);
    EXPECT_EQ(previewClip->imageRef().cacheKey(), exportedClip->imageRef().cacheKey()) << "one picture";
    EXPECT_EQ(thumbnail.cacheKey(), previewClip->imageRef().cacheKey());

    // The export's larger size, then the first again: no decode.
    ASSERT_FALSE(compose(*previewCompositor, 1.5, {}, QSize(640, 360)).isNull());
    ASSERT_FALSE(compose(*exportCompositor, 1.5, {}, QSize(640, 360)).isNull());
    ASSERT_FALSE(compose(*previewCompositor, 2.0, {}, QSize(320, 180)).isNull());
    EXPECT_EQ(graphics::ImageDecodeHeif::decodesStarted() - before, 1u);
    ASSERT_EQ(decodesOf(heic).size(), 1);
    const QSize larger(480, 360);
    const auto fromWhole = ZQAVCommonUtil::drawnPictures().picture(heic, larger);
    ASSERT_TRUE(fromWhole.picture);

    ZQAVCommonUtil::drawnPictures().clear();
    const auto ownDecode = ZQAVCommonUtil::drawnPictures().picture(heic, larger);
    ASSERT_TRUE(ownDecode.picture);
    EXPECT_EQ(graphics::ImageDecodeHeif::decodesStarted() - before, 2u) << "forgotten, so decoded again";
    EXPECT_EQ(*fromWhole.picture, *ownDecode.picture) << "scaled from the kept decode as from its own";
}

// A picture the decoder cannot reduce as it reads it (a PNG, as a HEIC) whose whole decode is over the
// store's bound, as a 24 or 48 MP photo is over the program's: the preview's size and then the export's are
// drawn from one decode, the export's from the copy kept reduced, looking as if drawn from a decode of its
// own. A size larger than that copy serves is decoded anew, whole.
TEST_F(PhotoDecode, AWholeDecodeOverTheBoundServesTheSizesDrawnAfterIt) {
    const QString png = dir.filePath(QStringLiteral("landscape.png"));
    ASSERT_TRUE(landscape().save(png, "PNG"));
    const graphics::DecodedImage whole = graphics::ImageDecode::readFile(png);
    ASSERT_TRUE(whole.ok());
    ZQAVDrawnPictureStore store(kSmallBound, kSmallLargestSide);
    const QSize preview(240, 180), exported(400, 300), beyond(600, 450);

    ASSERT_TRUE(store.picture(png, preview).picture);
    const auto drawn = store.picture(png, exported);
    ASSERT_TRUE(drawn.picture);
    EXPECT_EQ(store.decodes().size(), 1) << "the export's size drawn from the preview's decode";
    EXPECT_GE(psnr(*drawn.picture, ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(whole.image, exported)),
              kScaledAlikeDb);

    const auto larger = store.picture(png, beyond);
    ASSERT_TRUE(larger.picture);
    EXPECT_EQ(store.decodes().size(), 2) << "larger than the kept copy serves: decoded anew";
    EXPECT_EQ(*larger.picture, ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(whole.image, beyond))
        << "drawn from the whole decode";
}

// The copy kept for other sizes belongs to the file as it stood: a picture saved over it is decoded anew
// and its sizes drawn from the new one, while the pictures handed out before stay as they were.
TEST_F(PhotoDecode, TheKeptCopyFollowsTheFileAndLeavesHeldPicturesAsTheyWere) {
    const QString png = dir.filePath(QStringLiteral("landscape.png"));
    const QImage first = landscape(), second = landscape().mirrored(true, true);
    ASSERT_TRUE(first.save(png, "PNG"));
    setModifiedAt(png, 0);
    ZQAVDrawnPictureStore store(kSmallBound, kSmallLargestSide);
    const QSize preview(240, 180), exported(400, 300);
    const auto scaled = [](const QImage& picture, const QSize& size) {  // as the decoder hands it over
        return ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(
            picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), QSizeF(size));
    };

    const auto heldPreview = store.picture(png, preview).picture;
    const auto heldExport = store.picture(png, exported).picture;
    ASSERT_TRUE(heldPreview && heldExport);
    const QImage previewPixels = heldPreview->copy(), exportPixels = heldExport->copy();
    EXPECT_EQ(store.decodes().size(), 1);

    ASSERT_TRUE(second.save(png, "PNG"));
    setModifiedAt(png, 10);
    const auto exportAfter = store.picture(png, exported).picture;
    ASSERT_TRUE(exportAfter);
    EXPECT_EQ(store.decodes().size(), 2) << "the file saved over is decoded anew";
    EXPECT_EQ(*exportAfter, scaled(second, exported)) << "the new picture, drawn from its whole decode";
    const auto previewAfter = store.picture(png, preview).picture;
    ASSERT_TRUE(previewAfter);
    EXPECT_EQ(store.decodes().size(), 2) << "the preview's size from the new decode";
    EXPECT_GE(psnr(*previewAfter, scaled(second, preview)), kScaledAlikeDb) << "the new picture";

    EXPECT_EQ(*heldPreview, previewPixels) << "a picture handed out changed";
    EXPECT_EQ(*heldExport, exportPixels) << "a picture handed out changed";
    EXPECT_GE(psnr(*heldExport, scaled(first, exported)), kScaledAlikeDb);
}

// A JPEG is reduced as it is read, so each size has a decode of its own: nothing whole is kept for it.
TEST_F(PhotoDecode, AJpegKeepsNoWholeDecodeForOtherSizes) {
    auto& store = ZQAVCommonUtil::drawnPictures();
    const QSize small(64, 48), large(400, 300);  // the large one is decoded whole, at 1600 x 1200
    ASSERT_TRUE(store.picture(path, large).picture);
    ASSERT_TRUE(store.picture(path, small).picture);
    const auto decodes = decodesOf(path);
    ASSERT_EQ(decodes.size(), 2);
    EXPECT_EQ(decodes[0].decodedSize, kPhotoSize);
    EXPECT_LT(decodes[1].decodedSize.width(), kPhotoSize.width()) << "the small size reduced as it is read";
}

// A photo cropped in another program and saved over its file: a clip made of it afterwards takes the new
// picture's size and shows it in its own shape, not squashed into the shape the file had when first drawn.
TEST_F(PhotoDecode, APictureSavedOverItsFileIsMeasuredAnew) {
    setModifiedAt(path, 0);
    Timeline first;
    first.addPhotoFile(path, 4.0);
    auto firstCompositor = makeCompositor(first);
    ASSERT_FALSE(compose(*firstCompositor, 1.0, {}, QSize(320, 180)).isNull());

    const QImage portrait = landscape().copy(350, 0, 900, 1200);
    ASSERT_TRUE(QImageWriter(path, "jpeg").write(portrait));
    setModifiedAt(path, 10);

    Timeline second;
    const auto clip = second.addPhotoFile(path, 4.0);
    EXPECT_EQ(clip->getPhotoDefaultSize(), QSizeF(900, 1200));
    auto compositor = makeCompositor(second);
    ASSERT_FALSE(compose(*compositor, 1.0, {}, QSize(320, 180)).isNull());
    // Fitted into 320 x 180 by height (scale 0.15): 135 x 180, the width trimmed to a multiple of 4.
    const QSize drawn(132, 180);
    EXPECT_EQ(clip->imageRef().size(), drawn);
    EXPECT_GE(
        psnr(clip->imageRef(), ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(portrait, QSizeF(drawn))), 30)
        << "the portrait, as its file holds it";
    EXPECT_EQ(clip->defaultSize(), QSizeF(900, 1200));
}

// The store's own promise: a file changed on disk, by its length or by its time alone, is decoded anew at
// a size it was drawn at before.
TEST_F(PhotoDecode, TheStoreDecodesAFileChangedOnDiskAnew) {
    const struct {
        const char* name;
        QSize secondSize;  // uncompressed (BMP): the same size is the same length
        int secondTime;
    } cases[] = {
        {"same length, later time", {400, 300}, 10},
        {"other length, same time", {400, 304}, 0},
    };
    const QSize drawn(200, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZQAVDrawnPictureStore store(16 * 1024 * 1024, 1920);
        const QString bmp = dir.filePath(QStringLiteral("changing.bmp"));
        ASSERT_TRUE(solid(QSize(400, 300), Qt::red).save(bmp, "BMP"));
        setModifiedAt(bmp, 0);
        const auto red = store.picture(bmp, drawn);
        ASSERT_TRUE(red.picture) << red.error.toString().toStdString();
        EXPECT_TRUE(sameColour(red.picture->pixelColor(100, 75), Qt::red));

        ASSERT_TRUE(solid(c.secondSize, Qt::blue).save(bmp, "BMP"));
        setModifiedAt(bmp, c.secondTime);
        const auto blue = store.picture(bmp, drawn);
        ASSERT_TRUE(blue.picture) << blue.error.toString().toStdString();
        EXPECT_TRUE(sameColour(blue.picture->pixelColor(100, 75), Qt::blue)) << "the old picture again";
        EXPECT_EQ(store.decodes().size(), 2);
    }
}

// The reference clip shows the whole decode scaled as the clip was always scaled; the clip under test
// draws its own (reduced) decode. Plain, moving (codes 10 and 5 partway), cropped to the centre half and
// both: every frame within what scaling changes.
TEST_F(PhotoDecode, FramesLookAsThoseDrawnFromTheWholeDecode) {
    Timeline drawn, reference;
    const auto clip = drawn.addPhotoFile(path, 4.0);
    const auto before = reference.addPhotoFile(path, 4.0);
    const graphics::DecodedImage whole = graphics::ImageDecode::readFile(path);
    ASSERT_TRUE(whole.ok());
    before->setDefaultSize(QSizeF(kPhotoSize));
    before->setImageRef(ZQAVCommonUtil::scaleCGImageFromCGImageScale(whole.image, 0.15));
    ASSERT_EQ(before->imageRef().size(), kDrawn);
    auto compositor = makeCompositor(drawn);
    auto referenceCompositor = makeCompositor(reference);

    const QRectF centreHalf(400, 300, 800, 600);  // in the picture's own pixels, y up
    const struct {
        const char* name;
        int64_t motion;
        QRectF crop;
        double time;
    } cases[] = {
        {"plain", 0, {}, 1.0},
        {"growing", 10, {}, 1.0},
        {"sliding", 5, {}, 1.5},
        {"cropped", 0, centreHalf, 1.0},
        {"cropped and sliding", 7, centreHalf, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& item : {clip, before}) {
            item->setAnimationType(c.motion);
            item->setCropFrame(c.crop);
        }
        const QImage frame = compose(*compositor, c.time, {}, QSize(320, 180));
        const QImage expected = compose(*referenceCompositor, c.time, {}, QSize(320, 180));
        ASSERT_FALSE(frame.isNull());
        ASSERT_FALSE(expected.isNull());
        EXPECT_GE(psnr(frame, expected), kSameLookDb);
        EXPECT_EQ(clip->imageRef().size(), kDrawn);
    }
    const auto decodes = decodesOf(path);
    ASSERT_EQ(decodes.size(), 1);
    EXPECT_EQ(decodes[0].drawnSize, kDrawn);
}

}  // namespace
