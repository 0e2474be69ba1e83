// Droste: an approximation of the named effect after the published Droste (Escher "Print Gallery") map.
// The picture is taken to recur inside the inset rectangle, scaled by the ratio r of picture to inset; in
// log-polar coordinates log z that is a period of ln r along the real axis. Dividing log z by
// β = cos α · e^(iα), tan α = (strands / periodicity) · ln r / 2π, turns the repetition into a spiral;
// the real part is wrapped into one period and exp brings the point back to the picture, which is then
// stepped in or out by r until it lands on the picture outside the inset.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

#include <complex>

namespace graphics::filters {

QImage droste(const QImage& image, QPointF insetPoint0, QPointF insetPoint1, float strands, float periodicity,
              float rotation, float zoom) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const int w = in.width(), h = in.height();
    const double x0 = std::min(insetPoint0.x(), insetPoint1.x()),
                 x1 = std::max(insetPoint0.x(), insetPoint1.x());
    const double y0 = std::min(insetPoint0.y(), insetPoint1.y()),
                 y1 = std::max(insetPoint0.y(), insetPoint1.y());
    const double iw = x1 - x0, ih = y1 - y0;
    const double ratio = (iw > 0 && ih > 0) ? std::min(w / iw, h / ih) : 0.0;
    // No recursion without an inset smaller than the picture.
    if (!(ratio > 1.0001) || std::isnan(ratio)) return in.copy();
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;  // y up
    const double unit = std::min(iw, ih) / 2;
    const double period = std::log(ratio);
    const double p1 = (std::isnan(periodicity) || periodicity == 0.0f) ? 1.0 : periodicity;
    const double p2 = std::isnan(strands) ? 1.0 : strands;
    const double alpha = std::atan(p2 / p1 * period / (2 * M_PI));
    const std::complex<double> beta = std::cos(alpha) * std::polar(1.0, alpha);
    const double magnify = (std::isnan(zoom) || zoom <= 0.0f) ? 1.0 : zoom;
    const double turn = std::isnan(rotation) ? 0.0 : rotation;
    const double left = x0 - cx, right = x1 - cx, bottom = y0 - cy, top = y1 - cy;
    const kernels::Sampler sampler(in);
    return kernels::generate(in.size(), 200, [&](float x, float y) {
        std::complex<double> z((x - cx) / unit, ((h - y) - cy) / unit);
        z /= magnify;
        if (std::abs(z) < 1e-12) z = 1e-12;
        std::complex<double> lz = std::log(z) / beta;
        lz = {std::fmod(lz.real(), period), lz.imag() + turn};
        if (lz.real() < 0) lz += period;
        std::complex<double> s = std::exp(lz) * unit;  // relative to the inset's centre, y up
        for (int step = 0; step < 8; ++step) {
            const bool insideInset =
                s.real() > left && s.real() < right && s.imag() > bottom && s.imag() < top;
            const double px = s.real() + cx, py = s.imag() + cy;
            const bool outsidePicture = px < 0 || px > w || py < 0 || py > h;
            if (insideInset)
                s *= ratio;
            else if (outsidePicture)
                s /= ratio;
            else
                break;
        }
        return sampler.at(float(s.real() + cx), float(h - (s.imag() + cy)));
    });
}

}  // namespace graphics::filters
