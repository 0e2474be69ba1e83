/*
 * Starts the engine for the image tests, makes and compares pictures of four bytes a pixel, and
 * runs single filters. A start needs a display and is tried once in a process; its failure text is
 * kept for whyNotStarted, which therefore knows the reason only after startEngine has run.
 * Comparisons return the largest gap in one channel, for the tests to hold against a tolerance.
 */
#include "GlTestSupport.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

namespace gltest {

// An empty DISPLAY counts as unset.
bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != 0;
}

namespace {
std::string startFailure;
}

std::string whyNotStarted() { return haveDisplay() ? "the engine did not start" + startFailure : testsupport::displayProblem(); }

// The display is checked before call_once, so a missing one does not use up the single try. Later
// calls repeat the first result.
bool startEngine() {
    static std::once_flag once;
    static bool started = false;
    if (!haveDisplay()) return false;
    std::string& why = startFailure;
    std::call_once(once, [] {
        started = ZQImageProcessInitialize("openGlLog.log") == 1;
        // The window system's own reason, when the start failed on this thread (library start, window).
        const char* description = nullptr;
        // GLFW owns the description, so it is copied into a string at once.
        if (!started && glfwGetError(&description) != GLFW_NO_ERROR && description != nullptr)
            why = std::string(": ") + description;
    });
    EXPECT_TRUE(started) << "the engine did not start although DISPLAY is set" << why;
    return started;
}

Picture::Picture(int w, int h, Rgba fill) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(x, y, fill);
}

// The same seed gives the same bytes on every run. The top byte is taken because the low bits of
// such a generator repeat quickly.
Picture Picture::noise(int w, int h, uint32_t seed, bool randomAlpha) {
    Picture picture(w, h);
    uint32_t state = seed * 2654435761u + 1u;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        picture.pixels[i] = uint8_t(state >> 24);
        // The state has already advanced, so the colours are the same with either alpha choice.
        if (i % 4 == 3 && !randomAlpha) picture.pixels[i] = 255;
    }
    return picture;
}

Rgba Picture::at(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Unchecked: x and y must lie inside the picture, and components within a byte.
void Picture::set(int x, int y, Rgba colour) {
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    for (int c = 0; c < 4; ++c) p[c] = uint8_t(colour[size_t(c)]);
}

int maxDifference(const Picture& a, const Picture& b) {
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

int difference(Rgba a, Rgba b) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
    return worst;
}

Picture applyFilter(ZQGL_FILTER id, const Picture& in, float duration, float time) {
    Picture out(in.width, in.height);
    ZQOpenglHandle handle = ZQOpenglCreateFilter(id);
    EXPECT_NE(handle, nullptr) << "filter " << id << " did not build";
    // The failure is already recorded; the caller gets the unrendered picture.
    if (handle == nullptr) return out;
    EXPECT_EQ(ZQOpenglFilter(handle, out.data(), in.width, in.height, 4, in.data(), duration, time), 1)
        << "filter " << id << " did not render";
    ZQOpenglDestroyFilter(handle);
    return out;
}

std::string describe(Rgba c) {
    std::ostringstream text;
    text << "(" << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3] << ")";
    return text.str();
}

}  // namespace gltest
