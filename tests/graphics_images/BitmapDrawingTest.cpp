// Drawing into bitmaps of every layout: where pixels land for each origin, transform, rotation and mirror,
// and that a bitmap over caller memory never writes outside it.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BitmapTransforms.h"
#include "platform/graphics/DrawingContext.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <array>
#include <cmath>
#include <vector>

using graphics::Bitmap;
using graphics::BitmapTransforms;
using graphics::DrawingContext;
using graphics::PixelLayout;

namespace {

// Only expectNear allows this slack; the checks that read through rgbAt or pixel() compare
// exactly.
constexpr int kTolerance = 2;  // per channel, for antialiased edges and resampling

// The bytes of one pixel as they sit in memory.
std::array<int, 4> bytesAt(const Bitmap& bitmap, int x, int y) {
    // Rows are stepped by bytesPerRow, not width * 4, because a row may end in padding: the wrap
    // test below uses 24 bytes for 5 pixels. Row 0 is the top row whatever origin the drawing
    // used, and x and y must lie inside the bitmap, as nothing here checks them.
    const uchar* p = bitmap.constBits() + y * bitmap.bytesPerRow() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The bytes a colour has in memory in each layout (opaque colours only).
std::array<int, 4> expectedBytes(PixelLayout layout, QColor c) {
    // The X layouts expect 255 in the fourth byte just like the alpha layouts, so a drawn opaque
    // pixel has to leave that spare byte full. With no default case, a compiler that warns about
    // unhandled enum values will point here when a layout is added.
    switch (layout) {
        case PixelLayout::BGRAPremultipliedFirst:
        case PixelLayout::BGRX:
            return {c.blue(), c.green(), c.red(), 255};
        case PixelLayout::RGBAPremultipliedLast:
        case PixelLayout::RGBX:
            return {c.red(), c.green(), c.blue(), 255};
    }
    // Reached only for a value outside the listed layouts; the result is four zeros.
    return {};
}

void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* where) {
    // Compares byte by byte so that a failure names the channel position that is off, which tells
    // a swapped byte order from a wrong colour.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], kTolerance) << where << " byte " << i;
}

QRgb rgbAt(const QImage& image, int x, int y) {
    // Drops alpha, so opaque black and transparent black look the same here. Checks that care
    // about coverage use qAlpha or the whole pixel instead.
    return image.pixel(x, y) & 0xFFFFFF;
}

// A 3 x 2 picture with six different colours:  A B C / D E F (first row on top).
const std::array<QRgb, 6> kSix = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
QImage sixColours() {
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    // Index i fills the rows from the top: i = 4 gives x = 1, y = 1, colour E. The OR makes each
    // pixel opaque, and at full alpha premultiplied and plain colour values are identical.
    for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, 0xFF000000 | kSix[i]);
    return image;
}

// The byte order test loops over this list, and a layout listed here also needs a case in
// expectedBytes, or its expected bytes would be all zero.
const std::array<PixelLayout, 4> kLayouts = {PixelLayout::BGRAPremultipliedFirst, PixelLayout::BGRX,
                                             PixelLayout::RGBAPremultipliedLast, PixelLayout::RGBX};

}  // namespace

