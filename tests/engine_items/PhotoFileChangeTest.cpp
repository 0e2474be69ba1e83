// A photo clip whose file is saved over on disk while the clip is on the timeline: every draw shows the file
// as it stands (the kept picture is not handed out for a file that changed), a copy drawn for an export
// shows the same, and the crop (and blurred areas) follow the new picture's size or are dropped when its
// shape changed.
#include "ItemTestSupport.h"

#include "Veltrane/Edit/TimeLine/PictureCropRefit.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"

#include <QFile>

using namespace itemtest;

namespace {

using PhotoFileChange = ItemTest;

const QSizeF kRender(640, 360);

bool nearColour(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12 &&
           std::abs(qBlue(a) - b.blue()) < 12;
}

QRgb centrePixel(const QImage& image) {
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Equal pixels, not only equal sizes: two draws of one file at one size are the same picture.
bool samePicture(const QImage& a, const QImage& b) {
    return !a.isNull() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(PhotoFileChange, APictureSavedOverWithAnotherShapeIsDrawnAnewAtTheSameRenderSize) {
    const QString file = writePicture("holiday.png", QSize(400, 300), Qt::red);
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    const QImage before = clip->imageRefAtTime(0, kRender);
    ASSERT_EQ(before.size(), QSize(480, 360));
    ASSERT_TRUE(nearColour(centrePixel(before), Qt::red));

    writePicture("holiday.png", QSize(300, 400), Qt::blue);
    const QImage after = clip->imageRefAtTime(0.5, kRender);
    EXPECT_TRUE(nearColour(centrePixel(after), Qt::blue))
        << "the picture kept from the old file was handed out";
    EXPECT_LT(after.width(), after.height())
        << "drawn in the old shape: " << after.width() << "x" << after.height();
    EXPECT_EQ(clip->defaultSize(), QSizeF(300, 400));

    // What an export draws: a copy of the clip frozen now, and a clip made anew from the file.
    const auto frozen = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip->frozenCopy());
    ASSERT_TRUE(frozen);
    EXPECT_TRUE(samePicture(frozen->imageRefAtTime(0, kRender), after));
    auto fresh = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    EXPECT_TRUE(samePicture(fresh->imageRefAtTime(0, kRender), after));
}

TEST_F(PhotoFileChange, AFrozenCopyMadeBeforeTheChangeDrawsTheNewPictureToo) {
    const QString file = writePicture("frozen.png", QSize(400, 300), Qt::red);
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    clip->imageRefAtTime(0, kRender);
    const auto frozen = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip->frozenCopy());
    ASSERT_TRUE(frozen);
    writePicture("frozen.png", QSize(400, 300), Qt::green);
    EXPECT_TRUE(nearColour(centrePixel(frozen->imageRefAtTime(0, kRender)), Qt::green));
    EXPECT_TRUE(samePicture(frozen->imageRefAtTime(0, kRender), clip->imageRefAtTime(0, kRender)));
}

TEST_F(PhotoFileChange, AnUnchangedFileHandsOutTheKeptPicture) {
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(writePicture("kept.png", QSize(400, 300))), sec(0));
    const QImage first = clip->imageRefAtTime(0, kRender);
    ZQAVCommonUtil::drawnPictures().clear();
    EXPECT_EQ(clip->imageRefAtTime(1, kRender).cacheKey(), first.cacheKey()) << "drawn again for nothing";
    EXPECT_TRUE(ZQAVCommonUtil::drawnPictures().decodes().isEmpty());
}

TEST_F(PhotoFileChange, AReopenedClipDrawsTheFileAsItStandsWithoutTheOldCrop) {
    const QString file = writePicture("reopen.png", QSize(400, 300), Qt::red);
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    clip->imageRefAtTime(0, kRender);
    clip->setCropFrame(QRectF(100, 50, 200, 150));
    const auto saved = roundTrip(clip);
    writePicture("reopen.png", QSize(200, 400), Qt::blue);

    auto reopened = std::dynamic_pointer_cast<ZQAVPhotoItem>(roundTrip(saved));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->defaultSize(), QSizeF(400, 300)) << "as saved";
    const QImage drawn = reopened->imageRefAtTime(0, kRender);
    EXPECT_TRUE(nearColour(centrePixel(drawn), Qt::blue));
    EXPECT_EQ(reopened->defaultSize(), QSizeF(200, 400));
    EXPECT_EQ(reopened->cropFrame(), QRectF());
    // Drawn whole: the compositor's crop leaves the picture as it is.
    const QImage cropped = ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(drawn, *reopened);
    EXPECT_EQ(cropped.height(), drawn.height());
}

