#include "app/controls/ZQEnabledButton.h"

void ZQEnabledButton::applyEnabledLook(bool enabled) {
    setIsMouseDown(false);
    if (enabled) {
        setDrawnBackgroundColor(backgroundColor());
        setDrawnTitleColor(titleColor());
        setDrawnBorderColor(backgroundColor());
        setIsEnter(false);
    } else {
        setDrawnBackgroundColor(backgroundDisableColor());
        setDrawnTitleColor(titleDisableColor());
        setDrawnBorderColor(borderHoverColor());
    }
}