TEST(BitmapDrawing, EachLayoutStoresColoursInItsByteOrderAndKeepsPicturesUpright) {
    for (PixelLayout layout : kLayouts) {
        // The helper reports only a place such as "A", so the trace adds which layout was being
        // drawn.
        SCOPED_TRACE(int(layout));
        Bitmap bitmap = Bitmap::create(QSize(8, 6), layout);
        ASSERT_FALSE(bitmap.isNull());
        {
            // The inner block ends the context's life before any byte of the bitmap is read.
            DrawingContext context(bitmap, DrawingContext::Origin::BottomLeft);
            ASSERT_TRUE(context.isValid());
            context.setFillColor(QColor(255, 0, 0));
            context.fillRect(QRectF(0, 0, 1, 1));  // bottom-left corner
            // The picture's first row (A B C) must come out on top of the rectangle.
            context.drawImage(sixColours(), QRectF(4, 3, 3, 2));
        }
        // The bitmap is 6 rows high, so the lowest row in bottom-left coordinates is row 5 in
        // memory.
        expectNear(bytesAt(bitmap, 0, 5), expectedBytes(layout, Qt::red), "bottom-left fill");
        EXPECT_EQ(bytesAt(bitmap, 0, 0)[0], 0) << "top-left stays empty";
        // Rectangle y 3..5 from the bottom is rows 1..2 from the top; x 4..6.
        expectNear(bytesAt(bitmap, 4, 1), expectedBytes(layout, QColor(kSix[0])), "A");
        expectNear(bytesAt(bitmap, 6, 1), expectedBytes(layout, QColor(kSix[2])), "C");
        // D starts the picture's second row, so it must lie one memory row below A. A picture
        // drawn upside down would swap the two.
        expectNear(bytesAt(bitmap, 4, 2), expectedBytes(layout, QColor(kSix[3])), "D");
        expectNear(bytesAt(bitmap, 6, 2), expectedBytes(layout, QColor(kSix[5])), "F");
    }
}

TEST(BitmapDrawing, TopLeftOriginDrawsInQtCoordinates) {
    Bitmap bitmap = Bitmap::create(QSize(4, 4), PixelLayout::BGRAPremultipliedFirst);
    {
        DrawingContext context(bitmap, DrawingContext::Origin::TopLeft);
        context.setFillColor(Qt::blue);
        context.fillRect(QRectF(0, 0, 1, 1));
        // No flip applies with this origin: A lands on the rectangle's corner (1, 2), and F, two
        // columns right and one row down, on (3, 3).
        context.drawImage(sixColours(), QRectF(1, 2, 3, 2));
    }
    const QImage& image = bitmap.image();
    EXPECT_EQ(rgbAt(image, 0, 0), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, 1, 2), kSix[0]);
    EXPECT_EQ(rgbAt(image, 3, 3), kSix[5]);
}

TEST(BitmapDrawing, TransformsComposeLikeAGraphicsContext) {
    Bitmap bitmap = Bitmap::create(QSize(10, 10), PixelLayout::BGRX);
    {
        // The default origin is bottom-left, which is why the checks below read through a lambda
        // that flips y.
        DrawingContext context(bitmap);
        // Without antialiasing each pixel is either filled or untouched, so the checks can compare
        // exact colours.
        context.setAntialias(false);
        context.setFillColor(Qt::white);
        // Saved so that the second rectangle starts from the identity instead of inheriting the
        // shift and scale.
        context.saveState();
        context.translate(2, 1);
        // The later call acts on the shape first: the unit square grows to 2 x 3 and is then moved
        // by (2, 1), giving x 2 to 4 and y 1 to 4. If the move were scaled as well, the square
        // would start at (4, 3).
        context.scale(2, 3);
        context.fillRect(QRectF(0, 0, 1, 1));  // covers x 2..3, y 1..3 from the bottom
        context.restoreState();
        // After restore the transform is back to the identity.
        EXPECT_TRUE(context.transform().isIdentity());
        context.setFillColor(Qt::green);
        context.translate(9, 0);
        context.rotate(M_PI / 2);              // counter-clockwise: +x now points up
        // The turn and shift send a point (x, y) to (9 - y, x), so the 3 x 1 bar stands upright in
        // column 8 and fills rows 0, 1 and 2.
        context.fillRect(QRectF(0, 0, 3, 1));  // x 8..9, y 0..3 from the bottom
    }
    const QImage& image = bitmap.image();
    // Converts a row counted from the bottom into an image row: in this 10-pixel-high bitmap, 0
    // becomes 9.
    const auto at = [&](int x, int yFromBottom) { return rgbAt(image, x, 9 - yFromBottom); };
    EXPECT_EQ(at(2, 1), 0xFFFFFFu);
    EXPECT_EQ(at(3, 3), 0xFFFFFFu);
    // Column 4 and, on the next line, row 4 are the first pixels past the scaled square, so these
    // two checks pin its far edges.
    EXPECT_EQ(at(4, 1), 0u);
    EXPECT_EQ(at(2, 4), 0u);
    EXPECT_EQ(at(8, 0), 0x00FF00u);
    EXPECT_EQ(at(8, 2), 0x00FF00u);
    // Row 3 is just above the bar's end and column 7 is just left of it. A clockwise turn would
    // have sent the bar below the bitmap.
    EXPECT_EQ(at(8, 3), 0u);
    EXPECT_EQ(at(7, 0), 0u);
}

