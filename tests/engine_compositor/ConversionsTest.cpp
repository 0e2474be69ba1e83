/*
 * Checks the frame conversions on their own, without a compositor: fitting a picture into a render
 * size, laying it over black, and writing it to a buffer or a byte array. Sizes and places are
 * compared exactly, colours mostly with a tolerance because scaling rounds. Where a conversion may
 * pass its input through, cacheKey() tells a reused picture from a redrawn one, since QImage
 * copies share the key until one of them is modified.
 */
#include "CompositorTestSupport.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVFrameConversions.h"

#include <QPainter>

using namespace compositortest;

TEST(FrameConversions, FittedSourceFrameKeepsAspectWithoutBars) {
    struct Case {
        QSize source, render, fitted;
    };
    // The smaller of the two ratios decides. 1080x1440 into 640x360 has 0.593 and 0.25, so it
    // becomes 270x360; 641x361 is scaled by 360/361, and its width of 639.2 ends as 639. Small
    // sources are enlarged: 320x240 grows by 1.5 to 480x360.
    const Case cases[] = {
        {{1920, 1080}, {640, 360}, {640, 360}}, {{1080, 1440}, {640, 360}, {270, 360}},
        {{320, 240}, {640, 360}, {480, 360}},   {{641, 361}, {640, 360}, {639, 360}},
        {{320, 240}, {360, 640}, {360, 270}},
    };
    for (const Case& c : cases) {
        const QImage fitted =
            ZQAVFrameConversions::pixelBufferrRefFixedWithpixelBufferRef(quadrants(c.source), c.render);
        EXPECT_EQ(fitted.size(), c.fitted) << c.source.width() << "x" << c.source.height();
        EXPECT_TRUE(sameColour(pixelAt(fitted, 0.25, 0.25), Qt::red));
        EXPECT_TRUE(sameColour(pixelAt(fitted, 0.75, 0.75), Qt::white));
        // A reader may hand over a source already at the fitted size: it is then drawn as it is.
        const QSize fixedSize = ZQAVFrameConversions::fixedPixelSize(c.source, c.render);
        EXPECT_EQ(fixedSize, c.fitted);
        const QImage prescaled = quadrants(fixedSize);
        EXPECT_EQ(ZQAVFrameConversions::pixelBufferrRefFixedWithpixelBufferRef(prescaled, c.render).cacheKey(),
                  prescaled.cacheKey());
    }
    // A null picture stays null instead of becoming a black one.
    EXPECT_TRUE(ZQAVFrameConversions::pixelBufferrRefFixedWithpixelBufferRef(QImage(), {640, 360}).isNull());
    // QSize() is invalid (-1 by -1), and the source size then comes back unscaled.
    EXPECT_EQ(ZQAVFrameConversions::fixedPixelSize({1920, 1080}, QSize()), QSize(1920, 1080));
}

TEST(FrameConversions, FitRulesPlacePicturesAsMeasured) {
    const ZQAVPlacedImage placed =
        ZQAVFrameConversions::imageFixedWithImage(solid({100, 50}, Qt::red), {640, 360});
    // 100x50 grows 6.4 times to 640x320, and the 40 rows left over are split into 20 above and 20
    // below.
    EXPECT_EQ(placed.extent, QRectF(0, 20, 640, 320));
    // Centred: (640 - 270) / 2 = 185 across, and nothing is left over in height.
    EXPECT_EQ(ZQAVFrameConversions::frameFixedWithImageRef(QSizeF(270, 360), QRectF(0, 0, 640, 360)),
              QRectF(185, 0, 270, 360));
    // The destination's origin is not added.
    EXPECT_EQ(ZQAVFrameConversions::frameFixedWithImageRef(QSizeF(270, 360), QRectF(50, 50, 640, 360)),
              QRectF(185, 0, 270, 360));
    // Unlike the fit above, this stretches each axis by itself, here 64 times across and 36 times
    // down, so the aspect is not kept.
    const ZQAVPlacedImage resized = ZQAVFrameConversions::imageResizeWithImage(
        {solid({10, 10}, Qt::black), QRectF(0, 0, 10, 10)}, QSizeF(640, 360));
    EXPECT_EQ(resized.extent, QRectF(0, 0, 640, 360));
    EXPECT_EQ(resized.image.size(), QSize(640, 360));
}

TEST(FrameConversions, PictureOverBlackCoversTheRenderSizeWithBars) {
    const ZQAVPlacedImage fitted =
        ZQAVFrameConversions::imageFixedWithImage(solid({100, 50}, Qt::red), {640, 360});
    const QImage frame = ZQAVFrameConversions::imageRefFromCIImage(
        ZQAVFrameConversions::imageAppendBgWithImage(fitted, {640, 360}));
    ASSERT_EQ(frame.size(), QSize(640, 360));
    // The picture covers rows 20 to 339. Rows 5 and 354 lie well inside the bars, away from edges
    // that scaling may soften.
    EXPECT_TRUE(sameColour(frame.pixelColor(320, 5), Qt::black));  // bar above
    EXPECT_TRUE(sameColour(frame.pixelColor(320, 354), Qt::black));
    EXPECT_TRUE(sameColour(frame.pixelColor(320, 180), Qt::red));
}

