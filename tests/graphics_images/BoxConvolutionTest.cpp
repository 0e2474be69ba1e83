// Box convolution with extended edges: the mean survives, only the given rectangle changes, and the
// values match a plain reference.
#include "platform/graphics/BitmapBoxConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using graphics::BitmapBoxConvolution;

namespace {

// The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on every
// run. The format is not premultiplied, so any four random bytes form a valid pixel.
QImage noise(int w, int h, unsigned seed) {
    QImage image(w, h, QImage::Format_RGBA8888);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w * 4; ++x) line[x] = uchar(random() % 256);
    }
    return image;
}

// The plain definition: the rounded mean of the window, indices outside clamped to the border.
int reference(const QImage& image, int x, int y, int c, int kw, int kh) {
    // The window is symmetric only for odd sizes: 3 runs from -1 to 1, matching the area of 3 used
    // below.
    long sum = 0;
    for (int j = -kh / 2; j <= kh / 2; ++j)
        for (int i = -kw / 2; i <= kw / 2; ++i) {
            // Clamping repeats the border pixel: at x = 0 with a width of 3, column 0 counts twice
            // and column 1 once.
            const int sx = std::clamp(x + i, 0, image.width() - 1),
                      sy = std::clamp(y + j, 0, image.height() - 1);
            sum += image.constScanLine(sy)[sx * 4 + c];
        }
    const long area = long(kw) * kh;
    // Adding half the area rounds to nearest: a sum of 14 over 9 pixels gives (14 + 4) / 9 = 2,
    // where plain division gives 1.
    return int((sum + area / 2) / area);
}

double channelMean(const QImage& image, QRect rect, int c) {
    double sum = 0;
    // QRect's right and bottom are the last columns and rows inside it, hence <=. The rectangle
    // must not be empty and must lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) sum += image.constScanLine(y)[x * 4 + c];
    return sum / (rect.width() * rect.height());
}

}  // namespace

TEST(BoxConvolution, MatchesThePlainDefinitionWithExtendedEdges) {
    const QImage source = noise(13, 9, 7);
    // The sizes run from 1 x 1, which must return the source unchanged, to 31 x 31, whose window
    // reaches past both sides of the 13 x 9 picture at once.
    for (auto [kw, kh] : {std::pair{1, 1}, {3, 3}, {5, 3}, {7, 11}, {31, 31}}) {
        const auto result = BitmapBoxConvolution::convolve(source, kw, kh);
        ASSERT_TRUE(result) << kw << "x" << kh;
        ASSERT_EQ(result->size(), source.size());
        ASSERT_EQ(result->format(), source.format());
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(result->constScanLine(y)[x * 4 + c], reference(source, x, y, c, kw, kh))
                        << kw << "x" << kh << " at " << x << "," << y << " channel " << c;
    }
}

TEST(BoxConvolution, KeepsTheMeanAndBlursOnlyInsideItsRectangle) {
    QImage image = noise(64, 48, 3);
    // QImage shares its pixels until one copy is written to, so this keeps the values from before
    // the blur.
    const QImage original = image;
    const QRect area(10, 8, 30, 20);
    ASSERT_TRUE(BitmapBoxConvolution::convolveRect(image, area, 9));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (area.contains(x, y)) continue;
            ASSERT_EQ(image.pixel(x, y), original.pixel(x, y)) << "changed outside at " << x << "," << y;
        }
    }
    // The mean may drift slightly, because windows at the rectangle's border do not weigh all its
    // pixels equally and each result is rounded.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(channelMean(image, area, c), channelMean(original, area, c), 3.0);
    // Noise smoothed: neighbouring pixels inside are now close, where before they were far apart.
    long before = 0, after = 0;
    // Stops before the last column so that the right-hand neighbour is still inside the area. Row
    // 18 lies within its rows 8 to 27.
    for (int x = area.left(); x < area.right(); ++x) {
        before += std::abs(original.constScanLine(18)[x * 4] - original.constScanLine(18)[x * 4 + 4]);
        after += std::abs(image.constScanLine(18)[x * 4] - image.constScanLine(18)[x * 4 + 4]);
    }
    // The summed steps between neighbours must fall below a fifth of what they were.
    EXPECT_LT(after * 5, before);
    // A flat picture stays exactly flat, border included.
    QImage flat(20, 20, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(40, 90, 200));
    const auto blurred = BitmapBoxConvolution::convolve(flat, 15, 15);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(*blurred, flat);
}

TEST(BoxConvolution, RefusesUnusableArguments) {
    const QImage image = noise(4, 4, 1);
    struct Case {
        const char* what;
        QImage image;
        int kw, kh;
    };
    const Case cases[] = {
        {"even kernel", image, 4, 3},
        {"zero kernel", image, 0, 1},
        {"negative kernel", image, 3, -3},
        {"kernel beyond the limit", image, BitmapBoxConvolution::kMaxKernel + 2, 1},
        {"null picture", QImage(), 3, 3},
        {"8-bit picture", QImage(4, 4, QImage::Format_Grayscale8), 3, 3},
    };
    for (const Case& c : cases) {
        core::Error error;
        EXPECT_FALSE(BitmapBoxConvolution::convolve(c.image, c.kw, c.kh, &error)) << c.what;
        EXPECT_FALSE(error.isNull()) << c.what;
    }
    QImage copy = image;
    // A refused kernel must leave the picture untouched, since this function works in place.
    EXPECT_FALSE(BitmapBoxConvolution::convolveRect(copy, QRect(0, 0, 2, 2), 2));
    EXPECT_EQ(copy, image);
    EXPECT_TRUE(BitmapBoxConvolution::convolveRect(copy, QRect(10, 10, 2, 2), 3))
        << "nothing to blur is no error";
    EXPECT_EQ(copy, image);
}
