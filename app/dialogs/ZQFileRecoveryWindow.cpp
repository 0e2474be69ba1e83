/*
 * Asks a yes-or-no question and delivers the answer from closeEvent(), not from the button
 * handlers. The buttons only record the choice in save_ and dismiss the window, so every route
 * that closes it ends in the same report. The language observer reruns setTexts() for the title,
 * message and button captions.
 */
#include "app/dialogs/ZQFileRecoveryWindow.h"

#include "app/dialogs/DialogStyle.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QCloseEvent>

using namespace dialogstyle;

ZQFileRecoveryWindow::ZQFileRecoveryWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQFileRecoveryWindow"));
    backgroundView_ = setUpSmallDialog(this, QSizeF(kWidth, kHeight), QStringLiteral("backgroundView"));
    titleLabel_ = makeMessageLabel(backgroundView_, QStringLiteral("titleLabel"), 15);
    saveBtn_ = makeButton(backgroundView_, QStringLiteral("saveBtn"), ButtonLook::Accent);
    cancelBtn_ = makeButton(backgroundView_, QStringLiteral("cancelBtn"), ButtonLook::Light);
    connect(saveBtn_, &QAbstractButton::clicked, this, &ZQFileRecoveryWindow::actionForSave);
    connect(cancelBtn_, &QAbstractButton::clicked, this, &ZQFileRecoveryWindow::actionForCancel);
    setTexts();
    languageObserver_.observe([this] { setTexts(); });
}

ZQFileRecoveryWindow::~ZQFileRecoveryWindow() = default;

ZQFileRecoveryWindow* ZQFileRecoveryWindow::present(QWidget* view) {
    return windowWithSupView<ZQFileRecoveryWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

void ZQFileRecoveryWindow::setTexts() {
    setTitle(lang("project_recovery"));
    titleLabel_->setText(lang("project_recovery_remind"));
    saveBtn_->setTitle(lang("ok"));
    cancelBtn_->setTitle(lang("cancel"));
}

void ZQFileRecoveryWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    titleLabel_->setGeometry(30, 20, size.width() - 60, 50);
    const int top = size.height() - 30 - 32;
    saveBtn_->setGeometry(size.width() - 30 - 100, top, 100, 32);
    // 216 is two button widths plus a gap of 16. In a content area 580 wide, OK starts at 450 and
    // Cancel spans 334 to 434.
    cancelBtn_->setGeometry(size.width() - 30 - 216, top, 100, 32);
}

void ZQFileRecoveryWindow::actionForSave() {
    // Must be set before dismissWindow(), because closeEvent() reads it to choose between 1 and 0.
    save_ = true;
    dismissWindow();
}

// Leaves save_ at its initial false, so the report is the same as for the close box.
void ZQFileRecoveryWindow::actionForCancel() {
    dismissWindow();
}

void ZQFileRecoveryWindow::closeEvent(QCloseEvent* event) {
    if (!reported_) {
        // Set before the action runs, so a further close event, even one caused by the action
        // itself, does not report again. It is set even when there is no action to call.
        reported_ = true;
        if (const OkAction action = okAction()) action(save_ ? 1 : 0);
    }
    ZQBaseWindow::closeEvent(event);
}

QAbstractButton* ZQFileRecoveryWindow::escapeButton() const {
    return cancelBtn_;
}
QAbstractButton* ZQFileRecoveryWindow::defaultButton() const {
    return saveBtn_;
}
