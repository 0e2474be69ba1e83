// Start and stop of the engine. Each scenario runs in a process of its own (a death-test child), because
// a stopped engine cannot start again in the same process. A child exits with 0 when the scenario held,
// otherwise with 1 after printing what failed; an alarm ends a child that hangs.
#include "GlTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// After this many seconds SIGALRM kills the child by default. A death by signal does not match
// ExitedWithCode(0), so a hang is reported as a test failure.
constexpr unsigned kHangGuardSeconds = 60;

// Collects failures inside the child, where only the exit code reaches the parent. Constructing it
// first starts the hang guard, so it must precede any engine call.
class Scenario {
public:
    Scenario() { alarm(kHangGuardSeconds); }
    // Records a failure and carries on, so one run prints every step that failed; nothing resets
    // the flag.
    void check(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            failed_ = true;
        }
    }
    // _exit skips static destructors and atexit handlers, so engine state left over at this point
    // cannot change the exit code. It does not flush stdio either, hence the explicit fflush.
    [[noreturn]] void finish() {
        std::fflush(stderr);
        _exit(failed_ ? 1 : 0);
    }

private:
    bool failed_ = false;
};

// The shared expectation for an engine that is not running: creators answer nullptr and one-shot
// calls answer 0. The scenarios repeat it after each step that must leave the engine unusable.
void expectNothingServes(Scenario& s) {
    s.check(ZQOpenglCreateFilter(12) == nullptr, "a filter is refused");
    s.check(ZQOpenglCreateTransition(58) == nullptr, "a transition is refused");
    s.check(ZQOpenglCreateBlurBackground(0) == nullptr, "a background fill is refused");
    s.check(ZQOpenglCreateByFragment("") == nullptr, "a caller shader is refused");
    // 2 x 2 pixels of 4 bytes make 16 bytes.
    uint8_t pixels[16] = {};
    ZQGLEffectEntry grey{};
    grey.kind = ZQGL_EFFECT_FILTER;
    grey.id = 12;
    ZQGLEffectEntry* list[] = {&grey};
    s.check(ZQOpenglCreateEffect(list, 1) == nullptr, "a chain handle is refused");
    s.check(ZQOpenglEffect(list, 1, pixels, 2, 2, pixels, nullptr) == 0, "a one-shot chain fails");
    s.check(ZQOpenglEffect1(58, pixels, 2, 2, pixels, pixels, 1, 0) == 0, "a one-shot transition fails");
}

[[noreturn]] void beforeAnyStart() {
    Scenario s;
    expectNothingServes(s);
    ZQImageProcessDeinitialize();  // nothing to stop: does nothing
    s.check(ZQImageProcessInitialize(nullptr) == 0, "a NULL log path starts nothing");
    expectNothingServes(s);
    if (gltest::haveDisplay()) {
        s.check(ZQImageProcessInitialize("openGlLog.log") == 1, "the engine starts");
        s.check(ZQImageProcessInitialize("openGlLog.log") == 1, "a second start reports it running");
        ZQOpenglHandle handle = ZQOpenglCreateFilter(12);
        s.check(handle != nullptr, "a filter builds once started");
        ZQOpenglDestroyFilter(handle);
    }
    s.finish();
}

[[noreturn]] void afterTheStop() {
    Scenario s;
    s.check(ZQImageProcessInitialize("openGlLog.log") == 1, "the engine starts");
    // The handles have to be built before the stop, because creation is refused afterwards.
    ZQOpenglHandle filter = ZQOpenglCreateFilter(17);
    ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(2);
    s.check(filter != nullptr && fill != nullptr, "handles build");
    ZQImageProcessDeinitialize();
    expectNothingServes(s);
    uint8_t in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t out[16] = {};
    s.check(ZQOpenglFilter(filter, out, 2, 2, 4, in, 1, 0) == 0, "a render through an old handle fails");
    s.check(ZQOpenglRenderBlurBackground(fill, out, 2, 2, 4, in, 2, 2) == 0, "a background render fails");
    // Both input bytes at these positions are nonzero (1 and 16), so a plain copy of the input
    // would show here.
    s.check(out[0] == 0 && out[15] == 0, "the output is not written");
    ZQOpenglDestroyFilter(filter);  // still allowed, once
    ZQOpenglDestroyBlurBackground(fill);
    s.check(ZQImageProcessInitialize("openGlLog.log") == 0, "a stopped engine does not report a start");
    ZQImageProcessDeinitialize();  // a second stop does nothing
    expectNothingServes(s);
    s.finish();
}

[[noreturn]] void failedStart() {
    Scenario s;
    // Must come before the first start attempt. The change stays in this child's environment and
    // does not reach the other tests.
    unsetenv("DISPLAY");  // GLFW cannot start without a display
    s.check(ZQImageProcessInitialize("openGlLog.log") == 0, "the failed start answers 0");
    s.check(ZQImageProcessInitialize("openGlLog.log") == 0, "and so does the next one");
    expectNothingServes(s);
    s.finish();
}

class EngineLifecycle : public ::testing::Test {
protected:
    // The "threadsafe" style runs the test binary anew for each child instead of continuing from a
    // bare fork, so no engine or thread state of the parent is carried over.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EngineLifecycle, CallsBeforeAnyStartFailAtOnceAndAStartStillWorksAfterwards) {
    EXPECT_EXIT(beforeAnyStart(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineLifecycle, AfterTheStopEveryCallFailsAtOnceAndTheEngineDoesNotRestart) {
    if (!gltest::haveDisplay()) VT_END_TEST_WITHOUT_OPENGL(testsupport::displayProblem());
    EXPECT_EXIT(afterTheStop(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineLifecycle, AStartThatFailsIsNotReportedAsSuccess) {
    EXPECT_EXIT(failedStart(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
