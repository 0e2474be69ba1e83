/*
 * Gives the dialogs a common look through free functions that keep no state of their own. The
 * style functions set colours, borders and corners on an existing control, the make functions
 * create a named child and style it, and the two setUp functions size a window and prepare its
 * title bar and content. A dialog calls a setUp function first and then adds its controls, for
 * small dialogs to the body view that is returned. Created widgets belong to the Qt parent they
 * are given.
 */
#include "app/dialogs/DialogStyle.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/project/AppSettings.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace dialogstyle {

QString lang(const char* key) {
    // Keys are read as Latin-1, so they must be plain literals without other characters.
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

// Hover and press share one lighter fill. This look also sets colours for the disabled state,
// which the other three leave as the button has them.
void styleBlueButton(ZQHoverButton* button) {
    button->setTitleColor(Qt::white);
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(rgbColor(22, 108, 221));
    button->setBackgroundHoverColor(rgbColor(98, 163, 223));
    button->setBackgroundDownColor(rgbColor(98, 163, 223));
    button->setBackgroundDisableColor(rgbColor(164, 196, 238));  // a refused request
    button->setTitleDisableColor(Qt::white);
    button->setHasBorder(false);
    button->setBorderRadius(6.0);
}

// The border and title stay the same in the normal, hover and pressed states; only the fill
// darkens on a press.
void styleBorderedButton(ZQHoverButton* button) {
    button->setTitleColor(textColor());
    button->setTitleHoverColor(textColor());
    button->setTitleDownColor(textColor());
    button->setBackgroundColor(rgbColor(252, 252, 252));
    button->setBackgroundHoverColor(rgbColor(252, 252, 252));
    button->setBackgroundDownColor(rgbColor(240, 240, 240));
    button->setBorderColor(rgbColor(224, 224, 224));
    button->setBorderHoverColor(rgbColor(224, 224, 224));
    button->setBorderDownColor(rgbColor(224, 224, 224));
    button->setBorderLineWith(1.0);
    button->setHasBorder(true);
    button->setBorderRadius(6.0);
}

// Borderless like the blue look, but hover and press have different fills, so a press remains
// visible under the pointer.
void styleAccentButton(ZQHoverButton* button) {
    button->setTitleColor(Qt::white);
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(rgbColor(24, 119, 225));
    button->setBackgroundHoverColor(rgbColor(69, 156, 236));
    button->setBackgroundDownColor(rgbColor(46, 137, 220));
    button->setHasBorder(false);
    button->setBorderRadius(6.0);
}

// At rest this resembles the bordered look; under the pointer it takes the accent fills.
void styleLightButton(ZQHoverButton* button) {
    button->setTitleColor(textColor());
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(rgbColor(252, 252, 252));
    button->setBackgroundHoverColor(rgbColor(69, 156, 236));
    button->setBackgroundDownColor(rgbColor(46, 137, 220));
    button->setBorderColor(rgbColor(238, 238, 238));
    // Hover and pressed borders repeat the fill's colour, so the outline merges into the button.
    button->setBorderHoverColor(rgbColor(69, 156, 236));
    button->setBorderDownColor(rgbColor(46, 137, 220));
    button->setBorderLineWith(1.0);
    button->setHasBorder(true);
    button->setBorderRadius(6.0);
}

void styleGreyTitleBar(ZQWindow* zqWindow) {
    zqWindow->titleBar()->setBgColor(QColor::fromRgbF(0.12, 0.12, 0.12));
    zqWindow->titleBar()->setTitleColor(Qt::white);
    // Small dialogs cannot be minimised or zoomed from the title bar; styleDarkTitleBar leaves
    // both buttons as they are.
    zqWindow->minButton()->hide();
    zqWindow->zoomButton()->hide();
}

void styleDarkTitleBar(ZQWindow* window) {
    window->titleBar()->setBgColor(rgbColor(15, 15, 15));
    window->titleBar()->setTitleColor(Qt::white);
}

QLabel* makeLabel(QWidget* parent, const QString& name, int pixelSize) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    // The size is in pixels, not points, so it does not vary with the screen's font resolution.
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51);"));
    label->setTextFormat(Qt::PlainText);  // names of files and folders are shown as written
    return label;
}

