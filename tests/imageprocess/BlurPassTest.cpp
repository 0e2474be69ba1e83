// The blur-type effects drawn as a row pass and a column pass (Gaussian blur, blur dissolve after a
// pre-pass that cross-fades its inputs, background fill kind 2) give what their one-pass forms gave,
// within 2 levels, on noise at a preview size and at an odd size, alone and in an effect chain; the jump
// glow, whose smear is summed from running column sums, gives what its 123-sample form gave within 2
// levels on a scene picture over its whole cycle; and the row-pass, pre-pass and column-sum contracts on
// a caller's shader. The one-pass forms below are the effects' earlier shaders, kept here as the
// reference.
#include "GlTestSupport.h"

#include "ImageProcess/ZQOpenGLServer.h"
#include "ImageProcess/ZQShaderSources.h"

#include <algorithm>
#include <cmath>
#include <string>

using gltest::Picture;

namespace {

constexpr int kTwoLevels = 2;

const std::string kPreamble = R"(#version 150
uniform vec3 iResolution;
uniform float iDuration;
uniform float iTime;
uniform vec3 iChannelResolution[9];
uniform sampler2D iChannel[9];
out vec4 fragColor;
#define iProgress clamp(iTime / iDuration, 0.0, 1.0)
)";

const std::string kEntry = R"(
void main() { mainImage(fragColor, gl_FragCoord.xy); }
)";

const std::string kOnePassGaussian = kPreamble + R"(
float weight(float x) {
    const float sigma = 7.0;
    return 0.39894 * exp(-x * x / (2.0 * sigma * sigma)) / sigma;
}
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int j = -5; j <= 5; ++j) {
        for (int i = -5; i <= 5; ++i) {
            float w = weight(float(i)) * weight(float(j));
            sum += w * texture(iChannel[0], uv + vec2(i, j) * px).rgb;
            total += w;
        }
    }
    fragColor = vec4(sum / total, 1.0);
})" + kEntry;

const std::string kOnePassBlurDissolve = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float spread = 0.1 * (0.5 - abs(0.5 - p));
    vec4 from = vec4(0.0);
    vec4 to = vec4(0.0);
    for (int xi = 0; xi < 6; ++xi) {
        for (int yi = 0; yi < 6; ++yi) {
            vec2 offset = spread * (vec2(float(xi), float(yi)) / 6.0 - 0.5);
            from += texture(iChannel[0], uv + offset);
            to += texture(iChannel[1], uv + offset);
        }
    }
    fragColor = mix(from / 36.0, to / 36.0, p);
})" + kEntry;

const std::string kOnePassBackgroundGaussian = kPreamble + R"(
float weight(float j) {
    const float sigma = 7.0;
    return 0.39894 * exp(-0.5 * j * j / (sigma * sigma)) / sigma;
}
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 inSize = iChannelResolution[0].xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec2 q = uv * (inSize / 4.0) + 3.0 * inSize / 8.0;
    float z = 0.0;
    for (int j = -11; j <= 11; ++j) z += weight(float(j));
    vec3 sum = vec3(0.0);
    for (int j = -11; j <= 11; ++j) {
        float wj = weight(float(j));
        for (int i = -11; i <= 11; ++i)
            sum += wj * weight(float(i)) * texture(iChannel[0], (q + vec2(i, j)) / inSize).rgb;
    }
    fragColor = vec4(sum / (z * z), 1.0);
})" + kEntry;

const std::string kOnePassJumpGlow = kPreamble + R"(
const float kStart[19] = float[19](0.25, 0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.86, 0.917, 0.959,
                                   1.04, 1.083, 1.16, 1.367, 1.5, 1.91, 1.96, 2.076);
const float kEnd[19] = float[19](0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.584, 0.917, 0.959, 1.01,
                                 1.083, 1.125, 1.2, 1.417, 1.542, 1.96, 2.02, 2.126);
const float kShift[19] = float[19](0.5, 0.15, 0.0, 0.1, 0.8, 0.9, 0.15, 0.0, 0.05, 0.4, 0.0, 0.8, 0.0, 0.97,
                                   0.92, 0.04, 0.09, 0.0, 0.92);