TEST(BitmapDrawing, ClippingAndShapesStayInsideTheirArea) {
    Bitmap bitmap = Bitmap::create(QSize(20, 20), PixelLayout::RGBAPremultipliedLast);
    {
        DrawingContext context(bitmap, DrawingContext::Origin::TopLeft);
        context.saveState();
        // The clip is narrower than the shape filled next, so the shape's right half must be cut
        // away.
        context.clipToRect(QRectF(0, 0, 10, 20));
        context.setFillColor(Qt::red);
        context.fillRoundedRect(QRectF(0, 0, 20, 20), 5, 5);
        // Restoring also lifts the clip. The line and the triangle both lie right of x = 10 and
        // would not appear if it were still active.
        context.restoreState();
        context.setStrokeColor(Qt::blue);
        context.setLineWidth(2);
        // A width of 2 around y = 15 covers y 14 to 16, exactly rows 14 and 15, so the pixel
        // checked at (15, 15) is fully covered and pure blue.
        context.strokeLine(QPointF(10, 15), QPointF(20, 15));
        QPainterPath triangle;
        triangle.moveTo(12, 0);
        triangle.lineTo(20, 0);
        triangle.lineTo(20, 8);
        triangle.closeSubpath();
        context.setFillColor(Qt::green);
        context.fillPath(triangle);
    }
    // Converting to ARGB32 lets the literals below be read as 0xAARRGGBB, independent of the
    // bitmap's own byte order.
    const QImage image = bitmap.image().convertToFormat(QImage::Format_ARGB32);
    // The corner arc is centred on (5, 5) with radius 5. The pixel's nearest point to it, (1, 1),
    // is about 5.66 away, so not even an antialiased edge touches this pixel.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the rounded corner is not filled";
    EXPECT_EQ(image.pixel(5, 10), 0xFFFF0000u);
    // Row 10 lies between the triangle (rows 0 to 7) and the line (rows 14 and 15), so the clipped
    // rectangle is the only shape that could have coloured this pixel.
    EXPECT_EQ(qAlpha(image.pixel(12, 10)), 0) << "the clip keeps the right half empty";
    EXPECT_EQ(image.pixel(15, 15), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(19, 1), 0xFF00FF00u);
    // The diagonal runs from (12, 0) to (20, 8), and the filled side has x - 12 greater than y.
    // This pixel reaches at most x - 12 = 2 at y = 7, well outside.
    EXPECT_EQ(qAlpha(image.pixel(13, 7)), 0) << "below the triangle's diagonal";
}

TEST(BitmapDrawing, MakeImageIsASnapshot) {
    Bitmap bitmap = Bitmap::create(QSize(2, 2), PixelLayout::BGRAPremultipliedFirst);
    DrawingContext context(bitmap);
    context.setFillColor(Qt::red);
    context.fillRect(QRectF(0, 0, 2, 2));
    // Taken while the context is still drawing. The blue fill that follows covers every pixel, so
    // an image that shared the bitmap's memory would turn blue too.
    const QImage before = context.makeImage();
    context.setFillColor(Qt::blue);
    context.fillRect(QRectF(0, 0, 2, 2));
    // The context is still in scope here, so drawing is ended explicitly before the bitmap itself
    // is read.
    context.end();
    EXPECT_EQ(rgbAt(before, 1, 1), 0xFF0000u);
    EXPECT_EQ(rgbAt(bitmap.image(), 1, 1), 0x0000FFu);
}