QLabel* makeMessageLabel(QWidget* parent, const QString& name, int pixelSize) {
    QLabel* label = makeLabel(parent, name, pixelSize);
    // Wrapping makes the label's height depend on its width, which DamagedLibraryWindow relies on
    // when it measures its text.
    label->setWordWrap(true);
    return label;
}

QLabel* makeErrorLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgb(225, 60, 60);"));
    label->setTextFormat(Qt::PlainText);  // an error quotes paths as written
    // The label starts hidden, so the dialog has to show it once there is an error to report.
    label->hide();
    return label;
}

ZQHoverButton* makeButton(QWidget* parent, const QString& name, ButtonLook look) {
    auto* button = new ZQHoverButton(parent);
    button->setObjectName(name);
    // The switch has no default: a look without a case here would leave the button with its own
    // initial style.
    switch (look) {
        case ButtonLook::Blue:
            styleBlueButton(button);
            break;
        case ButtonLook::Bordered:
            styleBorderedButton(button);
            break;
        case ButtonLook::Accent:
            styleAccentButton(button);
            break;
        case ButtonLook::Light:
            styleLightButton(button);
            break;
    }
    return button;
}

void resizeTo(QWidget* dialog, const QSizeF& size) {
    // Rounds to the nearest whole pixel, where a plain cast would cut off: 579.6 becomes 580, not
    // 579.
    dialog->resize(int(std::lround(size.width())), int(std::lround(size.height())));
}

// Here the content view itself is the white, rounded body, so no separate body view is made,
// unlike in setUpSmallDialog.
void setUpExportDialog(ZQWindow* dialog, const QSizeF& size) {
    resizeTo(dialog, size);
    styleDarkTitleBar(dialog);
    dialog->contextView()->setBgColor(Qt::white);
    dialog->contextView()->setBorderRadius(6.0);
    // Square under the title bar, round at the bottom.
    dialog->contextView()->setRoundedCorners(ZQColorView::BottomLeft | ZQColorView::BottomRight);
}

// The returned body is the parent for the dialog's own controls.
ZQColorView* setUpSmallDialog(ZQWindow* dialog, const QSizeF& size, const QString& bodyName) {
    resizeTo(dialog, size);
    styleGreyTitleBar(dialog);
    return makeBody(dialog, bodyName);
}

// Call this once per dialog, before the content view has a layout: a QWidget accepts only one, and
// a second would not be installed.
ZQColorView* makeBody(ZQWindow* dialog, const QString& name) {
    // The window is see-through and its views draw the body: no dark content colour in the round corners.
    dialog->contextView()->setBgColor(QColor());
    auto* body = new ZQColorView(dialog->contextView());
    body->setObjectName(name);
    body->setColor(Qt::white);
    body->setRadius(6.0);
    body->setRoundedCorners(ZQColorView::BottomLeft | ZQColorView::BottomRight);
    // The layout has no margins or spacing, so the body follows the content view's size exactly
    // and controls can be placed by that size.
    auto* layout = new QVBoxLayout(dialog->contextView());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body);
    return body;
}

// The caller chooses only the resting border; the hover border is the same for all boxes styled
// here.
void styleComboBox(ZQComboBox* box, QWidget* window, const QColor& border) {
    box->setSuperWindow(window);
    box->setArrowImageName(QStringLiteral("arrowList"));
    box->setHoverArrowImageName(QStringLiteral("arrowListHover"));
    box->setNormalBorderColor(border);
    box->setHoverBorderColor(rgbColor(95, 162, 226));
    box->setTitleColor(rgbColor(85, 102, 118));
    // Starts from the box's own font and replaces just the size, so family and weight are kept.
    QFont font = box->titleFont();
    font.setPixelSize(14);
    box->setTitleFont(font);
    box->setEnable(true);
}

}  // namespace dialogstyle
