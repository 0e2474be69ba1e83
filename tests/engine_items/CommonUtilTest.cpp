// Picture geometry (photo motion, crops, rotation, scaling), the hex colour parser, MD5 names, covers and
// the bounded picture caches.
#include "ItemTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVPictureCache.h"
#include "platform/graphics/BitmapTransforms.h"

#include <QFile>

#include <numbers>

using namespace itemtest;

namespace {

using CommonUtil = ItemTest;

// QImage's constructor leaves the pixels uninitialised, so the fill is needed before anything
// reads them. RGB32 carries no transparency, which keeps alpha out of the colour checks.
QImage picture(int w, int h, QColor color = Qt::white) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The rectangles come from floating-point scaling and centring, so each component gets a tolerance
// of 1e-6. The checks don't abort, so one failing case reports all of its wrong components.
void expectRect(const QRectF& got, const QRectF& want) {
    EXPECT_NEAR(got.x(), want.x(), 1e-6);
    EXPECT_NEAR(got.y(), want.y(), 1e-6);
    EXPECT_NEAR(got.width(), want.width(), 1e-6);
    EXPECT_NEAR(got.height(), want.height(), 1e-6);
}

TEST_F(CommonUtil, PhotoMotionPlacesThePictureForEachCode) {
    const QSizeF render(640, 360);
    // Twice as wide as high, so the fit to 640 x 360 is limited by the width: the scale is 0.64,
    // the height 320, and (360 - 320) / 2 = 20 is left above.
    const QImage wide = picture(1000, 500);
    const QImage same = picture(640, 360);
    // The enlarged picture is 1.2 times the fitted one, so it overhangs by 128 across and 72 down.
    // Codes 1 and 2 slide x between 0 and -128 in opposite directions, codes 3 and 4 do the same
    // with y between -72 and 0. A motion takes 2 seconds and then holds its end, as code 1 at t =
    // 5 shows. Codes 5 and 8 sit centred at -64, -36 at t = 1.
    struct Case {
        const QImage* image;
        int code;
        double t;
        QRectF expected;
    };
    // 640 x 360 picture: fitted 640 x 360; enlarged 768 x 432.
    const Case cases[] = {
        {&wide, 0, 0.7, {0, 20, 640, 320}},   {&same, 1, 0, {0, -36, 768, 432}},
        {&same, 1, 2, {-128, -36, 768, 432}}, {&same, 1, 5, {-128, -36, 768, 432}},
        {&same, 2, 0, {-128, -36, 768, 432}}, {&same, 2, 2, {0, -36, 768, 432}},
        {&same, 3, 0, {-64, -72, 768, 432}},  {&same, 3, 2, {-64, 0, 768, 432}},
        {&same, 4, 0, {-64, 0, 768, 432}},    {&same, 4, 2, {-64, -72, 768, 432}},
        {&same, 5, 1, {-64, -36, 768, 432}},  {&same, 8, 1, {-64, -36, 768, 432}},
        {&same, 9, 1, {-32, -18, 704, 396}},  // k = 1.1
        {&same, 10, 0, {0, 0, 640, 360}},     {&same, 10, 2, {-64, -36, 768, 432}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " t " << c.t);
        QRectF frame;
        const QImage out = ZQAVCommonUtil::imageWithCGImage(*c.image, c.code, render, c.t, &frame);
        expectRect(frame, c.expected);
        // QImage copies share their pixels and cacheKey until one is changed, so equal keys prove
        // that no pixels were redrawn. Motion is expressed by the frame alone.
        EXPECT_EQ(out.cacheKey(), c.image->cacheKey()) << "codes 0 to 10 hand back the input picture";
    }
}

TEST_F(CommonUtil, RotatingMotionsTurnTheirPicture) {
    const QImage same = picture(640, 360);
    QRectF rest, zero;
    // At t = 2 the turn is over, so the frame must equal the one code 0 gives for the same
    // picture.
    const QImage atRest = ZQAVCommonUtil::imageWithCGImage(same, 11, QSizeF(640, 360), 2, &rest);
    EXPECT_EQ(atRest.size(), same.size());
    EXPECT_NE(atRest.cacheKey(), same.cacheKey()) << "a new picture for codes 11 and 12";
    ZQAVCommonUtil::imageWithCGImage(same, 0, QSizeF(640, 360), 2, &zero);
    expectRect(rest, zero);

    QRectF turning;
    const QImage turned = ZQAVCommonUtil::imageWithCGImage(same, 12, QSizeF(640, 360), 0, &turning);
    // At t = 0 code 12 stands an eighth of a turn away. The bounding box of 640 x 360 turned by 45
    // degrees is (640 + 360) * 0.7071, about 707 on each side.
    const QSize box = graphics::BitmapTransforms::rotatedBounds(same.size(), -std::numbers::pi / 4);
    EXPECT_EQ(turned.size(), box);
    // The box stays centred on the render area and isn't shrunk to fit it, so both offsets come
    // out negative, here about -33 and -173.
    expectRect(turning,
               QRectF((640 - box.width()) / 2.0, (360 - box.height()) / 2.0, box.width(), box.height()));
}

// One crop: the clip's settings, the frame they apply to and the rectangle expected from it. The
// crop frame has its y from the bottom, the expected one from the top.
struct CropCase {
    const char* name;
    QSize frame;
    QRectF cropFrame;
    QSizeF defaultSize;
    QSizeF scaleSize;
    bool keepAspect;
    int64_t ratio;
    QRect expected;  // in the frame, y from the top
};

TEST_F(CommonUtil, CropsFollowTheClipsCropRectangle) {
    // The crop is divided by the panel scale, multiplied by frame size over default size, then
    // flipped. For the 1280 x 720 frame with default 640 x 360 the factor is 2: 100, 60, 200, 100
    // becomes 200, 120, 400, 200, and y is 720 - 120 - 200 = 400. Zero sizes count as a factor of
    // 1. A kept 16:9 ratio replaces the height, 400 * 9 / 16 = 225. Above the top, y would be 360
    // - 300 - 200 = -140; it becomes 0 and the height stays 200.
    const CropCase cases[] = {
        {"zero crop trims to 4", {1922, 1081}, QRectF(), {1922, 1081}, {1, 1}, false, 0, {0, 0, 1920, 1080}},
        {"whole picture", {642, 362}, QRectF(0, 0, 642, 362), {642, 362}, {1, 1}, false, 0, {0, 0, 640, 360}},
        {"y counts from the bottom",
         {640, 360},
         QRectF(100, 60, 200, 100),
         {640, 360},
         {1, 1},
         false,
         0,
         {100, 200, 200, 100}},
        {"panel scale",
         {640, 360},
         QRectF(50, 30, 100, 50),
         {640, 360},
         {0.5, 0.5},
         false,
         0,
         {100, 200, 200, 100}},
        {"frame larger than the default size",
         {1280, 720},
         QRectF(100, 60, 200, 100),
         {640, 360},
         {1, 1},
         false,
         0,
         {200, 400, 400, 200}},
        {"16:9 keeps 9/16 of the width",
         {1280, 720},
         QRectF(0, 0, 400, 100),
         {1280, 720},
         {1, 1},
         true,
         0,
         {0, 495, 400, 225}},
        {"1:1", {640, 640}, QRectF(0, 0, 300, 100), {640, 640}, {1, 1}, true, 4, {0, 340, 300, 300}},
        {"custom ratio keeps the crop's height",
         {1280, 720},
         QRectF(0, 0, 400, 100),
         {1280, 720},
         {1, 1},
         true,
         5,
         {0, 620, 400, 100}},
        {"zero default and scale sizes",
         {640, 360},
         QRectF(100, 60, 200, 100),
         {0, 0},
         {0, 0},
         false,
         0,
         {100, 200, 200, 100}},
        {"past the right edge is clamped",
         {640, 360},
         QRectF(500, 0, 400, 100),
         {640, 360},
         {1, 1},
         false,
         0,
         {500, 260, 140, 100}},
        {"above the top starts at the top",
         {640, 360},
         QRectF(0, 300, 100, 200),
         {640, 360},
         {1, 1},
         false,
         0,
         {0, 0, 100, 200}},
        {"entirely outside gives the whole frame",
         {640, 360},
         QRectF(900, 0, 100, 100),
         {640, 360},
         {1, 1},
         false,
         0,
         {0, 0, 640, 360}},
    };
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A frame whose pixels tell where they came from: red = x / 4, green = y / 4.
        QImage frame(c.frame, QImage::Format_RGB32);
        // Each 4 x 4 block has one colour and red repeats every 1024 pixels, so the corner check
        // below finds a misplaced crop to within a block, while the size check is exact.
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y, qRgb((x / 4) % 256, (y / 4) % 256, 0));
        auto clip = ZQAVVideoItem::create(url, sec(0));
        clip->setCropFrame(c.cropFrame);
        clip->setDefaultSize(c.defaultSize);
        clip->setScaleSize(c.scaleSize);
        clip->setKeepAspectRatio(c.keepAspect);
        // The aspect ratio reaches the crop through the fixture's recorder and not through the
        // clip. It is set for each case so that the value of the case before doesn't linger.
        recorder->ratio = c.ratio;
        const QImage cropped = ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(frame, *clip);
        // The pixel read below needs a real picture, so a null result ends the test here.
        ASSERT_FALSE(cropped.isNull());
        EXPECT_EQ(cropped.size(), c.expected.size());
        // The corner tells whether y was flipped. For the crop 100, 60, 200, 100 it comes from
        // (100, 200), green 50; without the flip it would come from y = 60, green 15.
        EXPECT_EQ(cropped.pixel(0, 0), frame.pixel(c.expected.topLeft()));
    }
}

