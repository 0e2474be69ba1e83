// EditPanelLook — the look every edit panel gives its parts: the panel grey, the Reset, Cancel and OK
// buttons, the tab buttons, the sliders with their knob, captions and value labels, and the picker's
// place under the tab strip. Colours are RGB with alpha 1, components given as n/255.
#pragma once

#include "app/editing/EditSliderMapping.h"

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;
class ZQEnabledButton;
class ZQHoverButton;
class ZQHoverButton2;
class ZQSlider;
class ZQColorView;

namespace EditPanelLook {

inline QColor grey(int level) {
    return QColor::fromRgb(level, level, level);
}
// The panels' background and bottom strip.
inline QColor panelColor() {
    return grey(24);
}
// The blue of titles and the hovered, pressed and current tab.
inline QColor blueColor() {
    return QColor::fromRgb(98, 164, 224);
}
// The frame stroked along every panel.
inline QColor frameColor() {
    return QColor::fromRgbF(0.34f, 0.55f, 0.73f);
}
// The picker's hover and check ring.
inline QColor ringColor() {
    return QColor::fromRgb(254, 255, 143);
}

// Reset and Cancel: title grey 170 (white when hovered or pressed) on grey 51, (69, 156, 236) hovered,
// (46, 137, 220) pressed; corner radius 6.
void styleSecondaryButton(ZQHoverButton* button);
// OK: white title on (24, 119, 225), hovered and pressed as Reset; corner radius 6.
void styleSureButton(ZQHoverButton* button);
// A tab: title grey 170 (blue when hovered, pressed or current); border blue when hovered or pressed,
// width 1; background grey 51 (grey 24 when hovered, pressed or current).
void styleTabButton(ZQEnabledButton* button);
// Makes `current` the current tab (disabled, shown in its disabled look) and `other` choosable.
void selectTab(ZQEnabledButton* current, ZQEnabledButton* other);
// The look of a tab that cannot be chosen: disabled in the colours of a tab that is not current.
void lockTab(ZQEnabledButton* tab);
// Track grey 51 after the knob, (131, 131, 130) before it, knob image "trackZoomDot".
void styleSlider(ZQSlider* slider);
// The rotation and flip buttons: an image with its hover form, no title.
void styleImageButton(ZQHoverButton2* button, const QString& imageName);

// A caption or value label in the panels' text colour, named `name` (its outlet name).
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text = {}, int pixelSize = 13);
// One slider row: caption, slider and value label, named by their outlet names.
struct SliderNames {
    QString caption, slider, cell, value;
};
struct SliderRow {
    QLabel* caption = nullptr;
    ZQSlider* slider = nullptr;
    QLabel* value = nullptr;
};
// A row over [minimum, maximum] in the slider look, its slider reporting while dragged or only on release.
SliderRow makeSliderRow(QWidget* parent, const SliderNames& names, double minimum, double maximum,
                        bool continuous);
// The slider's position, as the single-precision number the slider stands for.
float sliderPosition(const ZQSlider* slider);
// Sets the slider from the field, then the label from the slider as it holds the value.
void showField(const SliderRow& row, const EditSliderMapping& mapping, double fieldValue);
// The label from the slider.
void showLabel(const SliderRow& row, const EditSliderMapping& mapping);
// Lays a row out from (x, y) across `width`: the caption above, the slider under it, the value at its end.
void placeSliderRow(const SliderRow& row, int x, int y, int width);
// Ends a fade slider at the longest fade a clip of `clipSeconds` takes (5 s at most).
void boundFadeSlider(const SliderRow& row, double clipSeconds);
// The fade the moved slider stands for, shortened to what fits in the clip beside the other fade
// `otherSeconds`; the knob and the label show the fade answered.
double fittedFade(const SliderRow& row, double clipSeconds, double otherSeconds);
inline constexpr int kSliderRowHeight = 50;

// The bottom strip of a panel with its buttons (Reset only where the panel has one), named by their outlet
// names "footView", "resetBtn", "cancelBtn", "sureBtn", with placeholder titles until the texts are set.
struct Foot {
    ZQColorView* view = nullptr;
    ZQHoverButton* reset = nullptr;
    ZQHoverButton* cancel = nullptr;
    ZQHoverButton* sure = nullptr;
};
// `view` is the strip (a plain coloured view or a ZQNotMouseEventView), already a child of the panel.
Foot makeFoot(ZQColorView* view, bool withReset);
// The strip along the panel's bottom, the buttons at its right end.
void placeFoot(const Foot& foot, int panelWidth, int panelHeight);
inline constexpr int kFootHeight = 64;
// The Reset, Cancel and OK texts.
void setFootTexts(const Foot& foot);

// Two tab buttons named `first` and `second`, the first current.
struct Tabs {
    ZQEnabledButton* first = nullptr;
    ZQEnabledButton* second = nullptr;
};
Tabs makeTabs(QWidget* panel, const QString& first, const QString& second, const QString& firstPlaceholder,
              const QString& secondPlaceholder);
// Side by side along the panel's top; answers the bottom of the strip.
int placeTabs(const Tabs& tabs, int panelWidth);
inline constexpr int kTabTop = 16;
inline constexpr int kTabHeight = 32;
inline constexpr int kMargin = 24;

// The text of a key in the current language.
QString text(const char* key);

// Where a preset picker lies in a panel of `panelWidth`: 33 points under the tab button's bottom, 29 in
// from the left, 28 from the right, down to the top of the bottom strip.
QRect pickerFrame(int panelWidth, int tabBottom, int footTop);

}  // namespace EditPanelLook
