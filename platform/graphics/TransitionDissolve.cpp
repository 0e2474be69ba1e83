// Dissolve: a straight cross-fade of the premultiplied pixels.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedTransitions.h"

namespace graphics::transitions {

QImage dissolve(const QImage& from, const QImage& to, double time) {
    const float t = filters::kernels::progress(time);
    // Integer weights out of 256 keep the loop cheap; the ends are exact.
    const unsigned wt = unsigned(t * 256.0f + 0.5f), wf = 256 - wt;
    return filters::kernels::transitionPixels(from, to, 8, [wt, wf](int, int, QRgb a, QRgb b) {
        const uint32_t rb =
            (((a & 0x00FF00FFu) * wf + (b & 0x00FF00FFu) * wt + 0x00800080u) >> 8) & 0x00FF00FFu;
        const uint32_t ag =
            ((((a >> 8) & 0x00FF00FFu) * wf + ((b >> 8) & 0x00FF00FFu) * wt + 0x00800080u)) & 0xFF00FF00u;
        return QRgb(rb | ag);
    });
}

}  // namespace graphics::transitions
