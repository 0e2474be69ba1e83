/*
 * Works out a layer's animated state on a copy, so the snapshot stays unchanged.
 */
#include "platform/graphics/LayerSnapshot.h"

namespace graphics {

LayerState LayerSnapshot::presentation(double localTime) const {
    LayerState presented = state;
    for (const auto& keyed : animations) keyed.animation->apply(localTime, presented);
    return presented;
}

}  // namespace graphics
