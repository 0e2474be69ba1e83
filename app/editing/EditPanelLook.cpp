/*
 * Gives the edit panels a common look and the building blocks they share: buttons, tabs, slider
 * rows and the foot strip. The make functions create named child widgets with their style, the
 * place functions set geometry from the panel's present size and can be run again on each resize.
 * For slider rows the slider holds the state: labels and field values are derived from its
 * position through a mapping, so a label has to be refreshed after the slider moves.
 */
#include "app/editing/EditPanelLook.h"

#include "app/controls/ZQEnabledButton.h"
#include "app/project/AppSettings.h"
#include "app/project/ClipFades.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "frameworks/ZQCustomUI/ZQSliderCell.h"

#include <QFont>
#include <QLabel>

#include <algorithm>

namespace EditPanelLook {

namespace {

// The part that secondary and OK buttons have in common; their own title colours and resting
// background are set by the callers.
void styleHoverColours(ZQHoverButton* button) {
    button->setBackgroundHoverColor(QColor::fromRgb(69, 156, 236));
    button->setBackgroundDownColor(QColor::fromRgb(46, 137, 220));
    button->setHasBorder(false);
    button->setBorderRadius(6.0);
}

}  // namespace

void styleSecondaryButton(ZQHoverButton* button) {
    button->setTitleColor(grey(170));
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(grey(51));
    styleHoverColours(button);
}

void styleSureButton(ZQHoverButton* button) {
    button->setTitleColor(Qt::white);
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    button->setBackgroundColor(QColor::fromRgb(24, 119, 225));
    styleHoverColours(button);
}

// The disabled colours are the look of the selected tab, since selectTab marks a tab as selected
// by disabling it.
void styleTabButton(ZQEnabledButton* button) {
    button->setTitleColor(grey(170));
    button->setTitleHoverColor(blueColor());
    button->setTitleDownColor(blueColor());
    button->setTitleDisableColor(blueColor());
    button->setBorderColor(Qt::transparent);
    button->setBorderHoverColor(blueColor());
    button->setBorderDownColor(blueColor());
    button->setBorderLineWith(1.0);
    button->setHasBorder(true);
    button->setBackgroundColor(grey(51));
    button->setBackgroundHoverColor(grey(24));
    button->setBackgroundDownColor(grey(24));
    button->setBackgroundDisableColor(grey(24));
    button->setEnabledToAlpha(false);
}

// Exactly one of the pair stays enabled, so the selected tab can't be pressed again. The hover
// lock is set on the selected tab and lifted from the other; call with the arguments exchanged to
// switch back.
void selectTab(ZQEnabledButton* current, ZQEnabledButton* other) {
    current->setEnabled(false);
    current->setIsHoverStateLock(true);
    other->setIsHoverStateLock(false);
    other->setEnabled(true);
}

// Makes a tab unavailable without making it look selected: the disabled colours are overwritten
// with the resting ones, grey 51 and grey 170. They stay so until styleTabButton is run on the tab
// again, even if selectTab picks it.
void lockTab(ZQEnabledButton* tab) {
    tab->setBackgroundDisableColor(grey(51));
    tab->setTitleDisableColor(grey(170));
    tab->setBorderHoverColor(Qt::transparent);
    tab->setEnabled(false);
}

void styleSlider(ZQSlider* slider) {
    slider->cell()->setMaxValueColor(grey(51));
    slider->cell()->setMinValueColor(QColor::fromRgb(131, 131, 130));
    slider->cell()->setKnobImage(ZQImageLibrary::imageNamed(QStringLiteral("trackZoomDot")));
}

// Relies on image names in pairs: for a name such as "play" the hover picture is looked up as
// "playHover", and it serves for the pressed state too.
void styleImageButton(ZQHoverButton2* button, const QString& imageName) {
    button->setImage(ZQImageLibrary::imageNamed(imageName));
    const QPixmap hover = ZQImageLibrary::imageNamed(imageName + QStringLiteral("Hover"));
    button->setHoverImage(hover);
    button->setDownImage(hover);
    button->setHasBorder(false);
    button->setToolTip(QString());
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // The label's own palette is copied and just the text colour replaced, so its other colours
    // stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, grey(170));
    label->setPalette(palette);
    return label;
}

// Builds the three widgets as children of the panel and returns plain pointers to them. The row
// has neither a position nor a value text yet: placeSliderRow and showField supply these.
SliderRow makeSliderRow(QWidget* parent, const SliderNames& names, double minimum, double maximum,
                        bool continuous) {
    SliderRow row;
    row.caption = makeLabel(parent, names.caption);
    row.slider = new ZQSlider(parent);
    row.slider->setObjectName(names.slider);
    row.slider->cell()->setObjectName(names.cell);
    row.slider->setMinValue(minimum);
    row.slider->setMaxValue(maximum);
    row.slider->setContinuous(continuous);
    styleSlider(row.slider);
    row.value = makeLabel(parent, names.value);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// Labels and fade values both read the slider through this narrowing to float, so they work from
// the same number.
float sliderPosition(const ZQSlider* slider) {
    return float(slider->doubleValue());
}

void showField(const SliderRow& row, const EditSliderMapping& mapping, double fieldValue) {
    // The slider is moved first, because showLabel reads the position back from it rather than
    // from fieldValue.
    row.slider->setDoubleValue(mapping.position(fieldValue));
    showLabel(row, mapping);
}

void showLabel(const SliderRow& row, const EditSliderMapping& mapping) {
    row.value->setText(mapping.text(sliderPosition(row.slider)));
}

// Bounds the slider as if the other fade were 0; the share the other fade takes is left to
// fittedFade, which checks at the time of a change.
void boundFadeSlider(const SliderRow& row, double clipSeconds) {
    row.slider->setMaxValue(EditSliders::fade.position(ClipFades::limit(clipSeconds, 0.0)));
}

// Reads the fade from the slider and holds it to what the clip allows beside the other fade. With
// a limit of 3 s, a slider at 4 s is moved back to the position of 3 s and 3 is returned; at 2 s
// nothing moves.
double fittedFade(const SliderRow& row, double clipSeconds, double otherSeconds) {
    double seconds = EditSliders::fade.fieldValue(sliderPosition(row.slider));
    const double limit = ClipFades::limit(clipSeconds, otherSeconds);
    // The negated comparison also sends a NaN to the limit, which a plain greater-than test would
    // let through.
    if (!(seconds <= limit)) {
        seconds = limit;
        row.slider->setDoubleValue(EditSliders::fade.position(seconds));
    }
    // Must follow the correction above, or the label would show the length that was refused.
    showLabel(row, EditSliders::fade);
    return seconds;
}

// For x = 10 and width = 200 the slider is 140 wide and ends at 150, and the value starts at 158,
// flush with the row's right edge at 210. The row is 42 points high in all. A width below 60 gives
// the slider no width instead of a negative one.
void placeSliderRow(const SliderRow& row, int x, int y, int width) {
    constexpr int valueWidth = 52;
    row.caption->setGeometry(x, y, width, 18);
    row.slider->setGeometry(x, y + 22, std::max(0, width - valueWidth - 8), 20);
    row.value->setGeometry(x + width - valueWidth, y + 22, valueWidth, 20);
}

// The buttons become children of the given view, which the caller creates. The titles are
// placeholders until setFootTexts is called, and a strip without reset leaves that button unset,
// which placeFoot and setFootTexts test for.
Foot makeFoot(ZQColorView* view, bool withReset) {
    Foot foot;
    foot.view = view;
    view->setObjectName(QStringLiteral("footView"));
    view->setColor(panelColor());
    auto makeButton = [view](const QString& name, const QString& placeholder) {
        auto* button = new ZQHoverButton(view);
        button->setObjectName(name);
        button->setTitle(placeholder);
        return button;
    };
    if (withReset) {
        foot.reset = makeButton(QStringLiteral("resetBtn"), QStringLiteral("#Reset#"));
        styleSecondaryButton(foot.reset);
    }
    foot.cancel = makeButton(QStringLiteral("cancelBtn"), QStringLiteral("#Cancel#"));
    styleSecondaryButton(foot.cancel);
    foot.sure = makeButton(QStringLiteral("sureBtn"), QStringLiteral("#OK#"));
    styleSureButton(foot.sure);
    return foot;
}

void placeFoot(const Foot& foot, int panelWidth, int panelHeight) {
    // The strip stays one point inside the panel's left, right and bottom edges.
    foot.view->setGeometry(1, panelHeight - kFootHeight - 1, std::max(0, panelWidth - 2), kFootHeight);
    constexpr int buttonWidth = 84, buttonHeight = 32, gap = 12;
    // Button positions are relative to the strip, which starts at 1 and is 2 narrower than the
    // panel; the added 1 puts the OK button's right edge kMargin from the panel's own edge.
    int x = foot.view->width() - kMargin + 1 - buttonWidth;
    const int y = (kFootHeight - buttonHeight) / 2;
    // Laid from right to left in steps of 84 + 12 = 96 points, so Cancel lies 96 and reset 192 to
    // the left of OK; a missing button takes up no place.
    for (ZQHoverButton* button : {foot.sure, foot.cancel, foot.reset}) {
        if (!button) continue;
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        x -= buttonWidth + gap;
    }
}

// Looks the texts up anew at every call, so it can be run again when the language changes. Cancel
// and OK must exist; reset may be missing.
void setFootTexts(const Foot& foot) {
    if (foot.reset) foot.reset->setTitle(text("reset"));
    foot.sure->setTitle(text("ok"));
    foot.cancel->setTitle(text("cancel"));
}

Tabs makeTabs(QWidget* panel, const QString& first, const QString& second, const QString& firstPlaceholder,
              const QString& secondPlaceholder) {
    Tabs tabs;
    tabs.first = new ZQEnabledButton(panel);
    tabs.first->setObjectName(first);
    tabs.first->setTitle(firstPlaceholder);
    tabs.second = new ZQEnabledButton(panel);
    tabs.second->setObjectName(second);
    tabs.second->setTitle(secondPlaceholder);
    styleTabButton(tabs.first);
    styleTabButton(tabs.second);
    // Comes after both tabs are styled, and leaves the first one selected.
    selectTab(tabs.first, tabs.second);
    return tabs;
}

// Returns the tabs' lower edge, the tabBottom that pickerFrame takes. The two halves are whole
// numbers: 301 points of room give 150 each, and the odd point stays free on the right.
int placeTabs(const Tabs& tabs, int panelWidth) {
    const int width = std::max(0, (panelWidth - 2 * kMargin) / 2);
    tabs.first->setGeometry(kMargin, kTabTop, width, kTabHeight);
    tabs.second->setGeometry(kMargin + width, kTabTop, width, kTabHeight);
    return kTabTop + kTabHeight;
}

QString text(const char* key) {
    return AppSettings::GetAppLang(QString::fromLatin1(key));
}

// Fills the space between the tabs and the foot. A panel 400 wide with tabs ending at 50 and the
// foot at 350 gives a frame at (29, 83) of 343 x 267; when the panel is too small the sides stop
// at 0.
QRect pickerFrame(int panelWidth, int tabBottom, int footTop) {
    const int top = tabBottom + 33;
    return QRect(29, top, std::max(0, panelWidth - 29 - 28), std::max(0, footTop - top));
}

}  // namespace EditPanelLook
