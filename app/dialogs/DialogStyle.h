// DialogStyle — the looks the dialogs share: their colours, their frames (the export dialogs' dark one,
// the small dialogs' grey one with a white rounded body), the button looks, labels of the dialog's text
// colour, and the drop-down's look. Main thread only.
#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

class QLabel;
class QWidget;
class ZQColorView;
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
// A label of the dialog's text colour at the pixel size, named `name`. Its text is plain (a name that looks
// like markup is shown as written); a dialog that writes markup itself sets Qt::RichText.
QLabel* makeLabel(QWidget* parent, const QString& name, int pixelSize = 14);
// A word-wrapped label of the dialog's text colour: the small dialogs' message.
QLabel* makeMessageLabel(QWidget* parent, const QString& name, int pixelSize);
// A word-wrapped red label for an error (plain text), hidden until it has one.
QLabel* makeErrorLabel(QWidget* parent, const QString& name);

enum class ButtonLook { Blue, Bordered, Accent, Light };
// A button named `name` with that look (styleBlueButton, styleBorderedButton, ...).
ZQHoverButton* makeButton(QWidget* parent, const QString& name, ButtonLook look);

// The export dialogs' frame: `size`, the dark title bar, the content view white with its bottom corners
// rounded (radius 6).
void setUpExportDialog(ZQWindow* dialog, const QSizeF& size);
// A white body named `name` that always fills the dialog's content view (left see-through), its bottom
// corners rounded (radius 6).
ZQColorView* makeBody(ZQWindow* dialog, const QString& name);
// The small dialogs' frame: `size`, the grey title bar with only its close button, and the body
// (makeBody). Answers the body.
ZQColorView* setUpSmallDialog(ZQWindow* dialog, const QSizeF& size, const QString& bodyName);
// Resizes the dialog to `size`, rounded to whole pixels.
void resizeTo(QWidget* dialog, const QSizeF& size);
// The export dialogs' drop-down: list arrows, border 51, 51, 51 (hover 95, 162, 226), title 85, 102, 118
// in the system font at 14, its pop-up a child of `window`.
void styleComboBox(ZQComboBox* box, QWidget* window, const QColor& border = rgbColor(51, 51, 51));

}  // namespace dialogstyle
