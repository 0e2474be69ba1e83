/*
 * Sizes the knob in points: a 48-pixel image at pixel ratio 2 gives 24.
 */
#include "frameworks/ZQCustomUI/ZQSliderCell.h"

QSizeF ZQSliderCell::knobSize() const {
    if (!knobImage_.isNull()) return knobImage_.deviceIndependentSize();
    return {12.0, 12.0};
}
