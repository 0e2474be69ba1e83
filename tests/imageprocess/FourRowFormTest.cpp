// The effects that draw four rows a fragment when their input has the output's size. Those restructured
// to share their reads or their work (dilate, erode, colour pencil, pencil sketch, frosted glass,
// snowfall) give what their earlier one-pixel shaders gave, within 2 levels: rendered alone (the four-row
// form) and as the only entry of an effect chain (the one-pixel form), at a preview size, at sizes that
// are no multiple of four and at a picture a few pixels across; the earlier shaders are kept below as the
// reference. Every built-in filter and transition with a four-row form gives what its one-pixel form
// gives, over its whole course.
#include "GlTestSupport.h"

#include "ImageProcess/ZQShaderSources.h"

#include <string>
#include <vector>

using gltest::Picture;

namespace four_row_form {

constexpr int kTwoLevels = 2;

const std::string kPreamble = R"(#version 150
uniform vec3 iResolution;
uniform float iDuration;
uniform float iTime;
uniform vec3 iChannelResolution[9];
uniform sampler2D iChannel[9];
out vec4 fragColor;
#define iAspect (iResolution.x / iResolution.y)
)";

const std::string kEntry = R"(
void main() { mainImage(fragColor, gl_FragCoord.xy); }
)";

const std::string kOnePixelColourPencil = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 centre = fragCoord / iResolution.xy + vec2(px.x, 0.0);
    vec3 c = texture(iChannel[0], centre).rgb;
    vec3 e = vec3(0.0);
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            e = max(e, texture(iChannel[0], centre + vec2(i, j) * px).rgb - c);
        }
    }
    vec3 s = sqrt(255.0 * c) + 1.0;
    fragColor = vec4(c + (1.0 - c) * 1.4 * s / (2.0 * s + 255.0 * e), 1.0);
}
)" + kEntry;

const std::string kOnePixelDilate = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec4 result = vec4(0.0);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) result = max(result, texture(iChannel[0], uv + vec2(i, j) * px));
    fragColor = result;
}
)" + kEntry;

const std::string kOnePixelErode = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec4 result = vec4(1.0);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) result = min(result, texture(iChannel[0], uv + vec2(i, j) * px));
    fragColor = result;
}
)" + kEntry;

const std::string kOnePixelFrostedGlass = kPreamble + R"(
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 spread = vec2(0.04 / iAspect, 0.04);
    float r = sin(dot(uv, vec2(1233.224, 1743.335)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        float x = (r - 0.5) * 2.0;
        r = fract(3712.65 * r + 0.61432);
        float y = (r - 0.5) * 2.0;
        sum += texture(iChannel[0], uv + spread * vec2(x, y));
    }
    fragColor = sum / 32.0;
}
)" + kEntry;

const std::string kOnePixelPencilSketch = kPreamble + R"(
float greyAt(vec2 p) {
    vec3 c = texture(iChannel[0], p).rgb * 255.0;
    return (c.b + 2.0 * c.g + c.r) / 4.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    float g0 = greyAt(uv);
    float brightest = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) brightest = max(brightest, greyAt(uv + vec2(i, j) * px));
    float v = min(255.0, g0 * 256.0 / (brightest + 8.0));
    float o = v < 128.0 ? v * g0 / 128.0 : 255.0 - (255.0 - v) * (255.0 - g0) / 128.0;
    fragColor = vec4(vec3(o / 255.0), 1.0);
}
)" + kEntry;

const std::string kOnePixelSnowfall = kPreamble + R"(
vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

// 1 at a cell's jittered point, falling with the distance to the nearest point.
float cells(vec2 p, float jitter) {
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float best = 8.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 o = vec2(i, j);
            vec2 r = o + 0.5 + jitter * (hash2(cell + o) - 0.5) - f;
            best = min(best, dot(r, r));
        }
    }
    return 1.0 - sqrt(best);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 p = vec2(uv.x * iAspect, uv.y);
    float A = clamp(p.x - 0.3 * uv.y, 0.0, 1.0);
    const float kScale[5] = float[5](8.0, 6.0, 4.0, 3.0, 1.2);
    const float kThreshold[5] = float[5](0.998, 0.995, 0.99, 0.98, 0.98);
    const float kStrength[5] = float[5](1.0, 0.85, 0.65, 0.4, 0.25);
    const float kSpeed[5] = float[5](0.1, 0.2, 0.4, 0.6, 1.0);
    const float kThin[5] = float[5](1.0, 0.8, 0.6, 1.0, 1.0);
    float s = 0.0;
    for (int i = 0; i < 5; ++i) {
        vec2 q = p * kScale[i] + vec2(-1.8, 0.9) * iTime * kSpeed[i];
        float flake = smoothstep(kThreshold[i], 1.0, cells(q, 0.8));
        s += kStrength[i] * (1.0 - kThin[i] * A) * flake;
    }
    vec4 c = texture(iChannel[0], uv);
    vec4 snow = vec4(vec3(0.9, 1.0, 1.1) * (s + 0.55), 1.0);
    fragColor = mix(c, snow, clamp(s, 0.0, 1.0));
}
)" + kEntry;

struct Size {
    int width;
    int height;
};

struct FormCase {
    const char* name;
    ZQGL_FILTER id;
    const std::string* reference;
    std::vector<float> times;
    std::vector<Size> sizes;
};

const std::vector<Size> kSizes = {{640, 360}, {97, 61}, {6, 3}};