TEST_F(CommonUtil, RotationTurnsCounterClockwiseAndMirrors) {
    // Left half red, right half blue.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const QImage mirrored = ZQAVCommonUtil::rotateCGImage(image, 0, true, false);
    EXPECT_EQ(mirrored.size(), QSize(40, 20));
    // Column 5 of the mirrored picture comes from column 34 of the input, in the blue half. With
    // angle 0 only the mirroring acts.
    EXPECT_EQ(qBlue(mirrored.pixel(5, 10)), 255);
    const QImage quarter = ZQAVCommonUtil::rotateCGImage(image, std::numbers::pi / 2, false, false);
    EXPECT_EQ(quarter.size(), QSize(20, 40));
    // A quarter turn counter-clockwise brings the left (red) half to the bottom.
    EXPECT_GT(qRed(quarter.pixel(10, 35)), 200);
    // The turned picture is 40 high, so y = 5 lies well inside the upper half and y = 35 inside
    // the lower. The bound of 200 instead of 255 leaves room for smoothing.
    EXPECT_GT(qBlue(quarter.pixel(10, 5)), 200);
    EXPECT_TRUE(ZQAVCommonUtil::rotateCGImage(QImage(), 1, false, false).isNull());
}

TEST_F(CommonUtil, ScalingTrimsToMultiplesOfFourOverBlack) {
    QImage clear(100, 50, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    // Half of 100 x 50 is 50 x 25, and each side is then cut down to a multiple of 4, giving 48 x
    // 24.
    const QImage half = ZQAVCommonUtil::scaleCGImageFromCGImageScale(clear, 0.5);
    EXPECT_EQ(half.size(), QSize(48, 24));
    EXPECT_EQ(half.pixel(10, 10) & 0xffffff, 0u) << "transparent parts come out black";
    EXPECT_EQ(qAlpha(half.pixel(10, 10)), 255);
    EXPECT_TRUE(ZQAVCommonUtil::scaleCGImageFromCGImageScale(clear, 0).isNull());
    // 100 x 50 times 0.02 is 2 x 1, which trims to nothing, so the result is a null picture, as
    // for scale 0.
    EXPECT_TRUE(ZQAVCommonUtil::scaleCGImageFromCGImageScale(clear, 0.02).isNull());
    // The variant with an explicit size only drops the fractions: 33.7 x 21.2 gives 33 x 21, with
    // no trimming to multiples of 4.
    EXPECT_EQ(ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(clear, QSizeF(33.7, 21.2)).size(),
              QSize(33, 21));
}

TEST_F(CommonUtil, ColourAdjustmentsGoThroughTheFilterLibrary) {
    const QImage red = picture(8, 8, Qt::red);
    // Saturation 0 with brightness 0 and contrast 1 leaves only the luma, 0.2126 * 255 or about
    // 54, in the channels.
    const QImage grey = ZQAVCommonUtil::imageWithWithImageRefSaturationBrightnessContrast(red, 0, 0, 1);
    ASSERT_EQ(grey.size(), red.size());
    EXPECT_NEAR(qRed(grey.pixel(4, 4)), 0.2126 * 255, 2);  // Rec. 709 luma of pure red
    EXPECT_NEAR(qGreen(grey.pixel(4, 4)), 0.2126 * 255, 2);
    // The panel's brightness 1.0 adds 0.3.
    const QImage lifted =
        ZQAVCommonUtil::imageWithWithImageRefSaturationBrightnessContrast(picture(8, 8, Qt::black), 1, 1, 1);
    // From black, only the brightness offset can show: 0.3 * 255 is 76.5.
    EXPECT_NEAR(qRed(lifted.pixel(4, 4)), 0.3 * 255, 2);
    // A hue of 0 must return the pixel exactly, so no tolerance is given here.
    EXPECT_EQ(ZQAVCommonUtil::imageWithWithImageRefHue(red, 0).pixel(4, 4), red.pixel(4, 4));

    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    const QImage grey128 = picture(16, 16, QColor(128, 128, 128));
    const QImage untouched = ZQAVCommonUtil::imageWithWithImageRefPaletteWithItem(grey128, *clip);
    EXPECT_NEAR(qRed(untouched.pixel(8, 8)), 128, 3) << "a clip at its initial values changes nothing";
    clip->setSaturation(0);
    const QImage fromRed =
        ZQAVCommonUtil::imageWithWithImageRefPaletteWithItem(picture(16, 16, Qt::red), *clip);
    // Pure red starts with red 255 and green 0, so the two can only meet if the clip's saturation
    // of 0 was applied.
    EXPECT_NEAR(qRed(fromRed.pixel(8, 8)), qGreen(fromRed.pixel(8, 8)), 2);
    EXPECT_TRUE(ZQAVCommonUtil::imageWithWithImageRefHue(QImage(), 1).isNull());
}

TEST_F(CommonUtil, HexColoursAndMd5Names) {
    const QColor orange = ZQAVCommonUtil::clorFromHexString("FF8000");
    // Two hex digits go to each channel in the order red, green, blue: FF is 255, 80 is 128. The
    // text has no alpha, and the colour comes out opaque.
    EXPECT_EQ(orange.red(), 255);
    EXPECT_EQ(orange.green(), 128);
    EXPECT_EQ(orange.blue(), 0);
    EXPECT_EQ(orange.alpha(), 255);
    EXPECT_EQ(ZQAVCommonUtil::clorFromHexString("0x00FF00"), QColor(0, 255, 0));
    // Text that can't be read gives opaque black, not an invalid QColor, so callers can't detect a
    // bad string from the result.
    EXPECT_EQ(ZQAVCommonUtil::clorFromHexString("nonsense"), QColor(0, 0, 0));
    EXPECT_EQ(ZQAVCommonUtil::clorFromHexString(QString()), QColor(0, 0, 0));

    EXPECT_EQ(ZQAVCommonUtil::md5(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    // The string and the byte overload must agree for the same characters, so a name made from
    // either is the same.
    EXPECT_EQ(ZQAVCommonUtil::md5(QStringLiteral("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ZQAVCommonUtil::md5("abc", 3), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(CommonUtil, CoversAreFoundByTheMd5OfTheExactPath) {
    EXPECT_TRUE(ZQAVCommonUtil::imageTempPath().endsWith("Morvella/cover"));
    const QString media = path("Clip.mp4");
    // The cover's name depends on the media path alone, so moving or renaming a media file loses
    // its cover.
    EXPECT_EQ(ZQAVCommonUtil::coverPathForFile(media),
              ZQAVCommonUtil::imageTempPath() + "/" + ZQAVCommonUtil::md5(media) + ".jpg");
    writeCover(media, picture(30, 20, Qt::green));
    EXPECT_EQ(ZQAVCommonUtil::createCGimageFromFistFile(media).size(), QSize(30, 20));
    // The paths differ only in the capital C. Their MD5 names differ as well, so the cover is
    // missed even on a file system that ignores case.
    EXPECT_TRUE(ZQAVCommonUtil::createCGimageFromFistFile(path("clip.mp4")).isNull())
        << "letter case matters";
    EXPECT_TRUE(ZQAVCommonUtil::createCGimageFromFistFile(path("other.mp4")).isNull());

    // The new folder applies from the next look-up on. The cover written above lies under the old
    // folder, so it is no longer found.
    ZQAVCommonUtil::setImageTempPath(path("covers"));
    EXPECT_TRUE(ZQAVCommonUtil::createCGimageFromFistFile(media).isNull());
}

// The second answer comes from the cache: the file's bytes are no picture by then, under the same length
// and modification time (a file that changed in either is read anew).
TEST_F(CommonUtil, LoadingAPictureTwiceReadsItsFileOnce) {
    const QString file = writePicture("once.png", QSize(120, 80));
    // A fixed time in UTC lets both calls of setModified stamp the file identically, whenever the
    // test runs.
    const QDateTime modified = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // setFileTime works on an open file, hence the QFile. A failed assertion in here leaves only
    // the lambda, not the test.
    const auto setModified = [&file, &modified] {
        QFile opened(file);
        ASSERT_TRUE(opened.open(QIODevice::ReadWrite));
        ASSERT_TRUE(opened.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    setModified();
    QSizeF size;
    EXPECT_EQ(ZQAVCommonUtil::loadImagePath(file, &size), 0.0);
    EXPECT_EQ(size, QSizeF(120, 80));
    {
        // ReadWrite doesn't truncate, so writing size() bytes from the start keeps the length. The
        // block closes the file, and so flushes it, before the time is put back.
        QFile opened(file);
        ASSERT_TRUE(opened.open(QIODevice::ReadWrite));
        opened.write(QByteArray(opened.size(), 'x'));
    }
    // The write above moved the modification time, which alone would make the cache read the file
    // again.
    setModified();
    // Cleared so that 120 x 80 below can only have been filled in by the second call.
    size = QSizeF();
    ZQAVCommonUtil::loadImagePath(file, &size);
    EXPECT_EQ(size, QSizeF(120, 80)) << "answered from the cache";
    // With the entry gone the next load has to read the file, finds only the letter x and reports
    // a size of 0 x 0.
    ZQAVCommonUtil::removeImagePath(file);
    ZQAVCommonUtil::loadImagePath(file, &size);
    EXPECT_EQ(size, QSizeF(0, 0));
}

TEST_F(CommonUtil, PictureCacheStaysWithinItsBound) {
    ZQAVPictureCache cache(1024 * 1024);    // 1 MiB
    const QImage tile = picture(256, 256);  // 256 KiB
    // A tile takes 256 * 256 * 4 bytes, so four fill the bound exactly and keys 16 to 19 remain.
    // All entries share one tile's pixels, yet each is charged in full.
    for (int i = 0; i < 20; ++i) cache.insert(QString::number(i), tile);
    EXPECT_LE(cache.totalBytes(), cache.maxBytes());
    EXPECT_EQ(cache.count(), 4);
    EXPECT_TRUE(cache.contains("19")) << "the newest stay";
    EXPECT_FALSE(cache.contains("0")) << "the oldest go";
    // 1024 * 1024 * 4 bytes is 4 MiB against a bound of 1 MiB. Insert answers false instead of
    // evicting the rest for a picture that can't fit.
    EXPECT_FALSE(cache.insert("huge", picture(1024, 1024))) << "larger than the bound: not kept";
    EXPECT_FALSE(cache.insert("null", QImage()));
    EXPECT_LE(ZQAVCommonUtil::pictureCache().maxBytes(), 256LL * 1024 * 1024);
}

}  // namespace
