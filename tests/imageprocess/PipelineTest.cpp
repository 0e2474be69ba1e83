// Effect pipelines through the exported functions: id checks, shader programs and their caches, caller
// shaders (source, file, default), stored uniforms, the render forms, the effect chain and argument checks.
// Pixel expectations come from filters whose result is known exactly (invert, greyscale, mirror, the
// strobe at a given time); tolerance 1 per channel.
#include "GlTestSupport.h"

#include "ImageProcess/ZQOpenglImpl.h"
#include "ImageProcess/ZQShaderSources.h"
#include "ImageProcess/writelog.h"

#include <QTemporaryDir>

#include <boost/any.hpp>

#include <fstream>
#include <sstream>

using gltest::Picture;
using gltest::Rgba;

namespace {

using gltest::kTolerance;
constexpr ZQGL_FILTER kStrobe = 8, kGreyscale = 12, kMirrorLeft = 15, kInvert = 17;

// Value-initialisation zeroes whatever fields are not assigned below. The defaults describe time 0
// of a duration of 1, so a progress computed as time over duration never divides by zero unless a
// caller asks for it.
ZQGLEffectEntry entry(uint32_t kind, uint32_t id, float time = 0.0f, float duration = 1.0f, uint32_t input = 0) {
    ZQGLEffectEntry e{};
    e.kind = kind;
    e.id = id;
    e.time = time;
    e.duration = duration;
    e.input = input;
    return e;
}

// A complete fragment source of the caller's own: input 0 times "gain" (1 unless set).
const char* kGainSource = R"(#version 150
uniform sampler2D iChannel[9];
uniform vec3 iResolution;
uniform float gain;
out vec4 fragColor;
void main() {
    vec4 c = texture(iChannel[0], gl_FragCoord.xy / iResolution.xy);
    fragColor = vec4(c.rgb * gain, c.a);
})";

// Gives an empty string when the file cannot be opened, so a log that was never created fails the
// searches made in it instead of stopping the test here.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The output starts as all sevens, so a call that answers 1 without drawing does not pass for a
// result. EXPECT is used because the ASSERT macros need a function returning void; after a failure
// the caller still gets the sevens.
Picture render(ZQOpenglHandle handle, const Picture& in, float duration = 1.0f, float time = 0.0f) {
    Picture out(in.width, in.height, {7, 7, 7, 7});
    EXPECT_EQ(ZQOpenglFilter(handle, out.data(), in.width, in.height, 4, in.data(), duration, time), 1);
    return out;
}

// Alpha is kept: {10, 20, 30, 255} becomes {245, 235, 225, 255}.
Rgba inverted(Rgba c) { return {255 - c[0], 255 - c[1], 255 - c[2], c[3]}; }

// ---------------------------------------------------------------------------------------------------------
TEST(EffectIds, OnlyIdsWithASourceBuild) {
    REQUIRE_ENGINE();
    // Filter ids run from 1 to 28. The refused values sit directly outside that range, plus the
    // largest 32-bit value, which is what -1 becomes as an unsigned id.
    for (ZQGL_FILTER id : {0u, 29u, 0xFFFFFFFFu}) EXPECT_EQ(ZQOpenglCreateFilter(id), nullptr) << id;
    for (ZQGL_FILTER id : {1u, 28u}) {
        ZQOpenglHandle handle = ZQOpenglCreateFilter(id);
        EXPECT_NE(handle, nullptr) << id;
        ZQOpenglDestroyFilter(handle);
    }
    for (ZQGL_TRANSITION id : {0u, 60u, 0xFFFFFFFFu}) EXPECT_EQ(ZQOpenglCreateTransition(id), nullptr) << id;
    EXPECT_EQ(get_transition_source(0), nullptr);
    EXPECT_EQ(get_transition_source(60), nullptr);
    EXPECT_EQ(get_filter_source(29), nullptr);
    // Transition 58 is the one the rendering tests below rely on, so its build is required here
    // and not left to the tolerant loop.
    ZQOpenglHandle wipe = ZQOpenglCreateTransition(58);
    EXPECT_NE(wipe, nullptr);
    ZQOpenglDestroyTransition(wipe);
    // A transition whose source is not in the table yet fails like an unknown id.
    for (ZQGL_TRANSITION id = 1; id < 60; ++id) {
        if (get_transition_source(id) == nullptr) {
            EXPECT_EQ(ZQOpenglCreateTransition(id), nullptr) << id;
        }
    }
}

