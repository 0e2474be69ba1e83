// Spot colour: up to three colour ranges replaced by colours of their own.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

// Each pixel takes the replacement of the one entry that weighs most at its colour, blended by
// that weight; entries are not mixed with each other.
QImage spotColor(const QImage& image, const SpotColorParameters& parameters) {
    struct Entry {
        float cr, cg, cb, rr, rg, rb, inner, outer;
    };
    Entry entries[3];
    for (int i = 0; i < 3; ++i) {
        const SpotColorEntry& e = parameters.entries[i];
        // With this argument order a NaN closeness also becomes 0, which switches the entry off.
        const float outer = std::max(0.0f, e.closeness);
        const float inner = outer * kernels::clamp01(e.contrast);
        entries[i] = {float(e.centerColor.redF()),
                      float(e.centerColor.greenF()),
                      float(e.centerColor.blueF()),
                      float(e.replacementColor.redF()),
                      float(e.replacementColor.greenF()),
                      float(e.replacementColor.blueF()),
                      inner,
                      outer};
    }
    return kernels::mapColors(image, 60, [entries](float& r, float& g, float& b) {
        float best = 0.0f;
        const Entry* winner = nullptr;
        for (const Entry& e : entries) {
            const float d =
                std::sqrt((r - e.cr) * (r - e.cr) + (g - e.cg) * (g - e.cg) + (b - e.cb) * (b - e.cb));
            float w;
            // Full weight up to inner, none from outer on, a smooth step between. Closeness 0.4
            // and contrast 0.5 give inner 0.2 and outer 0.4, so a distance of 0.3 has t = 0.5 and
            // w = 0.5. The division is reached just when outer exceeds inner.
            if (d <= e.inner) {
                w = d < e.outer ? 1.0f : 0.0f;  // a zero closeness replaces nothing
            } else if (d >= e.outer) {
                w = 0.0f;
            } else {
                const float t = (d - e.inner) / (e.outer - e.inner);
                w = 1.0f - t * t * (3.0f - 2.0f * t);
            }
            // The strict comparison lets the earlier entry win a tie.
            if (w > best) best = w, winner = &e;
        }
        if (!winner) return;
        r += (winner->rr - r) * best;
        g += (winner->rg - g) * best;
        b += (winner->rb - b) * best;
    });
}

}  // namespace graphics::filters