const float kSmear[19] = float[19](0.07, 0.04, 0.1, 0.02, 0.03, 0.03, 0.04, 0.09, 0.01, 0.01, 0.05, 0.03,
                                   0.07, 0.05, 0.015, 0.005, 0.024, 0.024, 0.014);
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float t = mod(iTime, 2.3);
    float shift = 0.0;
    float smear = 0.0;
    for (int i = 0; i < 19; ++i) {
        if (t >= kStart[i] && t < kEnd[i]) {
            shift = kShift[i];
            smear = kSmear[i];
        }
    }
    float len = smear * 4.0;
    vec2 p = vec2(uv.x, fract(uv.y + shift));
    vec4 pixel = texture(iChannel[0], p);
    vec4 smeared = pixel;
    for (int i = 1; i <= 122; ++i)
        smeared += texture(iChannel[0], vec2(p.x, fract(p.y + len * (float(i) / 122.0 - 0.5))));
    smeared /= 123.0;
    fragColor = pixel + smeared * max(max(smeared.r, smeared.g), smeared.b);
})" + kEntry;

// A picture like a video frame: smooth colour gradients, a bright box, a dark disc and a black bar with
// hard edges, and a little grain. (Noise alone is no fair reference for the jump glow: its one-pass form
// samples a column at 122 points up to 2.4 rows apart at 720 rows, so on noise it shows which rows it
// happened to hit.)
Picture scene(int width, int height) {
    Picture picture(width, height);
    uint32_t state = 99;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            double r = 120 + 80 * std::sin(6.0 * u + 1.0) * std::cos(4.0 * v);
            double g = 110 + 90 * std::sin(3.0 * v + 2.0 * u);
            double b = 100 + 70 * std::cos(5.0 * u - 3.0 * v);
            if (std::fabs(u - 0.3) < 0.12 && std::fabs(v - 0.4) < 0.2) r = 240, g = 235, b = 230;
            if ((u - 0.7) * (u - 0.7) * 3 + (v - 0.6) * (v - 0.6) < 0.03) r = 20, g = 30, b = 200;
            if (v > 0.9) r = g = b = 10;
            state = state * 1664525u + 1013904223u;
            const double grain = ((state >> 24) / 255.0 - 0.5) * 12.0;
            auto level = [grain](double value) { return int(std::clamp(value + grain, 0.0, 255.0)); };
            picture.set(x, y, {level(r), level(g), level(b), 255});
        }
    }
    return picture;
}

ZQOpenglHandle callerPipeline(std::initializer_list<const char*> fragments) {
    std::vector<ZQGLShaderEntry> entries;
    for (const char* fragment : fragments) entries.push_back({nullptr, fragment, nullptr});
    std::vector<ZQGLShaderEntry*> list;
    for (ZQGLShaderEntry& entry : entries) list.push_back(&entry);
    return ZQOpenglCreateByShaders(list.data(), uint32_t(list.size()));
}

Picture filterWith(ZQOpenglHandle handle, const Picture& in) {
    Picture out(in.width, in.height, {7, 7, 7, 7});
    EXPECT_EQ(ZQOpenglFilter(handle, out.data(), in.width, in.height, 4, in.data(), 4.0f, 1.0f), 1);
    return out;
}

Picture transitionWith(ZQOpenglHandle handle, const Picture& from, const Picture& to, float time) {
    Picture out(from.width, from.height, {7, 7, 7, 7});
    EXPECT_EQ(ZQOpenglTransitionFilter(handle, out.data(), from.width, from.height, 4, from.data(), to.data(), 2.0f,
                                       time),
              1);
    return out;
}

ZQGLEffectEntry chainEntry(uint32_t kind, uint32_t id, float time) {
    ZQGLEffectEntry entry{};
    entry.kind = kind;
    entry.id = id;
    entry.duration = 2.0f;
    entry.time = time;
    return entry;
}

struct Size {
    int width;
    int height;
};
const Size kSizes[] = {{640, 360}, {97, 61}};