// The crop a user set before the file changed: kept over the same part of a picture of the same shape,
// dropped for another shape.
TEST_F(PhotoFileChange, TheCropFollowsTheNewPictureOrIsDropped) {
    const QString file = writePicture("crop.png", QSize(400, 300), Qt::red);
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    clip->imageRefAtTime(0, kRender);
    ASSERT_EQ(clip->defaultSize(), QSizeF(400, 300));
    clip->setCropFrame(QRectF(40, 30, 200, 150));
    clip->setGaussAreas({QRectF(10, 20, 30, 40)});

    writePicture("crop.png", QSize(800, 600), Qt::green);
    clip->imageRefAtTime(0, kRender);
    EXPECT_EQ(clip->cropFrame(), QRectF(80, 60, 400, 300)) << "the same part of a larger copy";
    EXPECT_EQ(clip->gaussAreas(), QList<QRectF>{QRectF(20, 40, 60, 80)}) << "the blurred part too";

    writePicture("crop.png", QSize(600, 800), Qt::blue);
    clip->imageRefAtTime(0, kRender);
    EXPECT_EQ(clip->cropFrame(), QRectF()) << "another shape: no crop";
    EXPECT_TRUE(clip->gaussAreas().isEmpty()) << "and no blurred areas";
}

struct RefitCase {
    const char* name;
    QRectF crop;
    QSizeF before, now;
    QRectF expected;
};

TEST(PictureCropRefit, KeepsThePartOfASameShapedPictureAndDropsItForAnother) {
    const RefitCase cases[] = {
        {"unchanged size", {10, 20, 30, 40}, {400, 300}, {400, 300}, {10, 20, 30, 40}},
        {"twice as large", {10, 20, 30, 40}, {400, 300}, {800, 600}, {20, 40, 60, 80}},
        {"half as large", {10, 20, 30, 40}, {1600, 1200}, {800, 600}, {5, 10, 15, 20}},
        {"from a cover's size", {8, 6, 40, 30}, {80, 60}, {400, 300}, {40, 30, 200, 150}},
        {"a cover with floored sides", {0, 0, 320, 106}, {320, 106}, {1000, 333}, {0, 0, 1000, 333}},
        {"turned", {10, 20, 30, 40}, {1600, 1200}, {1200, 1600}, {}},
        {"sixteen rows cut off", {10, 20, 30, 40}, {1600, 1200}, {1600, 1184}, {}},
        {"no crop", {}, {1600, 1200}, {1200, 1600}, {}},
        {"no size before", {10, 20, 30, 40}, {0, 0}, {1200, 1600}, {10, 20, 30, 40}},
        {"no size now", {10, 20, 30, 40}, {400, 300}, {0, 0}, {10, 20, 30, 40}},
    };
    for (const RefitCase& c : cases) {
        const QRectF refitted = PictureCropRefit::refitted(c.crop, c.before, c.now);
        EXPECT_NEAR(refitted.x(), c.expected.x(), 1e-9) << c.name;
        EXPECT_NEAR(refitted.y(), c.expected.y(), 1e-9) << c.name;
        EXPECT_NEAR(refitted.width(), c.expected.width(), 1e-9) << c.name;
        EXPECT_NEAR(refitted.height(), c.expected.height(), 1e-9) << c.name;
    }
}

TEST(PictureCropRefit, ShapesAgreeWithinAPixelOfAScaledCopy) {
    EXPECT_TRUE(PictureCropRefit::sameShape({4032, 3024}, {320, 240}));
    EXPECT_TRUE(PictureCropRefit::sameShape({4000, 2251}, {640, 360}));  // 360.16 floored
    EXPECT_TRUE(PictureCropRefit::sameShape({1600, 1200}, {1599, 1200}));
    EXPECT_FALSE(PictureCropRefit::sameShape({1600, 1200}, {1600, 1180}));
    EXPECT_FALSE(PictureCropRefit::sameShape({1600, 1200}, {1200, 1600}));
    EXPECT_FALSE(PictureCropRefit::sameShape({0, 0}, {1200, 1600}));
    EXPECT_FALSE(PictureCropRefit::sameShape({qQNaN(), 1}, {1200, 1600}));
}

}  // namespace
