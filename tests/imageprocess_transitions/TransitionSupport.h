// Helpers of the transition tests: rendering a built-in transition at a progress, a plain CPU sampler
// that reads a picture the way the GPU does (linear, clamped to the edge, texel centres at +0.5), and the
// few GLSL functions the expected values are written with.
#pragma once

#include "tests/imageprocess/GlTestSupport.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace transitiontest {

using gltest::Picture;
using gltest::Rgba;
using Colour = std::array<double, 4>;  // 0 to 255 a channel, unrounded

constexpr int kWidth = 100;
constexpr int kHeight = 60;

// One handle per transition id, made on first use and destroyed with the cache.
class Transitions {
  public:
    Transitions() = default;
    Transitions(const Transitions&) = delete;
    Transitions& operator=(const Transitions&) = delete;
    ~Transitions();

    ZQOpenglHandle handle(int id);
    // The transition at progress p (time p x duration over `duration` seconds); fails the test when a step
    // fails.
    Picture render(int id, const Picture& from, const Picture& to, double p, float duration = 1.0f);

  private:
    std::map<int, ZQOpenglHandle> handles_;
};

// Texture coordinate of the centre of pixel (x, y) of a picture.
double u(const Picture& picture, int x);
double v(const Picture& picture, int y);

// The picture sampled at texture coordinate (s, t) as the GPU does it.
Colour sample(const Picture& picture, double s, double t);
Colour colourAt(const Picture& picture, int x, int y);
Colour mixed(const Colour& a, const Colour& b, double w);
Colour mixed(const Colour& a, const Colour& b, const Colour& w);
Rgba rounded(const Colour& c);
Colour colour(Rgba c);

double smoothstep(double edge0, double edge1, double x);

// Compares `actual` with the expectation at every pixel. An expectation lists the colours the pixel may
// have (any one within `tolerance` passes); an empty list means nothing makes the pixel certain.
// Returns how many pixels were checked.
using Expectation = std::function<std::vector<Rgba>(int x, int y)>;
int expectPixels(const Picture& actual, const Expectation& expected, int tolerance, const std::string& what);

}  // namespace transitiontest
