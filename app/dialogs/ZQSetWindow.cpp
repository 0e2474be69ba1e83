/*
 * Builds the settings form from AppSettings and writes changes back from the control handlers.
 * setupUI() creates the controls, loads the stored values into them, then calls setTexts(), which
 * ends in layoutContent() because part of the layout is measured from the translated texts. A
 * language change repeats those last two steps, and a resize repeats only the layout. The radio
 * buttons are kept exclusive by hand: each handler sets the states of its whole group.
 */
#include "app/dialogs/ZQSetWindow.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <algorithm>

using namespace dialogstyle;

namespace {

constexpr int kSetMargin = 30;
constexpr int kSetRow = 30;

// One ratio button: its object name, its caption, which is either a language key or literal text,
// and the tag that is stored as the setting.
struct RatioChoice {
    const char* name;
    const char* title;  // looked up when it is a key
    bool lookedUp;
    int tag;
};
// The "none" entry must stay first, since setTexts() and layoutContent() reach it through
// ratioButtons_.first(). Tags are not positions: 4 : 3 comes third in the row but has tag 2, and 9
// : 16 comes fourth with tag 1. Reordering the row is therefore harmless to stored settings, but
// changing a tag is not.
const RatioChoice kRatios[] = {{"ratioNoneBtn", "none", true, -1}, {"ratio169Btn", "16 : 9", false, 0},
                               {"ratio43Btn", "4 : 3", false, 2},  {"ratio916Btn", "9 : 16", false, 1},
                               {"ratio34Btn", "3 : 4", false, 3},  {"ratio11Btn", "1 : 1", false, 4}};

}  // namespace

ZQSetWindow::ZQSetWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQSetWindow"));
    setupUI();
    // Registered after setupUI(), because setTexts() uses the labels and buttons created there.
    languageObserver_.observe([this] { setTexts(); });
}

ZQSetWindow::~ZQSetWindow() = default;

ZQSetWindow* ZQSetWindow::present(QWidget* view, double width) {
    return windowWithSupView<ZQSetWindow>(view, QRectF(0, 0, width, kHeight), veilColor());
}

// Makes a button that looks like a radio button: the filled image appears while pressed or
// checked, and hovering changes neither image nor text colour. It does not join any group;
// exclusivity is up to the caller. backgroundView_ must already exist as the parent.
ZQCheckHoverButton* ZQSetWindow::makeCheckButton(const QString& name) {
    auto* button = new ZQCheckHoverButton(backgroundView_);
    button->setObjectName(name);
    button->setTitleColor(textColor());
    button->setTitleHoverColor(textColor());
    button->setTitleDownColor(textColor());
    button->setHasBorder(false);
    const QPixmap radio = ZQImageLibrary::imageNamed(QStringLiteral("radio"));
    const QPixmap radioOn = ZQImageLibrary::imageNamed(QStringLiteral("radioHover"));
    button->setImage(radio);
    button->setHoverImage(radio);
    button->setDownImage(radioOn);
    button->setCheckOnImage(radioOn);
    return button;
}

void ZQSetWindow::configButton(ZQCheckHoverButton* button, const QString& title, int tag) {
    button->setTag(tag);
    button->setTitle(title);
    // The order of calls decides the button's place in the row, as layoutContent() goes by list
    // position.
    ratioButtons_.append(button);
    connect(button, &QAbstractButton::clicked, this, [this, button] { actionForRatioSelect(button); });
}

void ZQSetWindow::setupUI() {
    backgroundView_ = setUpSmallDialog(this, QSizeF(kWidth, kHeight), QStringLiteral("backgroundView"));

    saveLabel_ = makeLabel(backgroundView_, QStringLiteral("saveLabel"), 15);
    minuteLabel_ = makeLabel(backgroundView_, QStringLiteral("minuteLabel"));
    automoatcallLabel_ = makeLabel(backgroundView_, QStringLiteral("automoatcallLabel"));
    tnterfaceLabel_ = makeLabel(backgroundView_, QStringLiteral("tnterfaceLabel"), 15);
    closeInterfaceLabel_ = makeLabel(backgroundView_, QStringLiteral("closeInterfaceLabel"));
    ratioLabel_ = makeLabel(backgroundView_, QStringLiteral("ratioLabel"), 15);

    minuteBOx_ = new ZQComboBox(backgroundView_);
    minuteBOx_->setObjectName(QStringLiteral("minuteBOx"));
    styleComboBox(minuteBOx_, this, QColor::fromRgbF(0.48, 0.48, 0.48));
    minuteBOx_->setTitle(AppSettings::getSaveTime());
    minuteBOx_->setTextList({"5", "15", "30", "45", "60"});
    // The chosen text is stored as it stands, for example "15". The block captures nothing from
    // the window.
    minuteBOx_->setSelectedBlock(
        [](const QString& text, const std::optional<QString>&) { AppSettings::saveTime(text); });

    hideTaskbarNotification_ = makeCheckButton(QStringLiteral("hideTaskbarNotification"));
    extitBtn_ = makeCheckButton(QStringLiteral("extitBtn"));
    // One boolean drives both buttons with opposite states, so exactly one of them starts on.
    const bool exits = AppSettings::closeWindowExitProgram();
    extitBtn_->setState(exits ? 1 : 0);
    hideTaskbarNotification_->setState(exits ? 0 : 1);
    connect(hideTaskbarNotification_, &QAbstractButton::clicked, this,
            &ZQSetWindow::actionForHideTaskbarNotifacation);
    connect(extitBtn_, &QAbstractButton::clicked, this, &ZQSetWindow::actionForExitProgram);

    for (const RatioChoice& choice : kRatios) {
        configButton(makeCheckButton(QString::fromLatin1(choice.name)),
                     choice.lookedUp ? lang(choice.title) : QString::fromLatin1(choice.title), choice.tag);
    }
    // Needs the buttons from the loop above. A stored value that matches no tag leaves all of them
    // off.
    setRatioButtonOnWithTag(AppSettings::defaultFrameRatio());
    setTexts();
}

