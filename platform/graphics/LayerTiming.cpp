#include "platform/graphics/LayerTiming.h"

#include <cmath>

namespace graphics {

bool fillsBackwards(FillMode mode) {
    return mode == FillMode::Backwards || mode == FillMode::Both;
}
bool fillsForwards(FillMode mode) {
    return mode == FillMode::Forwards || mode == FillMode::Both;
}

std::optional<double> LayerTiming::localTime(double parentTime) const {
    // An empty (or invalid) interval shows nothing at any time, fill or not: hiding a layer through its
    // duration must hide it completely.
    if (!(duration > 0.0) || std::isnan(parentTime) || std::isnan(beginTime)) return std::nullopt;
    const double local = parentTime - beginTime;
    if (local < 0.0) {
        if (!fillsBackwards(fillMode)) return std::nullopt;
        return 0.0;
    }
    if (local >= duration) {
        if (!fillsForwards(fillMode)) return std::nullopt;
        return duration;
    }
    return local;
}

}  // namespace graphics
