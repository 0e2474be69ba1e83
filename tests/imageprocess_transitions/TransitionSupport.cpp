/*
 * Draws a transition through the engine and compares the result with a CPU reference computed in
 * double precision. Transitions builds a handle on first use, keeps it by id and destroys it at
 * the end; render feeds it two pictures and returns the output. The colour helpers work on
 * channels from 0 to 255 and round only at the end. expectPixels then asks a callback, pixel by
 * pixel, which colours are acceptable.
 */
#include "TransitionSupport.h"

#include <algorithm>
#include <cmath>

namespace transitiontest {

Transitions::~Transitions() {
    for (auto& [id, handle] : handles_) ZQOpenglDestroyTransition(handle);
}

ZQOpenglHandle Transitions::handle(int id) {
    auto found = handles_.find(id);
    if (found != handles_.end()) return found->second;
    ZQOpenglHandle handle = ZQOpenglCreateTransition(ZQGL_TRANSITION(id));
    EXPECT_NE(handle, nullptr) << "transition " << id << " did not build";
    // A failed build is not stored, so asking again tries and reports again.
    if (handle != nullptr) handles_[id] = handle;
    return handle;
}

// The size of from is used for both inputs and the output, so to must match it. If the handle
// could not be built, the picture comes back as constructed.
Picture Transitions::render(int id, const Picture& from, const Picture& to, double p, float duration) {
    Picture out(from.width, from.height);
    ZQOpenglHandle h = handle(id);
    if (h == nullptr) return out;
    // Progress becomes a time within the duration, so p = 0.5 is half way whatever the duration.
    const float time = float(p) * duration;
    EXPECT_EQ(ZQOpenglTransitionFilter(h, out.data(), from.width, from.height, 4, from.data(), to.data(),
                                       duration, time),
              1)
        << "transition " << id << " did not render at p = " << p;
    return out;
}

double u(const Picture& picture, int x) {
    return (x + 0.5) / picture.width;
}
double v(const Picture& picture, int y) {
    return (y + 0.5) / picture.height;
}

Colour colour(Rgba c) {
    return {double(c[0]), double(c[1]), double(c[2]), double(c[3])};
}

// Coordinates outside the picture read the nearest edge texel, which lets sample ask for
// neighbours beyond the border.
Colour colourAt(const Picture& picture, int x, int y) {
    return colour(picture.at(std::clamp(x, 0, picture.width - 1), std::clamp(y, 0, picture.height - 1)));
}

// Bilinear lookup with texel centres at half steps: in a picture 100 wide, s = 0.5 gives fx =
// 49.5, an even mix of columns 49 and 50.
Colour sample(const Picture& picture, double s, double t) {
    const double fx = s * picture.width - 0.5;
    const double fy = t * picture.height - 0.5;
    // floor, not a plain cast: for fx = -0.3 it gives -1 and ax = 0.7, while truncation would give
    // a negative weight.
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const double ax = fx - x0;
    const double ay = fy - y0;
    const Colour top = mixed(colourAt(picture, x0, y0), colourAt(picture, x0 + 1, y0), ax);
    const Colour bottom = mixed(colourAt(picture, x0, y0 + 1), colourAt(picture, x0 + 1, y0 + 1), ax);
    return mixed(top, bottom, ay);
}

Colour mixed(const Colour& a, const Colour& b, double w) {
    return mixed(a, b, Colour{w, w, w, w});
}

Colour mixed(const Colour& a, const Colour& b, const Colour& w) {
    Colour result{};
    for (size_t c = 0; c < 4; ++c) result[c] = a[c] * (1.0 - w[c]) + b[c] * w[c];
    return result;
}

Rgba rounded(const Colour& c) {
    Rgba result{};
    for (size_t i = 0; i < 4; ++i) result[i] = int(std::lround(std::clamp(c[i], 0.0, 255.0)));
    return result;
}

double smoothstep(double edge0, double edge1, double x) {
    // The edges must differ, or this divides by zero.
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

int expectPixels(const Picture& actual, const Expectation& expected, int tolerance, const std::string& what) {
    int failures = 0;
    int checked = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::vector<Rgba> allowed = expected(x, y);
            if (allowed.empty()) continue;
            ++checked;
            const Rgba got = actual.at(x, y);
            const bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const Rgba& want) {
                return gltest::difference(want, got) <= tolerance;
            });
            // The count rises only for failing pixels, and just the first three are described,
            // which keeps the log short.
            if (!ok && failures++ < 3) {
                std::string wanted;
                for (const Rgba& want : allowed)
                    wanted += (wanted.empty() ? "" : " or ") + gltest::describe(want);
                ADD_FAILURE() << what << " at (" << x << ", " << y << "): expected " << wanted << ", got "
                              << gltest::describe(got);
            }
        }
    }
    if (failures > 3) ADD_FAILURE() << what << ": " << failures << " pixels differ in all";
    return checked;
}

}  // namespace transitiontest