const FormCase kCases[] = {
    {"dilate", 4, &kOnePixelDilate, {0.0f}, kSizes},
    {"erode", 7, &kOnePixelErode, {0.0f}, kSizes},
    {"colour pencil", 3, &kOnePixelColourPencil, {0.0f}, kSizes},
    {"pencil sketch", 24, &kOnePixelPencilSketch, {0.0f}, kSizes},
    {"frosted glass", 9, &kOnePixelFrostedGlass, {0.0f}, kSizes},
    // Flakes at rest and drifted; pictures of 24 rows or fewer, whose cells are under three rows high.
    {"snowfall", 25, &kOnePixelSnowfall, {0.0f, 1.3f, 7.7f}, {{640, 360}, {97, 61}, {40, 24}, {9, 5}}},
};

class FourRowForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(FourRowForm, MatchesTheOnePixelShaderAloneAndInAChain) {
    REQUIRE_ENGINE();
    const FormCase& c = GetParam();
    std::vector<ZQGLShaderEntry> entries{{nullptr, c.reference->c_str(), nullptr}};
    ZQGLShaderEntry* list[] = {&entries[0]};
    ZQOpenglHandle reference = ZQOpenglCreateByShaders(list, 1);
    ZQOpenglHandle effect = ZQOpenglCreateFilter(c.id);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(effect, nullptr);
    bool changed = false;
    for (const Size size : c.sizes) {
        const Picture in = Picture::noise(size.width, size.height, 23, true);
        for (float time : c.times) {
            Picture expected(size.width, size.height), alone(size.width, size.height, {7, 7, 7, 7});
            ASSERT_EQ(ZQOpenglFilter(reference, expected.data(), size.width, size.height, 4, in.data(), 10.0f, time),
                      1);
            ASSERT_EQ(ZQOpenglFilter(effect, alone.data(), size.width, size.height, 4, in.data(), 10.0f, time), 1);
            EXPECT_LE(gltest::maxDifference(alone, expected), kTwoLevels)
                << size.width << "x" << size.height << " at " << time;
            changed = changed || gltest::maxDifference(expected, in) > 10 * kTwoLevels;

            ZQGLEffectEntry entry{};
            entry.kind = ZQGL_EFFECT_FILTER;
            entry.id = c.id;
            entry.duration = 10.0f;
            entry.time = time;
            ZQGLEffectEntry* chain[] = {&entry};
            Picture chained(size.width, size.height, {7, 7, 7, 7});
            ASSERT_EQ(ZQOpenglEffect(chain, 1, chained.data(), size.width, size.height, in.data(), nullptr), 1);
            EXPECT_LE(gltest::maxDifference(chained, expected), kTwoLevels)
                << "chain, " << size.width << "x" << size.height << " at " << time;
        }
    }
    // The effect did change the pictures compared.
    EXPECT_TRUE(changed);
    ZQOpenglDestroy(reference);
    ZQOpenglDestroyFilter(effect);
}

INSTANTIATE_TEST_SUITE_P(Filters, FourRowForm, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// Renders built-in effect `id` of `kind` at `time` of 2 s alone (its four-row form, where it has one) and
// as the only entry of a chain (its one-pixel form); the largest difference between the two.
int formsDiffer(ZQGL_EFFECT_TYPE kind, uint32_t id, const Picture& from, const Picture& to, float time) {
    const int w = from.width, h = from.height;
    Picture alone(w, h, {7, 7, 7, 7}), chained(w, h, {9, 9, 9, 9});
    if (kind == ZQGL_EFFECT_FILTER) {
        ZQOpenglHandle filter = ZQOpenglCreateFilter(id);
        EXPECT_NE(filter, nullptr);
        EXPECT_EQ(ZQOpenglFilter(filter, alone.data(), w, h, 4, from.data(), 2.0f, time), 1);
        ZQOpenglDestroyFilter(filter);
    } else {
        ZQOpenglHandle transition = ZQOpenglCreateTransition(id);
        EXPECT_NE(transition, nullptr);
        EXPECT_EQ(ZQOpenglTransitionFilter(transition, alone.data(), w, h, 4, from.data(), to.data(), 2.0f, time),
                  1);
        ZQOpenglDestroyTransition(transition);
    }
    ZQGLEffectEntry entry{};
    entry.kind = kind;
    entry.id = id;
    entry.duration = 2.0f;
    entry.time = time;
    ZQGLEffectEntry* chain[] = {&entry};
    EXPECT_EQ(ZQOpenglEffect(chain, 1, chained.data(), w, h, from.data(), to.data()), 1);
    return gltest::maxDifference(alone, chained);
}

TEST(FourRowForms, EveryEffectWithOneGivesWhatItsOnePixelFormGivesOverItsWholeCourse) {
    REQUIRE_ENGINE();
    // No multiple of four in either direction: the last group of rows is short.
    const Picture from = Picture::noise(97, 61, 41, true), to = Picture::noise(97, 61, 42, true);
    const float times[] = {0.0f, 0.13f, 0.5f, 0.97f, 1.0f, 1.43f, 1.85f, 2.0f};
    for (ZQGL_EFFECT_TYPE kind : {ZQGL_EFFECT_FILTER, ZQGL_EFFECT_TRANSITION}) {
        const uint32_t count = kind == ZQGL_EFFECT_FILTER ? 28 : 59;
        for (uint32_t id = 1; id <= count; ++id) {
            const char* source = kind == ZQGL_EFFECT_FILTER ? get_filter_source(id) : get_transition_source(id);
            ASSERT_NE(source, nullptr) << id;
            if (std::string(source).find("ZQ_SAME_SIZE") == std::string::npos) continue;
            for (float time : times)
                EXPECT_LE(formsDiffer(kind, id, from, to, time), kTwoLevels)
                    << (kind == ZQGL_EFFECT_FILTER ? "filter " : "transition ") << id << " at " << time;
        }
    }
}

}  // namespace four_row_form
