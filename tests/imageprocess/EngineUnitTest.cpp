// Parts of the effects engine that need no OpenGL: the uniform store of a pipeline, the task queue, the
// shader tables, the channel codes, and every call made before the engine was started.
#include "ImageProcess/ZQBlockingQueue.h"
#include "ImageProcess/ZQImageProcess.h"
#include "ImageProcess/ZQOpenglImpl.h"
#include "ImageProcess/ZQShaderSources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(UniformStore, ANewPipelineHoldsDurationTimeAndStrengthForAllPrograms) {
    ZQOpenglImpl pipeline;
    const auto& store = pipeline.uniforms();
    // The single key is -1, the index under which values for all programs are kept.
    ASSERT_EQ(store.size(), 1u);
    const auto& all = store.at(-1);
    ASSERT_EQ(all.size(), 3u);
    for (auto [name, value] : {std::pair{"iDuration", 1.0f}, {"iTime", 0.0f}, {"strength", 1.0f}}) {
        EXPECT_EQ(all.at(name).components, 1) << name;
        EXPECT_EQ(all.at(name).values, std::vector<float>{value}) << name;
    }
}

TEST(UniformStore, SettersReplaceValuesPerProgramIndex) {
    // The values used here, such as 0.25 and 1.5, are exact in binary, so the vectors can be
    // compared with ==.
    ZQOpenglImpl pipeline;
    pipeline.SetStrength(0.5f);
    pipeline.SetUniform(2, "strength", 1, {0.25f});
    // An empty value list is still stored, together with its component count; the checks below
    // rely on the entry being present.
    pipeline.SetUniform(-1, "empty", 3, {});
    pipeline.SetTime(1.5f);
    pipeline.SetDuration(3.0f);
    const auto& store = pipeline.uniforms();
    EXPECT_EQ(store.at(-1).at("strength").values, std::vector<float>{0.5f});
    // The same name lives separately under each index: 0.25 for program 2 leaves the shared 0.5
    // alone, whichever of the two was set first.
    EXPECT_EQ(store.at(2).at("strength").values, std::vector<float>{0.25f});
    // Only the name set for program 2 is there; the shared iTime, iDuration and strength are not
    // copied into its map.
    EXPECT_EQ(store.at(2).size(), 1u);
    EXPECT_EQ(store.at(-1).at("empty").components, 3);
    EXPECT_TRUE(store.at(-1).at("empty").values.empty());
    EXPECT_EQ(store.at(-1).at("iTime").values, std::vector<float>{1.5f});
    EXPECT_EQ(store.at(-1).at("iDuration").values, std::vector<float>{3.0f});
}

// Holds only in a process where no earlier test has started the engine, as the creations below
// would otherwise succeed.
TEST(EngineNotStarted, EveryCallFailsAtOnceWithoutAServer) {
    // Room for 2 x 2 pixels of 4 bytes, used as both input and output since no call is expected to
    // render.
    uint8_t pixels[16] = {};
    EXPECT_EQ(ZQImageProcessInitialize(nullptr), 0);
    EXPECT_EQ(ZQOpenglCreateFilter(12), nullptr);
    EXPECT_EQ(ZQOpenglCreateTransition(58), nullptr);
    EXPECT_EQ(ZQOpenglCreateBlurBackground(0), nullptr);
    EXPECT_EQ(ZQOpenglCreateByShader("", ""), nullptr);
    ZQGLEffectEntry grey{};
    grey.kind = ZQGL_EFFECT_FILTER;
    grey.id = 12;
    ZQGLEffectEntry* list[] = {&grey};
    EXPECT_EQ(ZQOpenglEffect(list, 1, pixels, 2, 2, pixels, nullptr), 0);
    // An empty list counts as a failure too, not as a trivial success.
    EXPECT_EQ(ZQOpenglEffect(list, 0, pixels, 2, 2, pixels, nullptr), 0);
    EXPECT_EQ(ZQOpenglEffect1(58, pixels, 2, 2, pixels, pixels, 1, 0), 0);
    EXPECT_EQ(ZQOpenglRenderBlurBackground(nullptr, pixels, 2, 2, 4, pixels, 2, 2), 0);

    ZQOpenglImpl pipeline;
    EXPECT_FALSE(pipeline.BuildFilter(get_filter_source(12), ZQShaderProgram::TextKind::Source));
    EXPECT_FALSE(pipeline.Filter(pixels, pixels, 2, 2, 4));
    // The failed build must leave no program id behind.
    EXPECT_TRUE(pipeline.programIds().empty());
    EXPECT_EQ(pipeline.GetOpenGLVersion(), "");
    // Has no result to check: the test passes if the call returns.
    ZQOpenglDestroy(nullptr);
}