TEST(BitmapWrap, DrawsIntoCallerMemoryAndNeverPastIt) {
    // The buffer the bitmap may use, followed by a guard that must stay untouched.
    constexpr int kWidth = 5, kHeight = 4, kStride = 24, kGuard = 64;
    // 0xAB marks bytes nobody has written. Five pixels take 20 of each row's 24 bytes, leaving 4
    // bytes of padding per row; the 4 rows use 96 bytes and the 64 guard bytes follow.
    std::vector<uchar> memory(kStride * kHeight + kGuard, 0xAB);
    // The byte count passed excludes the guard, so the bitmap is told of 96 bytes although the
    // vector holds 160.
    auto bitmap = Bitmap::wrap(memory.data(), kStride * kHeight, QSize(kWidth, kHeight), kStride,
                               PixelLayout::BGRAPremultipliedFirst);
    ASSERT_TRUE(bitmap);
    {
        DrawingContext context(*bitmap);
        context.setFillColor(Qt::white);
        context.fillRect(QRectF(-100, -100, 1000, 1000));  // far larger than the bitmap
        QImage huge(300, 200, QImage::Format_ARGB32_Premultiplied);
        huge.fill(Qt::green);
        context.drawImage(huge, QRectF(-50, -50, 300, 200));
        // A rotated picture no longer has edges parallel to the bitmap's, so this draw tests the
        // limits on slanted spans as well as on plain rectangles.
        context.rotate(0.3);
        context.drawImage(huge, QRectF(0, 0, 300, 200));
    }
    // The unrotated green picture covers the whole bitmap and the rotated one adds only more
    // green, so each pixel ends as the bytes 0, 255, 0, 255. None of these equals the marker,
    // which makes "not 0xAB" proof of a write.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth * 4; ++x)
            ASSERT_NE(memory[y * kStride + x], 0xAB) << "pixel byte not drawn";
        for (int x = kWidth * 4; x < kStride; ++x)
            EXPECT_EQ(memory[y * kStride + x], 0xAB) << "row padding written";
    }
    // Uses ASSERT so that an overrun stops at the first damaged byte instead of reporting each of
    // them.
    for (int i = kStride * kHeight; i < int(memory.size()); ++i)
        ASSERT_EQ(memory[i], 0xAB) << "guard written";
    // A copy of a wrapped bitmap draws into the same memory.
    Bitmap copy = *bitmap;
    {
        DrawingContext context(copy);
        context.setFillColor(Qt::black);
        context.fillRect(QRectF(0, 0, kWidth, kHeight));
    }
    EXPECT_EQ(memory[0], 0);
}

TEST(BitmapWrap, RefusesBuffersThatDoNotHoldTheSize) {
    // Exactly 4 rows of 4 pixels at 4 bytes each, 64 bytes, with no spare room.
    std::vector<uchar> memory(16 * 4);
    struct Case {
        const char* what;
        void* data;
        qsizetype bytes;
        QSize size;
        qsizetype stride;
    };
    // The rows vary the one geometry that fits: 64 bytes, 4 x 4, stride 16. A width of 5 needs 20
    // bytes per row, 63 bytes is one short of 4 x 16, and 5 rows need 80.
    const Case cases[] = {
        {"null memory", nullptr, 64, QSize(4, 4), 16},
        {"rows too short for the width", memory.data(), 64, QSize(5, 4), 16},
        {"buffer shorter than the rows", memory.data(), 63, QSize(4, 4), 16},
        {"more rows than the buffer", memory.data(), 64, QSize(4, 5), 16},
        {"empty size", memory.data(), 64, QSize(0, 4), 16},
        {"negative byte count", memory.data(), -1, QSize(4, 4), 16},
        {"absurd size", memory.data(), 64, QSize(100000, 100000), 400000},
    };
    for (const Case& c : cases) {
        // A fresh error for each case, so a message left by an earlier refusal cannot satisfy the
        // check.
        core::Error error;
        EXPECT_FALSE(Bitmap::wrap(c.data, c.bytes, c.size, c.stride, PixelLayout::RGBX, &error)) << c.what;
        EXPECT_FALSE(error.isNull()) << c.what;
    }
    // The geometry that fits is accepted, which shows that the refusals above come from the
    // changed values.
    EXPECT_TRUE(Bitmap::wrap(memory.data(), 64, QSize(4, 4), 16, PixelLayout::RGBX));
    // create reports failure with a null bitmap, whereas wrap returns an empty result and can fill
    // in an error.
    EXPECT_TRUE(Bitmap::create(QSize(0, 3), PixelLayout::BGRX).isNull());
    EXPECT_TRUE(Bitmap::create(QSize(Bitmap::kMaxSide + 1, 1), PixelLayout::BGRX).isNull());
}

