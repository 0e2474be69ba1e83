// FFmpeg is linked through jumps that load it on the first call of any of its functions: a process that
// never decodes does not map it, and the first call reaches its function as a call of the library linked
// as usual would - floating-point, variadic and stacked arguments included, from many threads at once.
// Each check runs in a fresh process of its own (where nothing has called FFmpeg yet) and reports through
// its exit code.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool mapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

void loadsOnTheFirstCall() {
    if (mapped("libavformat.so") || mapped("libavcodec.so") || mapped("libavutil.so")) _exit(2);
    if (avformat_version() != LIBAVFORMAT_VERSION_INT) _exit(3);
    if (!mapped("libavformat.so") || !mapped("libavcodec.so")) _exit(4);
    _exit(0);
}

void firstCallWithVariadicFloatingArguments() {
    // av_strlcatf reads its doubles by the vector-register count the caller leaves in rax.
    char text[64] = "at ";
    av_strlcatf(text, sizeof text, "%d %.2f %s %.3f", 7, 2.5, "and", -0.125);
    _exit(std::strcmp(text, "at 7 2.50 and -0.125") == 0 ? 0 : 2);
}

void firstCallWithArgumentsOnTheStack() {
    // Ten arguments: the last four are on the stack, the first call must find them where the caller put them.
    SwsContext* context = sws_getContext(64, 48, AV_PIX_FMT_YUV420P, 32, 24, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    if (context == nullptr) _exit(2);
    sws_freeContext(context);
    const AVRational half = av_d2q(0.5, 1000);  // a double in xmm0
    _exit(half.num == 1 && half.den == 2 ? 0 : 3);
}

void firstCallsFromManyThreadsAtOnce() {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            const AVRational q = av_d2q(1.0 / (i + 2), 1000);
            const bool versionRight = avutil_version() == LIBAVUTIL_VERSION_INT;
            if (versionRight && q.num == 1 && q.den == i + 2) right.fetch_add(1);
        });
    }
    for (std::thread& thread : threads) thread.join();
    _exit(right.load() == kThreads ? 0 : 2);
}

class LazyLink : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LazyLink, FfmpegIsMappedOnlyFromItsFirstCall) {
    EXPECT_EXIT(loadsOnTheFirstCall(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LazyLink, AFirstCallPassesItsArgumentsOnAsTheCallerMadeThem) {
    EXPECT_EXIT(firstCallWithVariadicFloatingArguments(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(firstCallWithArgumentsOnTheStack(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LazyLink, FirstCallsFromManyThreadsAtOnceAllReachTheirFunctions) {
    EXPECT_EXIT(firstCallsFromManyThreadsAtOnce(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