// The probe shaders below draw one colour over their whole 30 x 15 output: its corners and centre.
void expectEverywhere(const Picture& out, gltest::Rgba colour) {
    for (auto [x, y] : {std::pair{0, 0}, {29, 14}, {15, 7}})
        EXPECT_EQ(gltest::describe(out.at(x, y)), gltest::describe(colour)) << x << "," << y;
}

// Draws a probe shader over one input of 20 x 10 (colour 1, 2, 3) or two (20 x 10 of 40, 50, 60 and
// 12 x 6 of 70, 80, 90) into a 30 x 15 output, and expects `colour` everywhere.
void expectProbeDraws(const std::string& source, gltest::Rgba colour, int inputs) {
    ZQOpenglHandle handle = ZQOpenglCreateByFragment(source.c_str());
    ASSERT_NE(handle, nullptr);
    Picture out(30, 15);
    if (inputs == 1) {
        const Picture in(20, 10, {1, 2, 3, 255});
        ASSERT_EQ(ZQOpenglFilterOneChannel(handle, out.data(), 30, 15, 4, in.data(), 20, 10, 4), 1);
    } else {
        const Picture first(20, 10, {40, 50, 60, 255}), second(12, 6, {70, 80, 90, 255});
        ASSERT_EQ(ZQOpenglFilterChannels(handle, out.data(), 30, 15, 4, first.data(), 20, 10, 4, second.data(), 12,
                                         6, 4),
                  1);
    }
    expectEverywhere(out, colour);
    ZQOpenglDestroy(handle);
}

}  // namespace

TEST(BlurPasses, GaussianBlurMatchesTheOnePassKernelAloneAndInAChain) {
    REQUIRE_ENGINE();
    ZQOpenglHandle reference = callerPipeline({kOnePassGaussian.c_str()});
    ZQOpenglHandle gaussian = ZQOpenglCreateFilter(10);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(gaussian, nullptr);
    for (const Size size : kSizes) {
        const Picture in = Picture::noise(size.width, size.height, 31, true);
        const Picture expected = filterWith(reference, in);
        EXPECT_LE(gltest::maxDifference(filterWith(gaussian, in), expected), kTwoLevels) << size.width;

        ZQGLEffectEntry entry = chainEntry(ZQGL_EFFECT_FILTER, 10, 1.0f);
        ZQGLEffectEntry* list[] = {&entry};
        Picture chained(size.width, size.height);
        ASSERT_EQ(ZQOpenglEffect(list, 1, chained.data(), size.width, size.height, in.data(), nullptr), 1);
        EXPECT_LE(gltest::maxDifference(chained, expected), kTwoLevels) << "chain, " << size.width;
    }
    ZQOpenglDestroy(reference);
    ZQOpenglDestroyFilter(gaussian);
}

TEST(BlurPasses, BlurDissolveMatchesTheOnePassGridAtEveryStageAloneAndInAChain) {
    REQUIRE_ENGINE();
    ZQOpenglHandle reference = callerPipeline({kOnePassBlurDissolve.c_str()});
    ZQOpenglHandle dissolve = ZQOpenglCreateTransition(31);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(dissolve, nullptr);
    for (const Size size : kSizes) {
        const Picture from = Picture::noise(size.width, size.height, 5, true);
        const Picture to = Picture::noise(size.width, size.height, 6, true);
        for (float time : {0.0f, 0.3f, 1.0f, 1.9f}) {
            Picture expected(size.width, size.height);
            ZQOpenglSetTime(reference, time);
            ZQOpenglSetDuration(reference, 2.0f);
            ASSERT_EQ(ZQOpenglFilterChannels(reference, expected.data(), size.width, size.height, 4, from.data(),
                                             size.width, size.height, 4, to.data(), size.width, size.height, 4),
                      1);
            EXPECT_LE(gltest::maxDifference(transitionWith(dissolve, from, to, time), expected), kTwoLevels)
                << size.width << " at " << time;

            ZQGLEffectEntry entry = chainEntry(ZQGL_EFFECT_TRANSITION, 31, time);
            ZQGLEffectEntry* list[] = {&entry};
            Picture chained(size.width, size.height);
            ASSERT_EQ(ZQOpenglEffect(list, 1, chained.data(), size.width, size.height, from.data(), to.data()), 1);
            EXPECT_LE(gltest::maxDifference(chained, expected), kTwoLevels)
                << "chain, " << size.width << " at " << time;
        }
    }
    ZQOpenglDestroy(reference);
    ZQOpenglDestroyTransition(dissolve);
}

