// JXGridViewItemLayout — the look of one state (normal, hovered, selected) of a grid item, and the palette
// its defaults come from. Plain values; the panels change the ring and background colours after making one.
#pragma once

#include <QColor>
#include <QFont>

#include <cstdint>
#include <memory>

namespace JXGridViewPalette {
QColor itemBackgroundColor();
QColor itemSelectionRingColor();
QColor itemTitleColor();
QColor itemTitleShadowColor();
}  // namespace JXGridViewPalette

class JXGridViewItemLayout {
  public:
    enum ContentMask : int64_t { kPicture = 1, kTitle = 2 };

    // A new layout with the palette's colours on every call.
    static std::shared_ptr<JXGridViewItemLayout> defaultLayout();

    QColor backgroundColor = JXGridViewPalette::itemBackgroundColor();
    QColor selectionRingColor = JXGridViewPalette::itemSelectionRingColor();
    double selectionRingLineWidth = 1.0;
    int contentInset = 12;
    int itemBorderRadius = 0;
    // Kept for the panels; the title field has its own look.
    QFont titleFont{QStringLiteral("Helvetica"), 12};
    QColor titleColor = JXGridViewPalette::itemTitleColor();
    QColor titleShadowColor = JXGridViewPalette::itemTitleShadowColor();
    int64_t visibleContentMask = kPicture | kTitle;

    bool showsContent() const { return (visibleContentMask & (kPicture | kTitle)) == (kPicture | kTitle); }
};