TEST(BitmapTransformsTest, RotatesAndMirrorsIntoTheBoundingBox) {
    // Expected pictures of A B C / D E F, row by row from the top, for turns counter-clockwise.
    struct Case {
        const char* what;
        double radians;
        // Mirroring happens before the turn. In the last case A B C / D E F first becomes C B A /
        // F E D, whose right column A D then becomes the top row. Turning first would give F C / E
        // B / D A instead.
        bool mirrorX, mirrorY;
        QSize size;
        std::vector<int> order;  // indexes into kSix, row by row
    };
    // In the 90 degree case the right column C F becomes the top row, so the order starts 2, 5.
    // Turns of 270 and -90 degrees must agree.
    const Case cases[] = {
        {"no turn", 0, false, false, {3, 2}, {0, 1, 2, 3, 4, 5}},
        {"90 degrees", M_PI / 2, false, false, {2, 3}, {2, 5, 1, 4, 0, 3}},
        {"180 degrees", M_PI, false, false, {3, 2}, {5, 4, 3, 2, 1, 0}},
        {"270 degrees", 3 * M_PI / 2, false, false, {2, 3}, {3, 0, 4, 1, 5, 2}},
        {"-90 degrees", -M_PI / 2, false, false, {2, 3}, {3, 0, 4, 1, 5, 2}},
        {"mirror left-right", 0, true, false, {3, 2}, {2, 1, 0, 5, 4, 3}},
        {"mirror top-bottom", 0, false, true, {3, 2}, {3, 4, 5, 0, 1, 2}},
        {"mirror left-right, then 90", M_PI / 2, true, false, {2, 3}, {0, 3, 1, 4, 2, 5}},
    };
    for (const Case& c : cases) {
        const QImage out = BitmapTransforms::rotatedMirrored(sixColours(), c.radians, c.mirrorX, c.mirrorY);
        // A wrong size has to stop the test here, because the loop below derives its pixel
        // positions from the expected size.
        ASSERT_EQ(out.size(), c.size) << c.what;
        for (int i = 0; i < int(c.order.size()); ++i) {
            // Uses the width after the turn: for a 2 x 3 result, i = 3 is x = 1, y = 1. The
            // colours are compared exactly, so quarter turns must not blend neighbouring pixels.
            const int x = i % c.size.width(), y = i / c.size.width();
            EXPECT_EQ(rgbAt(out, x, y), kSix[c.order[i]]) << c.what << " at " << x << "," << y;
        }
    }
}