TEST(BlurPasses, BackgroundKindTwoMatchesTheOnePassKernelAtSizesNotDivisibleByFour) {
    REQUIRE_ENGINE();
    ZQOpenglHandle reference = callerPipeline({kOnePassBackgroundGaussian.c_str(), zqshaders::kBackground_composite});
    ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(2);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(fill, nullptr);
    for (const Size size : {Size{640, 360}, Size{642, 362}, Size{97, 61}}) {
        const Picture frame = Picture::noise(size.width, size.height, 17);
        // The landscape frame into a portrait output: most of the output is background.
        Picture expected(size.height, size.width), actual(size.height, size.width);
        ASSERT_EQ(ZQOpenglRenderBlurBackground(reference, expected.data(), size.height, size.width, 4, frame.data(),
                                               size.width, size.height),
                  1);
        ASSERT_EQ(ZQOpenglRenderBlurBackground(fill, actual.data(), size.height, size.width, 4, frame.data(),
                                               size.width, size.height),
                  1);
        EXPECT_LE(gltest::maxDifference(actual, expected), kTwoLevels) << size.width << "x" << size.height;
    }
    ZQOpenglDestroy(reference);
    ZQOpenglDestroyBlurBackground(fill);
}

TEST(BlurPasses, JumpGlowMatchesThe123SampleSmearOverItsWholeCycleAloneAndInAChain) {
    REQUIRE_ENGINE();
    ZQOpenglHandle reference = callerPipeline({kOnePassJumpGlow.c_str()});
    ZQOpenglHandle glow = ZQOpenglCreateFilter(11);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(glow, nullptr);
    // Inside each of the 19 windows (every shift and smear length), between windows, and in a later cycle.
    const float inWindows[] = {0.27f, 0.31f, 0.355f, 0.395f, 0.44f, 0.48f, 0.52f, 0.56f, 0.89f, 0.94f, 0.98f,
                               1.06f, 1.10f, 1.18f, 1.39f, 1.52f, 1.93f, 1.99f, 2.10f, 0.1f, 0.7f, 2.3f + 0.355f};
    struct Case {
        Size size;
        std::vector<float> times;
    };
    const Case cases[] = {{{640, 360}, std::vector<float>(std::begin(inWindows), std::end(inWindows))},
                          // The longest smears, a shift that is no whole number of rows, no smear.
                          {{1280, 720}, {0.355f, 0.56f, 1.18f, 0.7f}},
                          // A last block of rows cut short, where the column wraps.
                          {{33, 206}, {0.27f, 0.355f, 0.52f, 1.18f, 1.39f, 1.93f}},
                          // Pictures a row or a few high, where the smear reaches past a whole turn.
                          {{7, 1}, {0.355f, 0.27f}},
                          {{5, 3}, {0.355f, 0.27f, 1.52f}}};
    for (const Case& c : cases) {
        const Picture in = scene(c.size.width, c.size.height);
        for (float time : c.times) {
            Picture expected(c.size.width, c.size.height), actual(c.size.width, c.size.height);
            ASSERT_EQ(ZQOpenglFilter(reference, expected.data(), c.size.width, c.size.height, 4, in.data(), 4.0f, time), 1);
            ASSERT_EQ(ZQOpenglFilter(glow, actual.data(), c.size.width, c.size.height, 4, in.data(), 4.0f, time), 1);
            EXPECT_LE(gltest::maxDifference(actual, expected), kTwoLevels) << c.size.width << " at " << time;
        }
        ZQGLEffectEntry entry = chainEntry(ZQGL_EFFECT_FILTER, 11, c.times.front());
        entry.duration = 4.0f;
        ZQGLEffectEntry* list[] = {&entry};
        Picture chained(c.size.width, c.size.height), expected(c.size.width, c.size.height);
        ASSERT_EQ(ZQOpenglEffect(list, 1, chained.data(), c.size.width, c.size.height, in.data(), nullptr), 1);
        ASSERT_EQ(ZQOpenglFilter(reference, expected.data(), c.size.width, c.size.height, 4, in.data(), 4.0f,
                                 c.times.front()),
                  1);
        EXPECT_LE(gltest::maxDifference(chained, expected), kTwoLevels) << "chain, " << c.size.width;
    }
    ZQOpenglDestroy(reference);
    ZQOpenglDestroyFilter(glow);
}

