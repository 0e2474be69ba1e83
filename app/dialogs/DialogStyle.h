// DialogStyle — the looks the dialogs share: their colours, the filled blue button, the bordered light
// button, a label of the dialog's text colour, and the drop-down's look.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;
class ZQComboBox;
class ZQHoverButton;
class ZQWindow;

namespace dialogstyle {

inline QColor rgbColor(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}
// The text of a key in the current language (English when the language lacks it).
QString lang(const char* key);
// The veil under every dialog.
inline QColor veilColor() {
    return QColor::fromRgbF(1.0, 1.0, 1.0, 0.6);
}
inline QColor textColor() {
    return rgbColor(51, 51, 51);
}

// White title on 22, 108, 221 (hover 98, 163, 223), corner radius 6.
void styleBlueButton(ZQHoverButton* button);
// Title 51, 51, 51 on 252, 252, 252, border 224, 224, 224 of width 1, corner radius 6.
void styleBorderedButton(ZQHoverButton* button);
// The small dialogs' filled button: white title on 24, 119, 225 (hover 69, 156, 236, pressed 46, 137, 220).
void styleAccentButton(ZQHoverButton* button);
// Their light button: title 51, 51, 51 on 252, 252, 252 with a 238, 238, 238 border, turning blue when
// hovered or pressed.
void styleLightButton(ZQHoverButton* button);
// The grey title bar of the settings and small dialogs (0.12), white title.
void styleGreyTitleBar(ZQWindow* window);
// The export dialogs' title bar: 15, 15, 15, white title.
void styleDarkTitleBar(ZQWindow* window);
// A label of the dialog's text colour at the pixel size, named `name`.
QLabel* makeLabel(QWidget* parent, const QString& name, int pixelSize = 14);
// The export dialogs' drop-down: list arrows, border 51, 51, 51 (hover 95, 162, 226), title 85, 102, 118
// in the system font at 14, its pop-up a child of `window`.
void styleComboBox(ZQComboBox* box, QWidget* window, const QColor& border = rgbColor(51, 51, 51));

}  // namespace dialogstyle
