#include "app/dialogs/ZQFileRecoveryWindow.h"

#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QCloseEvent>

using namespace dialogstyle;

ZQFileRecoveryWindow::ZQFileRecoveryWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQFileRecoveryWindow"));
    resize(int(kWidth), int(kHeight));
    styleGreyTitleBar(this);
    backgroundView_ = new ZQColorView(contextView());
    backgroundView_->setObjectName(QStringLiteral("backgroundView"));
    backgroundView_->setColor(Qt::white);
    backgroundView_->setRadius(6.0);
    titleLabel_ = makeLabel(backgroundView_, QStringLiteral("titleLabel"), 15);
    titleLabel_->setWordWrap(true);
    saveBtn_ = new ZQHoverButton(backgroundView_);
    saveBtn_->setObjectName(QStringLiteral("saveBtn"));
    styleAccentButton(saveBtn_);
    cancelBtn_ = new ZQHoverButton(backgroundView_);
    cancelBtn_->setObjectName(QStringLiteral("cancelBtn"));
    styleLightButton(cancelBtn_);
    connect(saveBtn_, &QAbstractButton::clicked, this, &ZQFileRecoveryWindow::actionForSave);
    connect(cancelBtn_, &QAbstractButton::clicked, this, &ZQFileRecoveryWindow::actionForCancel);
    setTexts();
    languageToken_ = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::NotificationLangrageChange,
        [self = QPointer<ZQFileRecoveryWindow>(this)](const core::Notification&) {
            if (self) self->setTexts();
        });
}

ZQFileRecoveryWindow::~ZQFileRecoveryWindow() {
    core::NotificationCenter::defaultCenter().removeObserver(languageToken_);
}

ZQFileRecoveryWindow* ZQFileRecoveryWindow::present(QWidget* view) {
    return windowWithSupView<ZQFileRecoveryWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

void ZQFileRecoveryWindow::setTexts() {
    setTitle(AppSettings::GetAppLang(QStringLiteral("project_recovery")));
    titleLabel_->setText(AppSettings::GetAppLang(QStringLiteral("project_recovery_remind")));
    saveBtn_->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
    cancelBtn_->setTitle(AppSettings::GetAppLang(QStringLiteral("cancel")));
}

void ZQFileRecoveryWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    backgroundView_->setGeometry(0, 0, size.width(), size.height());
    titleLabel_->setGeometry(30, 20, size.width() - 60, 50);
    const int top = size.height() - 30 - 32;
    saveBtn_->setGeometry(size.width() - 30 - 100, top, 100, 32);
    cancelBtn_->setGeometry(size.width() - 30 - 216, top, 100, 32);
}

void ZQFileRecoveryWindow::actionForSave() {
    save_ = true;
    dismissWindow();
}

void ZQFileRecoveryWindow::actionForCancel() {
    dismissWindow();
}

void ZQFileRecoveryWindow::closeEvent(QCloseEvent* event) {
    if (!reported_) {
        reported_ = true;
        if (const OkAction action = okAction()) action(save_ ? 1 : 0);
    }
    ZQBaseWindow::closeEvent(event);
}