TEST(BlurPasses, ColumnSumsBesideTheInputsHoldEachColumnsRunningSumAtEveryBlockEnd) {
    REQUIRE_ENGINE();
    // The probe writes, at output row k, the running sums at the end of block k (as the sums' own size
    // says) in levels: red as three bytes, alpha's lowest byte; rows past the last block are white. The
    // heights take the sums through no, one and two coarser steps and a last block cut short, and an input
    // narrower than the output is summed at the column under each pixel's centre.
    const std::string source = kPreamble + R"(
// ZQ_COLUMN_SUMS_BESIDE_INPUTS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 at = ivec2(fragCoord);
    if (at.y >= textureSize(iChannel[8], 0).y) {
        fragColor = vec4(1.0);
        return;
    }
    vec4 sum = floor(texelFetch(iChannel[8], at, 0) * 255.0 + 0.5);
    fragColor = vec4(floor(sum.r / 65536.0), mod(floor(sum.r / 256.0), 256.0), mod(sum.r, 256.0), mod(sum.a, 256.0)) / 255.0;
}
)" + kEntry;
    ZQOpenglHandle handle = ZQOpenglCreateByFragment(source.c_str());
    ASSERT_NE(handle, nullptr);
    struct Case {
        int inWidth;
        int width;
        int height;
    };
    constexpr int kBlock = 8;
    for (const Case c : {Case{7, 7, 1}, Case{7, 7, 16}, Case{7, 7, 17}, Case{20, 30, 61}, Case{9, 9, 200},
                         Case{5, 5, 250}, Case{3, 3, 1100}}) {
        const Picture in = Picture::noise(c.inWidth, c.height, uint32_t(c.height), true);
        Picture out(c.width, c.height);
        ASSERT_EQ(ZQOpenglFilterOneChannel(handle, out.data(), c.width, c.height, 4, in.data(), c.inWidth, c.height, 4),
                  1);
        const int blocks = (c.height + kBlock - 1) / kBlock;
        int wrong = 0;
        std::string firstWrong;
        for (int x = 0; x < c.width; ++x) {
            const int column = int((x + 0.5) / c.width * c.inWidth);
            int red = 0, alpha = 0;
            for (int y = 0; y < c.height; ++y) {
                red += in.at(column, y)[0];
                alpha += in.at(column, y)[3];
                if (y % kBlock != kBlock - 1 && y != c.height - 1) continue;
                const gltest::Rgba got = out.at(x, y / kBlock);
                const int gotRed = (got[0] * 256 + got[1]) * 256 + got[2], gotAlpha = got[3];
                if (gotRed == red && gotAlpha == alpha % 256) continue;
                if (wrong++ == 0)
                    firstWrong = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(gotRed) +
                                 " for " + std::to_string(red) + ", " + std::to_string(gotAlpha) + " for " +
                                 std::to_string(alpha % 256);
            }
            // The sums hold one row for each block and no more.
            if (blocks < c.height && out.at(x, blocks)[0] != 255 && wrong++ == 0)
                firstWrong = "a row past the blocks at column " + std::to_string(x);
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << ", first at " << firstWrong;
    }
    ZQOpenglDestroy(handle);
}

TEST(BlurPasses, ARowPassBesideTheInputsKeepsThemAndBindsItsPictureToTheLastUnit) {
    REQUIRE_ENGINE();
    // The row pass writes its own size; the main pass reads input 0 at its centre, the picture on unit 8
    // and the size it is told that picture has. Input 20 x 10, output 30 x 15: the picture is 30 x 10.
    const std::string source = kPreamble + R"(
// ZQ_ROW_PASS_BESIDE_INPUTS
#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(iResolution.xy, iChannelResolution[0].xy) / 255.0;
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 row = texelFetch(iChannel[8], ivec2(0), 0);
    fragColor = vec4(texture(iChannel[0], vec2(0.5)).r, row.gb, iChannelResolution[8].x / 255.0);
}
#endif
)" + kEntry;
    expectProbeDraws(source, {1, 10, 20, 30}, 1);
}

