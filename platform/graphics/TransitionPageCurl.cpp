// Page curl: an approximation of the named transition after the usual cylinder model. Let s be a point's
// position along the direction of the angle and L the fold line, moving from the extent's far end (s
// largest) back past its near end. A page point u beyond the fold (arc length) is wound onto a cylinder of
// radius R lying on the page at the fold, and after half a turn (πR) lies flat again, face down, on the
// page before the fold. Looking from above at a point d = s − L from the fold:
// - d > R: nothing of the page is over it: `to`;
// - 0 < d ≤ R: the cylinder; its top (arc R(π − asin(d/R)), the page's back) when the page reaches that
//   far, else its bottom (arc R·asin(d/R), the page's front), else `to`;
// - d ≤ 0: the back of the page at arc πR − d when the page reaches that far, else the page itself.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedTransitions.h"

namespace graphics::transitions {

namespace k = filters::kernels;

QImage pageCurl(const QImage& from, const QImage& to, double time, const QImage& shadingImage, float angle,
                float radius, const QRectF& extent, const QImage& backsideImage) {
    const QImage page = k::premultiplied(from);
    if (page.isNull()) return {};
    const float t = k::progress(time);
    const int h = page.height();
    const QSize size = page.size();
    const float a = std::isnan(angle) ? 0.0f : angle;
    const float dx = std::cos(a), dy = std::sin(a);
    const auto [lo, hi] = k::projectedRange(k::extentOr(extent, size), dx, dy);
    const float r = (std::isnan(radius) || radius < 1.0f) ? 1.0f : radius;
    // From the far end (nothing lifted) to beyond the near end by the radius (nothing of the page in view).
    const float fold = hi - t * (hi - lo + r + 1.0f);
    const QImage back = backsideImage.isNull() ? QImage() : k::targetAtSize(backsideImage, size);
    const QImage shade = shadingImage.isNull() ? QImage() : k::targetAtSize(shadingImage, size);
    const k::Sampler pageAt(page);
    const float pi = float(M_PI);

    // The page's picture at the point `shift` further along the direction from (x, y) (top-left frame).
    const auto front = [&](float x, float y, float shift) {
        return pageAt.at(x + dx * shift, y - dy * shift);
    };
    const auto backOf = [&](float x, float y, float shift, float light) {
        k::Pixel p;
        if (!back.isNull()) {
            p = k::Sampler(back).at(x + dx * shift, y - dy * shift);
        } else {
            // Paper seen from behind: the picture washed out towards white.
            p = k::mix(front(x, y, shift), k::Pixel{255, 255, 255, 255}, 0.6f);
        }
        return k::Pixel{p.r * light, p.g * light, p.b * light, p.a};
    };
    return k::transitionPixels(page, to, 80, [&](int ix, int iy, QRgb pa, QRgb pb) {
        const float x = float(ix) + 0.5f, y = float(iy) + 0.5f;
        const float s = x * dx + (float(h) - y) * dy;
        const float d = s - fold;
        const auto reaches = [&](float arc) { return fold + arc <= hi; };  // the page extends that far
        if (d > r) return pb;
        if (d <= 0.0f) {
            const float arc = pi * r - d;
            if (!reaches(arc)) return pa;
            return k::pack(backOf(x, y, fold + arc - s, 0.95f));
        }
        // On the cylinder: lit from above, darker towards its sides; a shading picture scales the light.
        const float across = d / r;
        float light = 0.55f + 0.45f * std::sqrt(std::max(0.0f, 1.0f - across * across));
        if (!shade.isNull()) {
            const k::Pixel sp = k::unpack(shade.pixel(ix, iy));
            const float alpha = sp.a > 0 ? sp.a : 1.0f;
            light *= 0.75f + 0.25f * k::luma(sp.r / alpha, sp.g / alpha, sp.b / alpha);
        }
        const float topArc = r * (pi - std::asin(across)), bottomArc = r * std::asin(across);
        if (reaches(topArc)) return k::pack(backOf(x, y, fold + topArc - s, light));
        if (reaches(bottomArc)) {
            const k::Pixel p = front(x, y, fold + bottomArc - s);
            return k::pack({p.r * light, p.g * light, p.b * light, p.a});
        }
        return pb;
    });
}

}  // namespace graphics::transitions
