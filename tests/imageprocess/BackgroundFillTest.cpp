// Background fill: the frame fitted, aspect kept and centred, over black bars (kind 0) or over a blurred
// copy of its centre (kinds 1 and 2). Expected values are the fit geometry worked out by hand; tolerance
// 1 per channel.
#include "GlTestSupport.h"

using gltest::Picture;
using gltest::Rgba;

namespace {

using gltest::kTolerance;
const Rgba kBlack{0, 0, 0, 255};

Picture fill(int kind, const Picture& frame, int outWidth, int outHeight, int32_t* result = nullptr) {
    Picture out(outWidth, outHeight, {7, 7, 7, 7});
    ZQOpenglHandle handle = ZQOpenglCreateBlurBackground(kind);
    EXPECT_NE(handle, nullptr) << "kind " << kind;
    if (handle == nullptr) return out;
    const int32_t r = ZQOpenglRenderBlurBackground(handle, out.data(), outWidth, outHeight, 4, frame.data(),
                                                   frame.width, frame.height);
    if (result != nullptr)
        *result = r;
    else
        EXPECT_EQ(r, 1) << "kind " << kind;
    ZQOpenglDestroyBlurBackground(handle);
    return out;
}

Rgba half(Rgba a, Rgba b) { return {(a[0] + b[0] + 1) / 2, (a[1] + b[1] + 1) / 2, (a[2] + b[2] + 1) / 2, (a[3] + b[3] + 1) / 2}; }

void expectNear(Rgba actual, Rgba expected, const std::string& where) {
    EXPECT_LE(gltest::difference(actual, expected), kTolerance)
        << where << ": expected " << gltest::describe(expected) << ", got " << gltest::describe(actual);
}

TEST(BackgroundFill, KindZeroPutsALandscapeFrameBetweenBlackBarsAboveAndBelow) {
    REQUIRE_ENGINE();
    // A 16:9 frame in a 9:16 output: wr = 1, hr = 0.5625 / 1.7778 = 0.3164, so the frame covers rows
    // floor(10.94) = 10 to ceil(21.06) = 22; rows 10 and 21 are its half-covered edge toward the bars.
    const Rgba colour{200, 100, 50, 255};
    const Picture out = fill(0, Picture(32, 18, colour), 18, 32);
    for (int x : {0, 9, 17}) {
        for (int y = 0; y < 10; ++y) expectNear(out.at(x, y), kBlack, "bar row " + std::to_string(y));
        for (int y = 22; y < 32; ++y) expectNear(out.at(x, y), kBlack, "bar row " + std::to_string(y));
        for (int y = 11; y < 21; ++y) expectNear(out.at(x, y), colour, "frame row " + std::to_string(y));
        expectNear(out.at(x, 10), half(colour, kBlack), "edge row 10");
        expectNear(out.at(x, 21), half(colour, kBlack), "edge row 21");
    }
}

TEST(BackgroundFill, KindZeroBlendsOnlyTheEdgesTowardTheBars) {
    REQUIRE_ENGINE();
    // A square frame in a 2:1 output: wr = 0.5, the frame covers columns 18 to 53. Columns 18 and 53 are
    // half frame, half black; rows 0 and 35 touch the output's border and are not blended.
    const Rgba colour{40, 160, 240, 255};
    const Picture out = fill(0, Picture(36, 36, colour), 72, 36);
    for (int y : {0, 1, 17, 34, 35}) {
        expectNear(out.at(0, y), kBlack, "left bar");
        expectNear(out.at(17, y), kBlack, "left bar");
        expectNear(out.at(54, y), kBlack, "right bar");
        expectNear(out.at(18, y), half(colour, kBlack), "left edge");
        expectNear(out.at(53, y), half(colour, kBlack), "right edge");
        for (int x : {19, 36, 52}) expectNear(out.at(x, y), colour, "frame");
    }
}

TEST(BackgroundFill, KindZeroLeavesAFrameOfTheOutputsAspectUnchanged) {
    REQUIRE_ENGINE();
    // Equal aspect: no bars, so no edge is darkened - not even the outermost ring.
    const Picture frame = Picture::noise(32, 18, 4);
    const Picture same = fill(0, frame, 32, 18);
    EXPECT_LE(gltest::maxDifference(same, frame), kTolerance);

    const Rgba colour{200, 100, 50, 255};
    const Picture scaled = fill(0, Picture(16, 9, colour), 64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_LE(gltest::difference(scaled.at(x, y), colour), kTolerance) << x << "," << y;
}

class BlurredBackground : public ::testing::TestWithParam<int> {};

// A 40 x 40 frame: colour C inside, a 3-pixel border of colour D. The background is made from the frame's
// centre (a quarter of each side, widened by the kernel to pixels 4 to 36 at most), so it is C.
Picture framedPicture(Rgba inside, Rgba border) {
    Picture frame(40, 40, inside);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 3 || y < 3 || x > 36 || y > 36) frame.set(x, y, border);
    return frame;
}

TEST_P(BlurredBackground, FillsTheBarsFromTheFramesCentreAndBlendsOnlyTowardThem) {
    REQUIRE_ENGINE();
    const Rgba inside{60, 120, 180, 255};
    const Rgba border{250, 10, 10, 255};
    // 80 x 40 output: the frame covers columns 20 to 59.
    const Picture out = fill(GetParam(), framedPicture(inside, border), 80, 40);
    for (int y : {0, 5, 20, 39}) {
        expectNear(out.at(0, y), inside, "left bar");
        expectNear(out.at(19, y), inside, "left bar");
        expectNear(out.at(60, y), inside, "right bar");
        expectNear(out.at(79, y), inside, "right bar");
        expectNear(out.at(20, y), half(border, inside), "left edge blends with the background");
        expectNear(out.at(59, y), half(border, inside), "right edge blends with the background");
        expectNear(out.at(21, y), border, "frame border");
    }
    expectNear(out.at(40, 0), border, "top row of the frame is not blended");
    expectNear(out.at(40, 39), border, "bottom row of the frame is not blended");
    expectNear(out.at(40, 20), inside, "frame centre");
}

TEST_P(BlurredBackground, RendersTheSameBytesTwice) {
    REQUIRE_ENGINE();
    const Picture frame = Picture::noise(48, 27, 8);
    ZQOpenglHandle handle = ZQOpenglCreateBlurBackground(GetParam());
    ASSERT_NE(handle, nullptr);
    Picture first(27, 48), second(27, 48);
    ASSERT_EQ(ZQOpenglRenderBlurBackground(handle, first.data(), 27, 48, 4, frame.data(), 48, 27), 1);
    ASSERT_EQ(ZQOpenglRenderBlurBackground(handle, second.data(), 27, 48, 4, frame.data(), 48, 27), 1);
    EXPECT_EQ(gltest::maxDifference(first, second), 0);
    ZQOpenglDestroyBlurBackground(handle);
}

TEST_P(BlurredBackground, OutputOfTheFramesSizeIsTheFrame) {
    REQUIRE_ENGINE();
    const Picture frame = Picture::noise(24, 16, 2);
    EXPECT_LE(gltest::maxDifference(fill(GetParam(), frame, 24, 16), frame), kTolerance);
}

TEST_P(BlurredBackground, AFrameUnderFourPixelsFailsAndLeavesTheOutputAlone) {
    REQUIRE_ENGINE();
    int32_t result = -1;
    const Picture out = fill(GetParam(), Picture(3, 3, {1, 2, 3, 255}), 8, 4, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gltest::maxDifference(out, Picture(8, 4, {7, 7, 7, 7})), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BlurredBackground, ::testing::Values(1, 2));

TEST(BackgroundFill, KindZeroRendersATinyFrame) {
    REQUIRE_ENGINE();
    const Picture out = fill(0, Picture(3, 3, {1, 2, 3, 255}), 6, 3);
    expectNear(out.at(3, 1), {1, 2, 3, 255}, "frame");
    expectNear(out.at(0, 1), kBlack, "bar");
}

TEST(BackgroundFill, UnknownKindsAreTheGaussianFill) {
    REQUIRE_ENGINE();
    const Rgba inside{60, 120, 180, 255};
    const Picture frame = framedPicture(inside, {250, 10, 10, 255});
    const Picture gaussian = fill(2, frame, 80, 40);
    for (int kind : {5, -1}) {
        const Picture out = fill(kind, frame, 80, 40);
        EXPECT_EQ(gltest::maxDifference(out, gaussian), 0) << "kind " << kind;
    }
}

TEST(BackgroundFill, RefusesBadArgumentsWithoutTouchingTheOutput) {
    REQUIRE_ENGINE();
    const Picture frame(8, 8, {9, 9, 9, 255});
    Picture out(4, 4, {7, 7, 7, 7});
    EXPECT_EQ(ZQOpenglRenderBlurBackground(nullptr, out.data(), 4, 4, 4, frame.data(), 8, 8), 0);
    for (int kind : {0, 2}) {
        ZQOpenglHandle handle = ZQOpenglCreateBlurBackground(kind);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(ZQOpenglRenderBlurBackground(handle, out.data(), 4, 4, 4, nullptr, 8, 8), 0);
        EXPECT_EQ(ZQOpenglRenderBlurBackground(handle, nullptr, 4, 4, 4, frame.data(), 8, 8), 0);
        EXPECT_EQ(ZQOpenglRenderBlurBackground(handle, out.data(), 0, 4, 4, frame.data(), 8, 8), 0);
        EXPECT_EQ(ZQOpenglRenderBlurBackground(handle, out.data(), 4, 4, 4, frame.data(), 8, -8), 0);
        EXPECT_EQ(ZQOpenglRenderBlurBackground(handle, out.data(), 4, 4, 9, frame.data(), 8, 8), 0);
        ZQOpenglDestroyBlurBackground(handle);
    }
    EXPECT_EQ(gltest::maxDifference(out, Picture(4, 4, {7, 7, 7, 7})), 0);
}

}  // namespace