TEST(BlurPasses, ARowPassThatDiscardsLeavesItsSkippedPixelsClearInAReusedPicture) {
    REQUIRE_ENGINE();
    // The first program's row pass fills its picture with white; the second, of the same size, discards
    // the left half of its own. Row-pass pictures are kept for the next draw of that size, and only a row
    // pass that writes every pixel skips clearing it: the discarded half must come out cleared (opaque
    // black, the engine's clear colour), not white.
    const std::string fills = kPreamble + R"(
#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = vec4(1.0); }
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = texelFetch(iChannel[0], ivec2(fragCoord), 0); }
#endif
)" + kEntry;
    const std::string discards = kPreamble + R"(
#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    if (fragCoord.x < 8.0) discard;
    fragColor = vec4(0.5);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = texelFetch(iChannel[0], ivec2(fragCoord), 0); }
#endif
)" + kEntry;
    ZQOpenglHandle first = ZQOpenglCreateByFragment(fills.c_str());
    ZQOpenglHandle second = ZQOpenglCreateByFragment(discards.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const Picture in = Picture::noise(16, 4, 3);
    Picture white(16, 4), out(16, 4);
    ASSERT_EQ(ZQOpenglFilterOneChannel(first, white.data(), 16, 4, 4, in.data(), 16, 4, 4), 1);
    ASSERT_EQ(white.at(0, 0), (gltest::Rgba{255, 255, 255, 255}));
    ASSERT_EQ(ZQOpenglFilterOneChannel(second, out.data(), 16, 4, 4, in.data(), 16, 4, 4), 1);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(out.at(3, y), (gltest::Rgba{0, 0, 0, 255})) << y;
        EXPECT_NEAR(out.at(12, y)[0], 128, 1) << y;
    }
    ZQOpenglDestroy(first);
    ZQOpenglDestroy(second);
}

TEST(BlurPasses, AJointRowPassDrawsAllInputsOnceIntoInputZerosPlace) {
    REQUIRE_ENGINE();
    // The row pass writes input 0's red, input 1's green, its own height and input 1's width; the main
    // pass reads that through input 0 and adds the width it is told input 0 now has. Inputs 20 x 10 and
    // 12 x 6, output 30 x 15: the one picture is 30 x 10.
    const std::string source = kPreamble + R"(
// ZQ_ROW_PASS_JOINT
#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(texture(iChannel[0], vec2(0.5)).r, texture(iChannel[1], vec2(0.5)).g,
                     vec2(iResolution.y, iChannelResolution[1].x) / 255.0);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 row = texture(iChannel[0], vec2(0.5));
    fragColor = vec4(row.rgb, iChannelResolution[0].x / 255.0);
}
#endif
)" + kEntry;
    expectProbeDraws(source, {40, 80, 10, 30}, 2);
}

TEST(BlurPasses, APrePassDrawsAllInputsIntoOnePictureOfInputZerosSizeThatIsTheOnlyInputAfter) {
    REQUIRE_ENGINE();
    // The pre-pass writes input 0's red, input 1's green and its own size; the main pass reads that through
    // input 0 and adds up the heights it is told input 0 has and the width input 1 has. Inputs 20 x 10 and
    // 12 x 6, output 30 x 15: the picture is 20 x 10, and input 1 is gone.
    const std::string source = kPreamble + R"(
#ifdef ZQ_PRE_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(texture(iChannel[0], vec2(0.5)).r, texture(iChannel[1], vec2(0.5)).g, iResolution.xy / 255.0);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 picture = texture(iChannel[0], vec2(0.5));
    fragColor = vec4(picture.rgb, (iChannelResolution[0].y + iChannelResolution[1].x) / 255.0);
}
#endif
)" + kEntry;
    expectProbeDraws(source, {40, 80, 20, 10}, 2);
}

