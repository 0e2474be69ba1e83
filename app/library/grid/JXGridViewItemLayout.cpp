/*
 * Supplies the palette colours and fresh layout objects that grid items start from.
 */
#include "app/library/grid/JXGridViewItemLayout.h"

namespace JXGridViewPalette {
// An alpha of 0.05 lets 95 percent of what lies behind show through.
QColor itemBackgroundColor() { return QColor::fromRgbF(0, 0, 0, 0.05f); }
QColor itemSelectionRingColor() { return QColor::fromRgbF(0.346f, 0.531f, 0.792f, 1.0f); }
QColor itemTitleColor() { return QColor::fromRgbF(0.196f, 0.2f, 0.2f, 1.0f); }
QColor itemTitleShadowColor() { return QColor::fromRgbF(1, 1, 1, 0.8f); }
}  // namespace JXGridViewPalette

std::shared_ptr<JXGridViewItemLayout> JXGridViewItemLayout::defaultLayout() {
    return std::make_shared<JXGridViewItemLayout>();
}