// Provokes one message of each sort and then searches the log file for the exact texts, so
// rewording a message or changing its CR LF ending breaks this test.
TEST(EffectIds, RejectionsAndCompileErrorsReachTheEngineLog) {
    REQUIRE_ENGINE();
    QTemporaryDir dir;
    const std::string path = dir.filePath("openGlLog.log").toStdString();
    // The log ignores a second enable, as its own test shows, so this path takes effect only if
    // nothing in the process has switched the log on before.
    InitLogNew(path.c_str(), 1);
    EXPECT_EQ(ZQOpenglCreateFilter(29), nullptr);
    EXPECT_EQ(ZQOpenglCreateTransition(60), nullptr);
    // The body is not valid GLSL, so the failure comes from the compiler and not from an id or
    // argument check.
    EXPECT_EQ(ZQOpenglCreateByFragment("#version 150\nvoid main() { this is not glsl; }"), nullptr);
    EXPECT_EQ(ZQOpenglRenderBlurBackground(nullptr, nullptr, 1, 1, 4, nullptr, 1, 1), 0);
    const std::string log = readFile(path);
    EXPECT_NE(log.find("filter is valid\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("transition is valid\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("glCompileShader: "), std::string::npos) << log;
    EXPECT_NE(log.find("ptr is null\r\n"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------------------------------------
TEST(ShaderPrograms, CachedBuiltInProgramsAreSharedAndOutliveTheirPipelines) {
    REQUIRE_ENGINE();
    ZQGLEffectEntry grey = entry(ZQGL_EFFECT_FILTER, kGreyscale);
    ZQGLEffectEntry* list[] = {&grey};
    // Two handles built from the same list must report the same program id, which shows that the
    // second build took the program from the cache.
    ZQOpenglHandle first = ZQOpenglCreateEffect(list, 1);
    ZQOpenglHandle second = ZQOpenglCreateEffect(list, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto ids = static_cast<ZQOpenglImpl*>(first)->programIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_EQ(static_cast<ZQOpenglImpl*>(second)->programIds(), ids);
    // Destroyed before the second handle draws: if a pipeline deleted the cached programs it uses,
    // the render below would have no program left.
    ZQOpenglDestroy(first);
    const Picture in(4, 4, {200, 100, 50, 255});
    Picture out(4, 4);
    ASSERT_EQ(ZQOpenglRenderEffect(second, list, 1, out.data(), 4, 4, in.data(), nullptr), 1);
    // 124 follows from the weights 0.299, 0.587 and 0.114: 59.8 + 58.7 + 5.7 = 124.2. The test
    // allows one step for rounding.
    EXPECT_LE(gltest::difference(out.at(2, 2), {124, 124, 124, 255}), kTolerance);
    ZQOpenglDestroy(second);
}

TEST(ShaderPrograms, OwnProgramsAreSeparateAndTheirShaderObjectsAreReleasedAfterLinking) {
    REQUIRE_ENGINE();
    auto server = ZQOpenglServer::current();
    ASSERT_TRUE(server);
    // GL calls need the engine's context, so they go through the server's invoke. The lambda
    // gathers its verdict in one bool, and the gtest checks are made outside on the returned
    // value.
    const boost::any result = server->invoke([] {
        ZQShaderProgram a, b;
        bool ok = a.buildsource("", get_filter_source(kInvert)) && b.buildsource("", get_filter_source(kInvert));
        ok = ok && a.id() != b.id();
        // Room for four although two are expected, so that a surplus shader would show in the
        // count.
        GLuint shaders[4] = {0, 0, 0, 0};
        GLsizei count = 0;
        // glDeleteShader on an attached shader only flags it, and the object lives until the
        // program lets go of it. The shaders are therefore still listed here, and the delete flag
        // is what proves the release was requested.
        glGetAttachedShaders(a.id(), 4, &count, shaders);
        for (GLsizei i = 0; i < count; ++i) {
            GLint deleted = GL_FALSE;
            glGetShaderiv(shaders[i], GL_DELETE_STATUS, &deleted);
            ok = ok && deleted == GL_TRUE;  // gone with the program, nothing left behind
        }
        // The count is part of the verdict because the loop above would pass without looking at
        // anything if no shader were attached.
        return boost::any(ok && count == 2);
    });
    ASSERT_FALSE(result.empty());
    EXPECT_TRUE(boost::any_cast<bool>(result));
}

TEST(ShaderPrograms, VectorUniformsSetWholeElementsOnly) {
    REQUIRE_ENGINE();
    const boost::any result = ZQOpenglServer::current()->invoke([] {
        ZQShaderProgram program;
        // The shader adds both array elements into its output. An element that does not contribute
        // may be dropped by the linker, and reading it back would then fail.
        const bool built = program.buildsource("", R"(#version 150
uniform vec3 v[2];
out vec4 fragColor;
void main() { fragColor = vec4(v[0] + v[1], 1.0); })");
        if (!built) return boost::any(std::string("no build"));
        // The glUniform calls write to the program in use, so it must be bound before the values
        // are set.
        program.use(true);
        // Six floats at three per element fill two elements: v[0] = 1 2 3 and v[1] = 4 5 6.
        program.uniform_fv(3, "v", {1, 2, 3, 4, 5, 6});
        program.uniform_fv(5, "v", {9, 9, 9, 9, 9});  // no setter of 5 components: nothing changes
        program.uniform_fv(3, "unused", {1, 2, 3});    // a name the program lacks: skipped
        float first[3], second[3];
        glGetUniformfv(program.id(), glGetUniformLocation(program.id(), "v[0]"), first);
        glGetUniformfv(program.id(), glGetUniformLocation(program.id(), "v[1]"), second);
        program.use(false);
        std::ostringstream text;
        // glGetError comes last, so an error raised by any of the calls above, including the two
        // that should be skipped, turns the trailing 0 into another number.
        text << first[0] << " " << first[1] << " " << first[2] << " " << second[0] << " " << second[1] << " "
             << second[2] << " error " << glGetError();
        return boost::any(text.str());
    });
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(boost::any_cast<std::string>(result), "1 2 3 4 5 6 error 0");
}

// ---------------------------------------------------------------------------------------------------------
TEST(CallerShaders, EmptyTextsSelectTheDefaultCopyShaders) {
    REQUIRE_ENGINE();
    // Random alpha makes the comparison cover the fourth channel too; opaque noise would not
    // notice a shader that forces alpha to 255.
    const Picture in = Picture::noise(9, 7, 1, true);
    for (ZQOpenglHandle handle : {ZQOpenglCreateByFragment(""), ZQOpenglCreateByShader("", "")}) {
        ASSERT_NE(handle, nullptr);
        EXPECT_LE(gltest::maxDifference(render(handle, in), in), kTolerance);
        ZQOpenglDestroy(handle);
    }
    // A null pointer is refused here, unlike a null vertex text inside a ZQGLShaderEntry, which a
    // later test uses successfully.
    EXPECT_EQ(ZQOpenglCreateByShader(nullptr, ""), nullptr);
    EXPECT_EQ(ZQOpenglCreateByFragment(nullptr), nullptr);
}

TEST(CallerShaders, ATextNamingAFileIsReadFromItAndOtherTextIsSource) {
    REQUIRE_ENGINE();
    QTemporaryDir dir;
    const std::string path = dir.filePath("gain.frag").toStdString();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine reads it.
    std::ofstream(path) << kGainSource;
    const Picture in(4, 4, {100, 60, 20, 255});

    ZQOpenglHandle fromFile = ZQOpenglCreateByFragment(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    // The value is stored in the pipeline and takes effect when it renders: 100, 60, 20 times 0.5
    // gives 50, 30, 10.
    static_cast<ZQOpenglImpl*>(fromFile)->SetUniform("gain", 1, {0.5f});
    EXPECT_LE(gltest::difference(render(fromFile, in).at(1, 1), {50, 30, 10, 255}), kTolerance);
    ZQOpenglDestroy(fromFile);

    ZQOpenglHandle fromSource = ZQOpenglCreateByShader("", kGainSource);
    ASSERT_NE(fromSource, nullptr);
    // Every input channel stays below 128, so doubling does not clip: 100, 60, 20 becomes 200,
    // 120, 40.
    static_cast<ZQOpenglImpl*>(fromSource)->SetUniform("gain", 1, {2.0f});
    EXPECT_LE(gltest::difference(render(fromSource, in).at(1, 1), {200, 120, 40, 255}), kTolerance);
    ZQOpenglDestroy(fromSource);

    // A path that names nothing is taken as source, which does not compile.
    EXPECT_EQ(ZQOpenglCreateByFragment((path + ".missing").c_str()), nullptr);
    // A directory is not a shader file either.
    EXPECT_EQ(ZQOpenglCreateByFragment(dir.path().toStdString().c_str()), nullptr);
}

// The callback receives nothing but the program id, so its calls are counted in a global. A test
// must reset it before rendering.
int g_callbackCalls = 0;
// glUniform1f acts on the program currently in use, so this works only if the engine binds the
// program before it calls back.
void halveGain(uint32_t program) {
    ++g_callbackCalls;
    glUniform1f(glGetUniformLocation(program, "gain"), 0.5f);
}

TEST(CallerShaders, ProgramsDrawInListOrderWithTheirCallbacksAndNullEntriesSkipped) {
    REQUIRE_ENGINE();
    ZQGLShaderEntry invert{nullptr, get_filter_source(kInvert), nullptr};
    ZQGLShaderEntry gain{"", kGainSource, halveGain};
    // The null entry stands between the two real ones, so the check for two programs shows that it
    // takes no slot and does not end the list early.
    ZQGLShaderEntry* list[] = {&invert, nullptr, &gain};
    ZQOpenglHandle handle = ZQOpenglCreateByShaders(list, 3);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<ZQOpenglImpl*>(handle)->programIds().size(), 2u);
    g_callbackCalls = 0;
    // Invert first, then halve: (255 - 100) / 2.
    const Picture out = render(handle, Picture(4, 4, {100, 60, 20, 255}));
    // (255 - 100) / 2 = 77.5, (255 - 60) / 2 = 97.5 and (255 - 20) / 2 = 117.5, with the tolerance
    // covering either rounding. The opposite order would give 255 - 50 = 205 in red, so the order
    // is proven as well.
    EXPECT_LE(gltest::difference(out.at(2, 2), {78, 98, 118, 255}), kTolerance) << gltest::describe(out.at(2, 2));
    // One render draws the gain program once, so its callback runs exactly once; the invert entry
    // has none.
    EXPECT_EQ(g_callbackCalls, 1);
    ZQOpenglDestroy(handle);

    ZQGLShaderEntry* none[] = {nullptr};
    // A list that leaves no program to draw yields no handle, whether it holds only nulls or has a
    // count of 0.
    EXPECT_EQ(ZQOpenglCreateByShaders(none, 1), nullptr);
    EXPECT_EQ(ZQOpenglCreateByShaders(list, 0), nullptr);
}

TEST(CallerShaders, StoredValuesForOneProgramOverrideThoseForAll) {
    REQUIRE_ENGINE();
    ZQGLShaderEntry gain{"", kGainSource, nullptr};
    // The same entry twice gives two passes over one source, told apart only by their index, 0 and
    // 1.
    ZQGLShaderEntry* list[] = {&gain, &gain};
    ZQOpenglHandle handle = ZQOpenglCreateByShaders(list, 2);
    ASSERT_NE(handle, nullptr);
    auto* pipeline = static_cast<ZQOpenglImpl*>(handle);
    // Index -1 stores a value for all programs, while an index from 0 up addresses a single one.
    pipeline->SetUniform(-1, "gain", 1, {0.5f});
    pipeline->SetUniform(1, "gain", 1, {1.0f});
    pipeline->SetUniform(-1, "nowhere", 1, {3.0f});  // a name no program uses is skipped
    // Pass 0 halves (value for all programs), pass 1 keeps (its own value wins).
    const Picture out = render(handle, Picture(4, 4, {200, 100, 40, 255}));
    // 200 x 0.5 x 1.0 = 100. If pass 1 had also used the common value, red would be 50.
    EXPECT_LE(gltest::difference(out.at(0, 0), {100, 50, 20, 255}), kTolerance) << gltest::describe(out.at(0, 0));
    ZQOpenglDestroy(handle);
}

// ---------------------------------------------------------------------------------------------------------
TEST(RenderForms, TheOneInputFormDrawsEveryProgramAndTheTenInputFormOnlyTheFirst) {
    REQUIRE_ENGINE();
    ZQGLShaderEntry invert{"", get_filter_source(kInvert), nullptr};
    ZQGLShaderEntry* list[] = {&invert, &invert};
    ZQOpenglHandle handle = ZQOpenglCreateByShaders(list, 2);
    ASSERT_NE(handle, nullptr);
    const Picture in = Picture::noise(6, 4, 3);
    // Two inversions cancel out, 255 - (255 - x) = x, so getting the input back means that both
    // programs drew.
    EXPECT_LE(gltest::maxDifference(render(handle, in), in), kTolerance) << "inverted twice";

    // An input of another size takes the ten-input form: the first program only, the input stretched.
    Picture small(2, 2, {10, 20, 30, 255});
    Picture out(4, 4, {7, 7, 7, 7});
    // One inversion turns 10, 20, 30 into 245, 235, 225, whereas a second would restore the input.
    // The input has a single colour, so stretching 2 x 2 to 4 x 4 cannot alter any value.
    ASSERT_EQ(ZQOpenglFilterOneChannel(handle, out.data(), 4, 4, 4, small.data(), 2, 2, 4), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_LE(gltest::difference(out.at(x, y), {245, 235, 225, 255}), kTolerance);
    ZQOpenglDestroy(handle);
}

TEST(RenderForms, TwoInputsReachUnitsZeroAndOne) {
    REQUIRE_ENGINE();
    ZQOpenglHandle wipe = ZQOpenglCreateTransition(58);
    ASSERT_NE(wipe, nullptr);
    // ZQOpenglFilterChannels has no time or duration parameter, so the progress of 0.5 / 1.0 must
    // be stored in the handle before the call.
    ZQOpenglSetTime(wipe, 0.5f);
    ZQOpenglSetDuration(wipe, 1.0f);
    const Picture a(4, 2, {255, 0, 0, 255}), b(4, 2, {0, 255, 0, 255});
    Picture out(4, 2);
    ASSERT_EQ(ZQOpenglFilterChannels(wipe, out.data(), 4, 2, 4, a.data(), 4, 2, 4, b.data(), 4, 2, 4), 1);
    // The wipe shows the second input up to the progress. Pixel centres lie at (x + 0.5) / 4, so x
    // = 0 is at 0.125 and shows b, while x = 3 is at 0.875 and still shows a.
    EXPECT_EQ(out.at(0, 0), b.at(0, 0));
    EXPECT_EQ(out.at(3, 0), a.at(3, 0));
    ZQOpenglDestroy(wipe);

    Picture once(4, 2);
    ASSERT_EQ(ZQOpenglEffect1(58, once.data(), 4, 2, a.data(), b.data(), 1.0f, 0.5f), 1);
    // The one-shot call receives the same duration and time as arguments, so it must match the
    // handle's picture exactly, without tolerance.
    EXPECT_EQ(gltest::maxDifference(once, out), 0);
    EXPECT_EQ(ZQOpenglEffect1(0, once.data(), 4, 2, a.data(), b.data(), 1.0f, 0.5f), 0);
}

// In these calls code 0 stands for one byte per pixel and code 3 for three. Buffers for both must
// be sized by the padded row, not by width times bytes per pixel.
TEST(RenderForms, OneAndThreeByteChannelCodesUsePaddedRows) {
    REQUIRE_ENGINE();
    ZQOpenglHandle invert = ZQOpenglCreateFilter(kInvert);
    ASSERT_NE(invert, nullptr);
    // 5 x 2 RED: rows of 5 bytes padded to 8. 3 x 2 RGB: rows of 9 bytes padded to 12.
    std::vector<uint8_t> red = {10, 20, 30, 40, 50, 0, 0, 0, 60, 70, 80, 90, 100, 0, 0, 0};
    std::vector<uint8_t> redOut(red.size(), 1);
    ASSERT_EQ(ZQOpenglFilter(invert, redOut.data(), 5, 2, 0, red.data(), 1.0f, 0.0f), 1);
    // The row stride is 8, but only the 5 picture bytes of each row are compared; what ends up in
    // the padding is left open.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_NEAR(redOut[size_t(y * 8 + x)], 255 - red[size_t(y * 8 + x)], 1);
    std::vector<uint8_t> rgb(24, 0);
    // The largest value is 20 x 8 + 1 = 161, which fits a byte.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i) rgb[size_t(y * 12 + i)] = uint8_t(20 * i + y);
    std::vector<uint8_t> rgbOut(rgb.size(), 1);
    ASSERT_EQ(ZQOpenglFilter(invert, rgbOut.data(), 3, 2, 3, rgb.data(), 1.0f, 0.0f), 1);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(rgbOut[size_t(y * 12 + i)], 255 - rgb[size_t(y * 12 + i)], 1);
    ZQOpenglDestroy(invert);
}

// Each call spoils one argument and leaves the others usable, so a refusal can be traced to that
// argument. The output is compared once at the end, which covers all the calls before it.
TEST(RenderForms, BadSizesAndChannelCodesAreRefusedBeforeAnyCopy) {
    REQUIRE_ENGINE();
    ZQOpenglHandle invert = ZQOpenglCreateFilter(kInvert);
    ASSERT_NE(invert, nullptr);
    const Picture in(4, 4, {1, 2, 3, 4});
    Picture out(4, 4, {7, 7, 7, 7});
    EXPECT_EQ(ZQOpenglFilter(invert, out.data(), 0, 4, 4, in.data(), 1, 0), 0);
    EXPECT_EQ(ZQOpenglFilter(invert, out.data(), 4, -4, 4, in.data(), 1, 0), 0);
    EXPECT_EQ(ZQOpenglFilter(invert, out.data(), 4, 4, 7, in.data(), 1, 0), 0);
    EXPECT_EQ(ZQOpenglFilter(invert, out.data(), 4, 4, -1, in.data(), 1, 0), 0);
    // 2^20 x 2^20 pixels of 4 bytes are 2^42 bytes, more than 32-bit arithmetic can hold. The
    // buffers here have 64 bytes, so the refusal has to come before any copy.
    EXPECT_EQ(ZQOpenglFilter(invert, out.data(), 1 << 20, 1 << 20, 4, in.data(), 1, 0), 0);
    EXPECT_EQ(ZQOpenglFilter(invert, out.data(), 4, 4, 4, nullptr, 1, 0), 0);
    EXPECT_EQ(ZQOpenglFilter(invert, nullptr, 4, 4, 4, in.data(), 1, 0), 0);
    EXPECT_EQ(ZQOpenglFilter(nullptr, out.data(), 4, 4, 4, in.data(), 1, 0), 0);
    // The output's code is valid here; the 9 is the input's channel code, which is checked as
    // well.
    EXPECT_EQ(ZQOpenglFilterOneChannel(invert, out.data(), 4, 4, 4, in.data(), 2, 2, 9), 0);
    // A transition render needs both inputs, so the missing second one is an error, although a
    // chain accepts a null there.
    EXPECT_EQ(ZQOpenglTransitionFilter(invert, out.data(), 4, 4, 4, in.data(), nullptr, 1, 0), 0);
    EXPECT_EQ(gltest::maxDifference(out, Picture(4, 4, {7, 7, 7, 7})), 0) << "the output was not written";
    // The handle is still good.
    EXPECT_EQ(render(invert, in).at(0, 0), inverted(in.at(0, 0)));
    ZQOpenglDestroy(invert);
    // NULL handles are accepted everywhere.
    ZQOpenglDestroy(nullptr);
    ZQOpenglDestroyFilter(nullptr);
    ZQOpenglDestroyTransition(nullptr);
    ZQOpenglDestroyBlurBackground(nullptr);
    ZQOpenglSetTime(nullptr, 1.0f);
    ZQOpenglSetDuration(nullptr, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------
TEST(EffectChain, TwoEffectsEqualTheTwoAppliedInTurn) {
    REQUIRE_ENGINE();
    const Picture in = Picture::noise(13, 9, 21);
    const float strobeTime = 0.15f;
    ZQGLEffectEntry mirror = entry(ZQGL_EFFECT_FILTER, kMirrorLeft);
    ZQGLEffectEntry strobe = entry(ZQGL_EFFECT_FILTER, kStrobe, strobeTime, 4.0f);
    // The order of the list is the order of drawing, so the expected picture applies the strobe in
    // the inner call and the mirror in the outer one.
    ZQGLEffectEntry* list[] = {&strobe, &mirror};
    Picture chained(13, 9);
    ASSERT_EQ(ZQOpenglEffect(list, 2, chained.data(), 13, 9, in.data(), nullptr), 1);
    const Picture inTurn =
        gltest::applyFilter(kMirrorLeft, gltest::applyFilter(kStrobe, in, 4.0f, strobeTime), 1.0f, 0.0f);
    EXPECT_LE(gltest::maxDifference(chained, inTurn), kTolerance);
    // Without this, two paths that both returned the input untouched would also agree with each
    // other.
    EXPECT_GT(gltest::maxDifference(chained, in), 10) << "the chain changed the picture";
}

TEST(EffectChain, NullEntriesAreSkippedWithoutShiftingTheirProgramsOrTimes) {
    REQUIRE_ENGINE();
    const Picture in = Picture::noise(8, 8, 5);
    // The strobe with its own time (violet added), then invert; null entries around and between.
    ZQGLEffectEntry strobe = entry(ZQGL_EFFECT_FILTER, kStrobe, 0.15f, 4.0f);
    // The time differs from the strobe's on purpose. If the null entries shifted the times and the
    // strobe received 0.45, it would leave the picture unchanged and the comparison would fail.
    ZQGLEffectEntry invert = entry(ZQGL_EFFECT_FILTER, kInvert, 0.45f, 4.0f);
    ZQGLEffectEntry* list[] = {nullptr, &strobe, nullptr, &invert, nullptr};
    Picture chained(8, 8);
    ASSERT_EQ(ZQOpenglEffect(list, 5, chained.data(), 8, 8, in.data(), nullptr), 1);
    // Invert is applied here with other times than in the chain, because its result does not
    // depend on them.
    const Picture inTurn = gltest::applyFilter(kInvert, gltest::applyFilter(kStrobe, in, 4.0f, 0.15f), 1, 0);
    EXPECT_LE(gltest::maxDifference(chained, inTurn), kTolerance);

    ZQGLEffectEntry* onlyNull[] = {nullptr, nullptr};
    Picture out(8, 8, {7, 7, 7, 7});
    // Nothing but nulls counts as an empty chain: the call answers 0 and does not copy the input
    // through.
    EXPECT_EQ(ZQOpenglEffect(onlyNull, 2, out.data(), 8, 8, in.data(), nullptr), 0);
    EXPECT_EQ(ZQOpenglEffect(list, 0, out.data(), 8, 8, in.data(), nullptr), 0);
    EXPECT_EQ(gltest::maxDifference(out, Picture(8, 8, {7, 7, 7, 7})), 0);
}

TEST(EffectChain, EntriesWithoutABuiltInSourceFailTheBuild) {
    REQUIRE_ENGINE();
    const Picture in(4, 4, {1, 2, 3, 255});
    Picture out(4, 4, {7, 7, 7, 7});
    // Kinds 3 and 9 come with id 1, which is valid for a filter and a transition, so the kind
    // alone is at fault there. The other pairs have a good kind and an id just outside its range.
    for (auto [kind, id] : {std::pair{3u, 1u}, {1u, 0u}, {1u, 29u}, {2u, 60u}, {9u, 1u}}) {
        ZQGLEffectEntry bad = entry(kind, id);
        ZQGLEffectEntry* list[] = {&bad};
        EXPECT_EQ(ZQOpenglCreateEffect(list, 1), nullptr) << kind << "/" << id;
        EXPECT_EQ(ZQOpenglEffect(list, 1, out.data(), 4, 4, in.data(), nullptr), 0) << kind << "/" << id;
    }
    // Kind 3 after a filter keeps the filter's source but has no cache: the build fails too.
    ZQGLEffectEntry grey = entry(ZQGL_EFFECT_FILTER, kGreyscale), later = entry(3, 1);
    ZQGLEffectEntry* mixed[] = {&grey, &later};
    // One entry that cannot be built fails the whole chain; the valid greyscale before it is not
    // drawn on its own.
    EXPECT_EQ(ZQOpenglEffect(mixed, 2, out.data(), 4, 4, in.data(), nullptr), 0);
    EXPECT_EQ(gltest::maxDifference(out, Picture(4, 4, {7, 7, 7, 7})), 0);
}

TEST(EffectChain, TheTransitionMixesTheInputsBeforeTheFilters) {
    REQUIRE_ENGINE();
    const Picture a(8, 2, {255, 0, 0, 255}), b(8, 2, {0, 0, 255, 255});
    ZQGLEffectEntry invert = entry(ZQGL_EFFECT_FILTER, kInvert);
    ZQGLEffectEntry wipe = entry(ZQGL_EFFECT_TRANSITION, 58, 0.5f, 1.0f);
    ZQGLEffectEntry* list[] = {&invert, &wipe};  // listed after the filter, drawn before it
    Picture out(8, 2);
    ASSERT_EQ(ZQOpenglEffect(list, 2, out.data(), 8, 2, a.data(), b.data()), 1);
    // At progress 0.5 on a width of 8, x = 1 has its centre at 0.1875 and shows b, and x = 6 at
    // 0.8125 shows a. Both must come out inverted, since the filter runs on the mixed picture.
    EXPECT_EQ(out.at(1, 0), inverted(b.at(1, 0)));
    EXPECT_EQ(out.at(6, 0), inverted(a.at(6, 0)));

    // Without a second input there is no transition; the filters still run on the first.
    ASSERT_EQ(ZQOpenglEffect(list, 2, out.data(), 8, 2, a.data(), nullptr), 1);
    EXPECT_EQ(out.at(1, 0), inverted(a.at(1, 0)));

    // Of two transitions only the one listed last is drawn (here progress 0: the first input).
    ZQGLEffectEntry full = entry(ZQGL_EFFECT_TRANSITION, 58, 1.0f, 1.0f);
    ZQGLEffectEntry none = entry(ZQGL_EFFECT_TRANSITION, 58, 0.0f, 1.0f);
    // The two give opposite pictures: progress 1 shows only b and progress 0 only a. A result
    // equal to a therefore means that the first entry had no part in it.
    ZQGLEffectEntry* two[] = {&full, &none};
    ASSERT_EQ(ZQOpenglEffect(two, 2, out.data(), 8, 2, a.data(), b.data()), 1);
    EXPECT_EQ(gltest::maxDifference(out, a), 0);
}

TEST(EffectChain, WithoutAFirstInputItFailsCleanly) {
    REQUIRE_ENGINE();
    const Picture b(4, 4, {1, 2, 3, 255});
    ZQGLEffectEntry grey = entry(ZQGL_EFFECT_FILTER, kGreyscale);
    ZQGLEffectEntry* list[] = {&grey};
    Picture out(4, 4, {7, 7, 7, 7});
    // A second input does not stand in for a missing first one, even when the chain holds only
    // filters.
    EXPECT_EQ(ZQOpenglEffect(list, 1, out.data(), 4, 4, nullptr, b.data()), 0);
    // Here b is passed as a usable first input, so the width of 0 is the reason for the refusal.
    EXPECT_EQ(ZQOpenglEffect(list, 1, out.data(), 0, 4, b.data(), nullptr), 0);
    EXPECT_EQ(gltest::maxDifference(out, Picture(4, 4, {7, 7, 7, 7})), 0);
}

TEST(EffectChain, StoredUniformsDoNotReachAChainAndAFailedRenderKeepsTheHandle) {
    REQUIRE_ENGINE();
    const Picture in(4, 4, {20, 30, 10, 255});
    ZQGLEffectEntry strobe = entry(ZQGL_EFFECT_FILTER, kStrobe, 0.45f, 4.0f);  // second half: unchanged
    ZQGLEffectEntry* list[] = {&strobe};
    ZQOpenglHandle handle = ZQOpenglCreateEffect(list, 1);
    ASSERT_NE(handle, nullptr);
    ZQOpenglSetTime(handle, 0.0f);  // would add a colour if it reached the pass
    Picture out(4, 4);
    // The list is passed again at render time and its entries supply each pass with time and
    // duration, so the strobe runs at 0.45 and not at the 0 stored in the handle.
    ASSERT_EQ(ZQOpenglRenderEffect(handle, list, 1, out.data(), 4, 4, in.data(), nullptr), 1);
    EXPECT_EQ(gltest::maxDifference(out, in), 0);

    // A failed render leaves the handle to its owner: it renders again and is destroyed once, here.
    EXPECT_EQ(ZQOpenglRenderEffect(handle, list, 1, out.data(), 4, 4, nullptr, nullptr), 0);
    ZQGLEffectEntry* longer[] = {&strobe, &strobe};  // more entries than the handle has programs
    EXPECT_EQ(ZQOpenglRenderEffect(handle, longer, 2, out.data(), 4, 4, in.data(), nullptr), 0);
    // Repeats the first render after two refusals to show that neither left the handle in a state
    // that blocks or alters later drawing.
    ASSERT_EQ(ZQOpenglRenderEffect(handle, list, 1, out.data(), 4, 4, in.data(), nullptr), 1);
    EXPECT_EQ(gltest::maxDifference(out, in), 0);
    ZQOpenglDestroy(handle);
}

}  // namespace