TEST(BlurPasses, ARowPassDrawsAtTheOutputsWidthAndTheInputsHeightAndReplacesTheInput) {
    REQUIRE_ENGINE();
    // The row pass writes its own size and its input's width; the main pass reads them back through input 0
    // and adds the width it is told input 0 has. Input 20 x 10, output 30 x 15: the row picture is 30 x 10.
    const std::string source = kPreamble + R"(
#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(iResolution.xy, iChannelResolution[0].xy) / 255.0;
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(texture(iChannel[0], vec2(0.5)).rgb, iChannelResolution[0].x / 255.0);
}
#endif
)" + kEntry;
    expectProbeDraws(source, {30, 10, 20, 30}, 1);
}

namespace {

// A caller's source with a same-size form. That form's pre-pass writes each pixel's own column and row
// and input 0's blue, four columns a fragment; its main pass reads them back through the picture split by
// column and adds 1 to the blue, four rows a fragment. The ordinary form writes 200, 201, 202 everywhere.
const std::string kSameSizeProbe = R"(#version 150
uniform vec3 iResolution;
uniform sampler2D iChannel[9];
uniform sampler2DArray iColumns;
#if defined(ZQ_COLUMNS_OUTPUT)
out vec4 zqColumns[4];
#elif defined(ZQ_ROWS_OUTPUT)
out vec4 zqRows[4];
#else
out vec4 fragColor;
#endif
#if defined(ZQ_SAME_SIZE) && defined(ZQ_PRE_PASS)
void main() {
    for (int m = 0; m < 4; ++m) {
        ivec2 p = ivec2(4 * int(gl_FragCoord.x) + m, int(gl_FragCoord.y));
        float blue = texelFetch(iChannel[0], min(p, ivec2(iResolution.xy) - 1), 0).b;
        vec4 colour = vec4(vec2(p) / 255.0, blue, 1.0);
        if (m == 0) zqColumns[0] = colour;
        if (m == 1) zqColumns[1] = colour;
        if (m == 2) zqColumns[2] = colour;
        if (m == 3) zqColumns[3] = colour;
    }
}
#elif defined(ZQ_SAME_SIZE)
void main() {
    for (int m = 0; m < 4; ++m) {
        ivec2 p = ivec2(int(gl_FragCoord.x), 4 * int(gl_FragCoord.y) + m);
        ivec2 q = min(p, ivec2(iResolution.xy) - 1);
        vec4 colour = texelFetch(iColumns, ivec3(q.x >> 2, q.y, q.x & 3), 0) + vec4(0.0, 0.0, 1.0 / 255.0, 0.0);
        if (m == 0) zqRows[0] = colour;
        if (m == 1) zqRows[1] = colour;
        if (m == 2) zqRows[2] = colour;
        if (m == 3) zqRows[3] = colour;
    }
}
#elif defined(ZQ_PRE_PASS)
void main() { fragColor = vec4(1.0); }
#else
void main() { fragColor = vec4(200.0, 201.0, 202.0, 255.0) / 255.0; }
#endif
)";

// Whether every pixel of `out` holds its own column and row and a blue of 101.
void expectOwnCoordinates(const Picture& out) {
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            ASSERT_EQ(gltest::describe(out.at(x, y)), gltest::describe({uint8_t(x), uint8_t(y), 101, 255}))
                << x << "," << y;
}

}  // namespace

