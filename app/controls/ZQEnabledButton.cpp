/*
 * Supplies the colours of the disabled state and the switch between enabled and disabled, leaving
 * the other states to the base class.
 */
#include "app/controls/ZQEnabledButton.h"

ZQHoverButton::Look ZQEnabledButton::lookForState(MouseState state) const {
    if (state != MouseState::Disabled) return ZQHoverButton::lookForState(state);
    return {titleDisableColor(), backgroundDisableColor(), borderHoverColor(), image()};
}

void ZQEnabledButton::applyEnabledLook(bool enabled) {
    // Cleared on either change, before the colours are set.
    setIsMouseDown(false);
    if (enabled) {
        setDrawnBackgroundColor(backgroundColor());
        setDrawnTitleColor(titleColor());
        setDrawnBorderColor(backgroundColor());
        setIsEnter(false);
    } else {
        ZQHoverButton::applyEnabledLook(false);
    }
}