TEST(FrameConversions, OpaquePictureFillingTheRenderSizeIsItsOwnPictureOverBlack) {
    const QSize render(64, 36);
    const QImage opaque = quadrants(render).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // What drawing it over black makes, pixel for pixel.
    QImage drawn(render, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // `drawn` is compared.
    QPainter(&drawn).drawImage(0, 0, opaque);
    const ZQAVPlacedImage over = ZQAVFrameConversions::imageAppendBgWithImage(
        ZQAVFrameConversions::imageFixedWithImage(opaque, render), render);
    EXPECT_EQ(over.extent, QRectF(0, 0, 64, 36));
    EXPECT_EQ(over.image, drawn);
    EXPECT_EQ(over.image.cacheKey(), opaque.cacheKey());  // taken as it is, not drawn again

    // One see-through pixel, and the picture is drawn over black: that pixel comes out opaque.
    QImage translucent = opaque.copy();
    // In a premultiplied format setPixel stores the value as given, so 100 is already weighted by
    // the alpha of 128. Over black the red therefore stays 100 and only the alpha rises, 128 + 127
    // = 255.
    translucent.setPixel(3, 3, qRgba(100, 0, 0, 128));
    const QImage composed = ZQAVFrameConversions::imageAppendBgWithImage(
                                ZQAVFrameConversions::imageFixedWithImage(translucent, render), render)
                                .image;
    EXPECT_NE(composed.cacheKey(), translucent.cacheKey());
    EXPECT_EQ(composed.pixel(3, 3), qRgba(100, 0, 0, 255));
    EXPECT_EQ(composed.pixel(40, 30), opaque.pixel(40, 30));
}

TEST(FrameConversions, RenderingIntoABufferDrawsBlackThenThePictureFitted) {
    // Yellow occurs neither in the pictures nor in the bars, so a pixel left undrawn would show.
    QImage buffer = solid({640, 360}, Qt::yellow);
    ZQAVFrameConversions::renderImageRefToBuffer(QImage(), buffer);
    EXPECT_TRUE(sameColour(pixelAt(buffer, 0.5, 0.5), Qt::black, 0));

    buffer = solid({640, 360}, Qt::yellow);
    ZQAVFrameConversions::renderImageRefToBuffer(quadrants({270, 360}), buffer);
    // At 270x360 the picture fills columns 185 to 454 and its quadrants meet at column 320, row
    // 180. Column 100 is therefore bar, (200, 60) red and (440, 300) white.
    EXPECT_TRUE(sameColour(buffer.pixelColor(100, 180), Qt::black));
    EXPECT_TRUE(sameColour(buffer.pixelColor(200, 60), Qt::red));
    EXPECT_TRUE(sameColour(buffer.pixelColor(440, 300), Qt::white));
}

TEST(FrameConversions, APictureAtTheBuffersSizeComesOutAsDrawingItOverBlackWould) {
    const QSize render(64, 36);
    const QImage opaque = quadrants(render).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage translucent = opaque.copy();
    translucent.setPixel(3, 3, qRgba(100, 0, 0, 128));
    // Both kinds must match real drawing: a plain copy is enough for the opaque picture, but would
    // carry the see-through pixel of the other into the buffer.
    for (const QImage& picture : {opaque, translucent}) {
        QImage expected(render, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::black);
        QPainter(&expected).drawImage(0, 0, picture);
        QImage buffer = solid(render, Qt::yellow).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ZQAVFrameConversions::renderImageRefToBuffer(picture, buffer);
        EXPECT_EQ(buffer, expected);
    }
    // The picture is copied, not shared: drawing on the buffer afterwards leaves it as it was.
    QImage buffer(render, QImage::Format_ARGB32_Premultiplied);
    // The buffer starts with undefined pixels, which the picture covers completely.
    ZQAVFrameConversions::renderImageRefToBuffer(opaque, buffer);
    buffer.fill(Qt::green);
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(FrameConversions, EngineBufferIsSizedAndDrawnByTheRenderSize) {
    // A picture larger than the render size must not be written past the buffer's end.
    const QSize render(64, 36);
    const std::vector<uint8_t> bytes =
        ZQAVFrameConversions::imageFixedAndAppendBgWithImage(quadrants({640, 480}), render);
    // Four bytes a pixel, 9216 in all, whatever the size of the picture.
    ASSERT_EQ(bytes.size(), std::size_t(64 * 36 * 4));
    // RGBA, top row first: the top-left pixel is red, the bottom-right white.
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[3], 255);
    const std::size_t last = bytes.size() - 4;
    EXPECT_EQ(bytes[last], 255);
    EXPECT_EQ(bytes[last + 1], 255);
    EXPECT_EQ(bytes[last + 2], 255);
    // An invalid render size gives no bytes at all.
    EXPECT_TRUE(ZQAVFrameConversions::imageFixedAndAppendBgWithImage(quadrants({8, 8}), QSize()).empty());
}

TEST(FrameConversions, BlackPictureComesFromTheEngineBundle) {
    const QImage black = ZQAVFrameConversions::blackBgImageRef();
    // Stops the test here on a null picture, because pixelAt needs pixels to read.
    ASSERT_FALSE(black.isNull());
    EXPECT_TRUE(sameColour(pixelAt(black, 0.5, 0.5), Qt::black, 0));
}
