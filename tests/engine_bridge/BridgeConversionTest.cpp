// Pictures to RGBA bitmaps and back: rows of exactly width x 4 bytes, R G B A order with premultiplied
// alpha, top row first; invalid formats and short bitmaps refused; the CPU fit over black.
#include "BridgeTestSupport.h"

#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

using Bridge = ZQOpenGLTransitionHelper;

// Checks the packed bytes at known offsets first and the round trip last, so a failure shows which
// direction went wrong.
TEST(BridgeConversion, OddWidthPictureRoundTripsWithPackedRowsTopRowFirst) {
    const int w = 5, h = 3;
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));                   // top-left red
    picture.setPixelColor(4, 2, QColor(0, 0, 255));                   // bottom-right blue
    picture.setPixelColor(1, 1, QColor::fromRgb(200, 100, 50, 128));  // half transparent: premultiplied

    const auto format = GLTransitionImageFormat::rgba(w, h);
    EXPECT_EQ(format.bytesPerRow, 20u);
    EXPECT_EQ(format.totalBytes, 60u);
    const auto bitmap = Bridge::convertSourceImageToBitmapRGBA(picture, format);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->size(), 60u);
    const std::vector<uint8_t> red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(bitmap->begin(), bitmap->begin() + 4), red);
    // Pixel (4, 2) starts at 2 x 20 + 4 x 4 = 56, the last four of the 60 bytes; padded rows or a
    // flipped picture would put blue elsewhere.
    EXPECT_EQ(std::vector<uint8_t>(bitmap->begin() + 56, bitmap->end()), blue);
    const uint8_t* half = bitmap->data() + 1 * 20 + 1 * 4;
    // Alpha 128 scales each colour by 128 / 255: 200 gives 100.4, 100 gives 50.2 and 50 gives
    // 25.1. One step either way is left for rounding.
    EXPECT_NEAR(half[0], 100, 1);
    EXPECT_NEAR(half[1], 50, 1);
    EXPECT_NEAR(half[2], 25, 1);
    EXPECT_EQ(half[3], 128);

    const QImage back = Bridge::convertBitmapToDestinationWithPionter(*bitmap, format);
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(back, picture);
}

TEST(BridgeConversion, InvalidFormatsAndShortBitmapsAreRefused) {
    const QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    // 64 bytes are enough for each format below, so a refusal comes from the format and not from
    // the length.
    const std::vector<uint8_t> bytes(4 * 4 * 4, 7);
    // Width, height, bytes per row, total bytes. In turn: no width, a row one byte short of 16, a
    // total one byte short of 64, no height.
    const GLTransitionImageFormat bad[] = {{0, 4, 0, 0}, {4, 4, 15, 60}, {4, 4, 16, 63}, {4, 0, 16, 0}};
    for (const auto& f : bad) {
        EXPECT_FALSE(Bridge::convertSourceImageToBitmapRGBA(picture, f));
        EXPECT_TRUE(Bridge::convertBitmapToDestinationWithPionter(bytes, f).isNull());
    }
    EXPECT_FALSE(Bridge::convertSourceImageToBitmapRGBA(QImage(), GLTransitionImageFormat::rgba(4, 4)));
    const std::span<const uint8_t> shortBytes(bytes.data(), bytes.size() - 1);
    EXPECT_TRUE(Bridge::convertBitmapToDestinationWithPionter(shortBytes, GLTransitionImageFormat::rgba(4, 4))
                    .isNull());
}

// One flat colour keeps its value under scaling, so the pixels can be checked without knowing how
// the scaler blends neighbours.
TEST(BridgeConversion, PictureDrawnIntoABitmapOfAnotherSizeIsScaledToIt) {
    QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(10, 200, 30));
    const auto bitmap = Bridge::convertSourceImageToBitmapRGBA(picture, GLTransitionImageFormat::rgba(6, 4));
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->size(), 6u * 4 * 4);
    for (size_t i = 0; i < bitmap->size(); i += 4) {
        EXPECT_NEAR((*bitmap)[i], 10, 1);
        EXPECT_NEAR((*bitmap)[i + 1], 200, 1);
    }
}