void ZQSetWindow::setTexts() {
    setTitle(lang("settings"));
    minuteLabel_->setText(lang("automatically_save_every"));
    saveLabel_->setText(lang("save_project"));
    tnterfaceLabel_->setText(lang("interface"));
    closeInterfaceLabel_->setText(lang("when_closing_the_interface"));
    automoatcallLabel_->setText(lang("minute"));
    ratioLabel_->setText(lang("default_ar"));
    hideTaskbarNotification_->setTitle(lang("hide_the_taskbar_notification_area_do_not_exit_the_program"));
    extitBtn_->setTitle(lang("exit_the_program"));
    // Only this ratio caption is translated; the others, such as "16 : 9", read the same in every
    // language.
    ratioButtons_.first()->setTitle(lang("none"));
    layoutContent();
}

void ZQSetWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    layoutContent();
}

void ZQSetWindow::layoutContent() {
    const QSize size = contextView()->size();
    const int width = size.width() - 2 * kSetMargin;
    // y runs down the form as a cursor: the rows start at 20, 56, 106, 142, 172, 202, 252 and 288,
    // and the last ends at 318.
    int y = 20;
    saveLabel_->setGeometry(kSetMargin, y, width, kSetRow);
    y += kSetRow + 6;
    // "Save every [n] minutes": the box and its unit follow the sentence, however long the language makes
    // it, so no word hides under the box; a sentence too long for the row wraps.
    constexpr int kBoxWidth = 90, kGap = 5, kUnitGap = 10;
    const int unitWidth = std::max(60, minuteLabel_->fontMetrics().horizontalAdvance(automoatcallLabel_->text()) + 4);
    const int sentence = minuteLabel_->fontMetrics().horizontalAdvance(minuteLabel_->text()) + 4;
    // The width left for the sentence once the box, the gaps and the unit are taken out. At a
    // window width of 630, width is 570, and with a unit of 60 the room is 385.
    const int room = std::max(60, width - 20 - kGap - kBoxWidth - kUnitGap - unitWidth);
    // The sentence gets its own width, but at least 190 and at most the room. With a room of 385,
    // a sentence of 150 gets 190, one of 300 gets 300, and one of 500 gets 385 and wraps.
    // std::min(190, room) keeps the lower bound from exceeding the upper one, which std::clamp
    // requires.
    const int labelWidth = std::clamp(sentence, std::min(190, room), room);
    minuteLabel_->setWordWrap(sentence > labelWidth);
    minuteLabel_->setGeometry(kSetMargin + 20, y, labelWidth, kSetRow);
    const int boxX = kSetMargin + 20 + labelWidth + kGap;
    minuteBOx_->setGeometry(boxX, y, kBoxWidth, kSetRow);
    automoatcallLabel_->setGeometry(boxX + kBoxWidth + kUnitGap, y, unitWidth, kSetRow);
    y += kSetRow + 20;
    tnterfaceLabel_->setGeometry(kSetMargin, y, width, kSetRow);
    y += kSetRow + 6;
    closeInterfaceLabel_->setGeometry(kSetMargin + 20, y, width - 20, kSetRow);
    y += kSetRow;
    hideTaskbarNotification_->setGeometry(kSetMargin + 20, y, width - 20, kSetRow);
    y += kSetRow;
    extitBtn_->setGeometry(kSetMargin + 20, y, width - 20, kSetRow);
    y += kSetRow + 20;
    ratioLabel_->setGeometry(kSetMargin, y, width, kSetRow);
    y += kSetRow + 6;
    // "none" carries a sentence; the five ratios share the rest of the row.
    const int noneWidth = 160;
    ratioButtons_.first()->setGeometry(kSetMargin + 20, y, noneWidth, kSetRow);
    // At a window width of 630 this is (570 - 20 - 160) / 5 = 78, so the ratios start at 210 and
    // end at 600, the right margin. The division needs at least two buttons in the list; any
    // remainder stays unused at the right.
    const int ratioWidth = (width - 20 - noneWidth) / int(ratioButtons_.size() - 1);
    for (int i = 1; i < ratioButtons_.size(); ++i)
        ratioButtons_[i]->setGeometry(kSetMargin + 20 + noneWidth + (i - 1) * ratioWidth, y, ratioWidth,
                                      kSetRow);
}

void ZQSetWindow::setRatioButtonOnWithTag(int tag) {
    for (ZQCheckHoverButton* button : ratioButtons_) button->setState(button->tag() == tag ? 1 : 0);
}

// Both states are set outright rather than flipped, so choosing the option already on gives the
// same pair again.
void ZQSetWindow::actionForHideTaskbarNotifacation() {
    AppSettings::setCloseWindowExitProgra(false);
    extitBtn_->setState(0);
    hideTaskbarNotification_->setState(1);
}

void ZQSetWindow::actionForExitProgram() {
    AppSettings::setCloseWindowExitProgra(true);
    extitBtn_->setState(1);
    hideTaskbarNotification_->setState(0);
}

void ZQSetWindow::actionForRatioSelect(ZQCheckHoverButton* button) {
    setRatioButtonOnWithTag(button->tag());
    // Stores the tag, not the position in the row; "none" is stored as -1. setupUI() matches this
    // value against the tags when the dialog is next created.
    AppSettings::setDefaultFrameRatio(button->tag());
}