TEST(BitmapTransformsTest, RotationBoundsAreTruncatedAndCornersStayEmpty) {
    // Each side is 100 x 0.7071 + 50 x 0.7071 = 106.07, cut to 106; rounding up would give 107.
    EXPECT_EQ(BitmapTransforms::rotatedBounds(QSize(100, 50), M_PI / 4), QSize(106, 106));
    QImage white(100, 50, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage out = BitmapTransforms::rotatedMirrored(white, M_PI / 4, false, false);
    ASSERT_EQ(out.size(), QSize(106, 106));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(out.pixel(53, 53), 0xFFFFFFFFu);
    // The same turn without a layout argument left the corners transparent. An X layout has no
    // alpha to express that, so they come out opaque black.
    const QImage opaque = BitmapTransforms::rotatedMirrored(white, M_PI / 4, false, false, PixelLayout::BGRX);
    EXPECT_EQ(opaque.pixel(0, 0), 0xFF000000u) << "uncovered corners of an X layout are black";
    EXPECT_TRUE(BitmapTransforms::rotatedMirrored(QImage(), 1, false, false).isNull());
    // An angle that is not a number gives a null picture, just as a null source does.
    EXPECT_TRUE(BitmapTransforms::rotatedMirrored(white, NAN, false, false).isNull());
}

TEST(BitmapTransformsTest, CropsToTheIntersection) {
    const QImage six = sixColours();
    // One column wide and two rows high, starting at x = 1: B above E.
    const QImage middle = BitmapTransforms::cropped(six, QRect(1, 0, 1, 2));
    ASSERT_EQ(middle.size(), QSize(1, 2));
    EXPECT_EQ(rgbAt(middle, 0, 0), kSix[1]);
    EXPECT_EQ(rgbAt(middle, 0, 1), kSix[4]);
    // Only pixel (2, 1) of the 3 x 2 picture lies inside this rectangle, so the crop shrinks to 1
    // x 1 and is not padded to 10 x 10.
    EXPECT_EQ(BitmapTransforms::cropped(six, QRect(2, 1, 10, 10)).size(), QSize(1, 1));
    EXPECT_TRUE(BitmapTransforms::cropped(six, QRect(5, 5, 2, 2)).isNull());
}

TEST(BitmapTransformsTest, ScalingKeepsFlatColoursAndValidPremultipliedPixels) {
    // The left half is opaque orange and the right half fully transparent, which puts one hard
    // alpha edge at x = 32.
    QImage halves(64, 32, QImage::Format_ARGB32_Premultiplied);
    halves.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) halves.setPixel(x, y, 0xFFFF8000);
    const QImage down = BitmapTransforms::scaled(halves, QSize(16, 8));
    ASSERT_EQ(down.size(), QSize(16, 8));
    EXPECT_EQ(down.format(), QImage::Format_ARGB32_Premultiplied);
    // Shrinking by 4 moves the edge to column 8. Columns 2 and 13 lie well away from it, so each
    // must keep its half's exact value.
    EXPECT_EQ(down.pixel(2, 4), 0xFFFF8000u);
    EXPECT_EQ(qAlpha(down.pixel(13, 4)), 0);
    for (int y = 0; y < down.height(); ++y)
        for (int x = 0; x < down.width(); ++x) {
            // In premultiplied form no colour channel may exceed alpha. Resampling filters that
            // overshoot beside a hard edge can break this, so every pixel is checked, the blended
            // ones at the edge included.
            const QRgb p = down.pixel(x, y);
            ASSERT_LE(qRed(p), qAlpha(p));
            ASSERT_LE(qGreen(p), qAlpha(p));
        }
    QImage opaque(10, 10, QImage::Format_RGB32);
    opaque.fill(QColor(10, 200, 30));
    const QImage up = BitmapTransforms::scaled(opaque, QSize(25, 25));
    EXPECT_EQ(up.format(), QImage::Format_RGB32);
    // 0x0AC81E is (10, 200, 30), the fill colour, so enlarging by 2.5 must not shift a flat colour
    // by even one step.
    EXPECT_EQ(up.pixel(12, 12), 0xFF0AC81Eu);
    EXPECT_TRUE(BitmapTransforms::scaled(opaque, QSize(0, 5)).isNull());
    EXPECT_TRUE(BitmapTransforms::scaled(opaque, QSize(100000, 100000)).isNull());
}