TEST(BlurPasses, ASameSizeFormDrawsFourColumnsThenFourRowsOnlyWhenInputZeroHasTheOutputsSizeAndIsLast) {
    REQUIRE_ENGINE();
    ZQOpenglHandle probe = ZQOpenglCreateByFragment(kSameSizeProbe.c_str());
    ASSERT_NE(probe, nullptr);
    const Picture in(13, 7, {0, 0, 100, 255}), other(5, 3, {9, 9, 9, 255});
    // Sizes that are not multiples of four: the last group of columns and of rows is short.
    Picture out(13, 7);
    ASSERT_EQ(ZQOpenglFilter(probe, out.data(), 13, 7, 4, in.data(), 1.0f, 0.0f), 1);
    expectOwnCoordinates(out);
    Picture two(13, 7);
    ASSERT_EQ(ZQOpenglFilterChannels(probe, two.data(), 13, 7, 4, in.data(), 13, 7, 4, other.data(), 5, 3, 4), 1);
    expectOwnCoordinates(two);

    const gltest::Rgba ordinary{200, 201, 202, 255};
    Picture larger(17, 9);
    ASSERT_EQ(ZQOpenglFilterChannels(probe, larger.data(), 17, 9, 4, in.data(), 13, 7, 4, other.data(), 5, 3, 4), 1);
    EXPECT_EQ(gltest::describe(larger.at(16, 8)), gltest::describe(ordinary)) << "input 0 of another size";
    Picture rgb(13, 7);
    ASSERT_EQ(ZQOpenglFilter(probe, rgb.data(), 13, 7, 3, in.data(), 1.0f, 0.0f), 1);
    EXPECT_EQ(int(rgb.data()[0]), 200) << "three channels";
    ZQOpenglDestroy(probe);

    // Followed by a copy, the program is not the last: its ordinary form draws.
    ZQOpenglHandle chain = callerPipeline({kSameSizeProbe.c_str(), ""});
    ASSERT_NE(chain, nullptr);
    Picture chained(13, 7);
    ASSERT_EQ(ZQOpenglFilter(chain, chained.data(), 13, 7, 4, in.data(), 1.0f, 0.0f), 1);
    EXPECT_EQ(gltest::describe(chained.at(12, 6)), gltest::describe(ordinary));
    ZQOpenglDestroy(chain);
}

TEST(BlurPasses, ARowPassOrPrePassThatDoesNotCompileFailsTheBuild) {
    REQUIRE_ENGINE();
    for (const std::string pass : {"ZQ_ROW_PASS", "ZQ_PRE_PASS"}) {
        const std::string source = kPreamble + "#ifdef " + pass + R"(
this is not glsl
#endif
void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = vec4(1.0); }
)" + kEntry;
        EXPECT_EQ(ZQOpenglCreateByFragment(source.c_str()), nullptr) << pass;
    }
}

namespace {

// The kept row-pass targets, read on the rendering thread: {count, bytes}.
std::pair<size_t, size_t> keptTargets() {
    const auto server = ZQOpenglServer::current();
    if (!server) return {0, 0};
    const boost::any answer = server->invoke([] {
        ZQRenderTargetPool& pool = ZQOpenglServer::renderingServer()->renderTargets();
        return boost::any(std::pair<size_t, size_t>(pool.kept(), pool.keptBytes()));
    });
    return boost::any_cast<std::pair<size_t, size_t>>(answer);
}

}  // namespace

TEST(BlurPasses, RowPassTargetsAreReusedAndKeptWithinTheirLimits) {
    REQUIRE_ENGINE();
    ZQOpenglHandle dissolve = ZQOpenglCreateTransition(31);
    ASSERT_NE(dissolve, nullptr);
    const Picture from = Picture::noise(64, 36, 1), to = Picture::noise(64, 36, 2);
    transitionWith(dissolve, from, to, 1.0f);
    const auto afterOne = keptTargets();
    for (int i = 0; i < 5; ++i) transitionWith(dissolve, from, to, 1.0f);
    EXPECT_EQ(keptTargets(), afterOne) << "renders of one size reuse their target";

    // Row pictures of 4096 x 2304 and 4000 x 2304 (36 and 35 MB) are more than the pool keeps together.
    for (int width : {4096, 4000}) {
        const Picture bigFrom(width, 2304, {10, 20, 30, 255}), bigTo(width, 2304, {200, 100, 0, 255});
        const Picture out = transitionWith(dissolve, bigFrom, bigTo, 1.0f);
        EXPECT_LE(gltest::difference(out.at(2000, 1000), {105, 60, 15, 255}), gltest::kTolerance) << width;
    }
    const auto afterBig = keptTargets();
    EXPECT_LE(afterBig.first, ZQRenderTargetPool::kKept);
    EXPECT_LE(afterBig.second, ZQRenderTargetPool::kKeptBytes);
    EXPECT_GE(afterBig.first, 1u);
    ZQOpenglDestroyTransition(dissolve);
}