TEST(ShaderTables, EveryFilterAndTheWrittenTransitionsHaveCompleteSources) {
    for (uint32_t id = 1; id <= 28; ++id) {
        const char* source = get_filter_source(id);
        ASSERT_NE(source, nullptr) << id;
        // Compares the first 12 characters, the length of the directive. GLSL allows only white
        // space and comments before #version, and here the text must start with it directly.
        EXPECT_EQ(std::strncmp(source, "#version 150", 12), 0) << id;
        EXPECT_NE(std::strstr(source, "void mainImage("), nullptr) << id;
        // This and the check before it search the text only; whether a source compiles is left to
        // the tests that have a display.
        EXPECT_NE(std::strstr(source, "mainImage(fragColor, gl_FragCoord.xy)"), nullptr) << id;
    }
    // 0 and 29 lie directly outside the range 1 to 28, so an off-by-one in the lookup shows up
    // here.
    for (uint32_t id : {0u, 29u, 1000u}) EXPECT_EQ(get_filter_source(id), nullptr) << id;
    for (uint32_t id : {0u, 60u, 1000u}) EXPECT_EQ(get_transition_source(id), nullptr) << id;
    EXPECT_NE(get_transition_source(58), nullptr);
}

TEST(ChannelCodes, SelectTheFormatAndThePaddedRowLength) {
    EXPECT_EQ(get_pix_format(4), GLenum(GL_RGBA));
    EXPECT_EQ(get_pix_format(0), GLenum(GL_RED));
    for (int code : {1, 2, 3}) EXPECT_EQ(get_pix_format(code), GLenum(GL_RGB)) << code;
    EXPECT_EQ(buffer_size(5, 2, 0), 16u);  // 5-byte rows padded to 8
    EXPECT_EQ(buffer_size(3, 2, 3), 24u);  // 9-byte rows padded to 12
    // Four-byte pixels fill rows of 3 x 4 = 12 bytes, so no padding is added: 2 x 12 = 24.
    EXPECT_EQ(buffer_size(3, 2, 4), 24u);
    // Zero is the answer to every bad size: an empty width, a negative height, codes on either
    // side of 0 to 4, and 65536 x 65536 x 4 = 2^34 bytes, which would wrap to 0 or worse in 32-bit
    // arithmetic.
    for (auto [w, h, c] : {std::tuple{0, 2, 4}, {2, -1, 4}, {2, 2, 5}, {2, 2, -1}, {1 << 16, 1 << 16, 4}})
        EXPECT_EQ(buffer_size(w, h, c), 0u) << w << "x" << h << " code " << c;
}

using Task = std::packaged_task<int()>;

TEST(BlockingQueue, HandsTasksOutInOrderAndReleasesWaitersAtTheStop) {
    ZQBlockingQueue<Task> queue;
    std::vector<std::future<int>> results;
    for (int i : {1, 2}) {
        Task task([i] { return i; });
        // The future has to be taken before the push, because the move leaves this task without
        // its shared state.
        results.push_back(task.get_future());
        ASSERT_TRUE(queue.push(std::move(task)));
    }
    for (int expected : {1, 2}) {
        Task popped;
        // Both tasks are already queued, so this does not block. Popping does not run a task; the
        // call below does, and only then is its future ready.
        ASSERT_TRUE(queue.wait_and_pop(popped));
        popped();
        EXPECT_EQ(results[size_t(expected - 1)].get(), expected);
    }

    std::promise<bool> waited;
    std::future<bool> waitResult = waited.get_future();
    std::thread waiter([&] {
        Task none;
        waited.set_value(queue.wait_and_pop(none));  // blocks on the empty queue until the stop
    });
    // May come before or after the waiter starts to wait; the pop has to return false in both
    // cases.
    queue.stop();
    waiter.join();
    EXPECT_FALSE(waitResult.get());

    Task late([] { return 3; });
    std::future<int> lateResult = late.get_future();
    EXPECT_FALSE(queue.push(std::move(late)));
    // get() throws because the task was destroyed without being run. If the refused push left it
    // alive in late, get() would wait forever.
    EXPECT_THROW(lateResult.get(), std::future_error) << "a refused task releases its caller";
}

TEST(BlockingQueue, ClearDropsHeldTasksAndReleasesTheirCallers) {
    ZQBlockingQueue<Task> queue;
    Task task([] { return 1; });
    std::future<int> result = task.get_future();
    ASSERT_TRUE(queue.push(std::move(task)));
    queue.stop();
    // Destroying a held task breaks its promise, so a caller blocked on the future gets an
    // exception in place of a result that will not come.
    queue.clear();
    EXPECT_THROW(result.get(), std::future_error);
}

}  // namespace
