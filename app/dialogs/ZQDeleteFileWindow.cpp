#include "app/dialogs/ZQDeleteFileWindow.h"

#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

using namespace dialogstyle;

ZQDeleteFileWindow::ZQDeleteFileWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQDeleteFileWindow"));
    resize(int(kWidth), int(kHeight));
    styleGreyTitleBar(this);
    bgView_ = new ZQColorView(contextView());
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setColor(Qt::white);
    bgView_->setRadius(6.0);
    titleLabel_ = makeLabel(bgView_, QStringLiteral("titleLabel"), 15);
    titleLabel_->setWordWrap(true);
    pathLabel_ = makeLabel(bgView_, QStringLiteral("pathLabel"));
    pathLabel_->setWordWrap(true);
    pathLabel_->setTextFormat(Qt::PlainText);
    sureBtn_ = new ZQHoverButton(bgView_);
    sureBtn_->setObjectName(QStringLiteral("sureBtn"));
    styleAccentButton(sureBtn_);
    connect(sureBtn_, &QAbstractButton::clicked, this, &ZQDeleteFileWindow::clickForSure);
    setTexts();
    languageToken_ = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::NotificationLangrageChange,
        [self = QPointer<ZQDeleteFileWindow>(this)](const core::Notification&) {
            if (self) self->setTexts();
        });
}

ZQDeleteFileWindow::~ZQDeleteFileWindow() {
    core::NotificationCenter::defaultCenter().removeObserver(languageToken_);
}

ZQDeleteFileWindow* ZQDeleteFileWindow::present(QWidget* view) {
    return windowWithSupView<ZQDeleteFileWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

void ZQDeleteFileWindow::setTexts() {
    titleLabel_->setText(AppSettings::GetAppLang(QStringLiteral("fileWarning")));
    sureBtn_->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
}

void ZQDeleteFileWindow::setPathString(const QString& path) {
    pathString_ = path;
    pathLabel_->setText(path);
}

void ZQDeleteFileWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    bgView_->setGeometry(0, 0, size.width(), size.height());
    titleLabel_->setGeometry(30, 24, size.width() - 60, 50);
    pathLabel_->setGeometry(30, 80, size.width() - 60, 60);
    sureBtn_->setGeometry(size.width() - 30 - 100, size.height() - 30 - 32, 100, 32);
}

void ZQDeleteFileWindow::clickForSure() {
    const QString path = pathString_;
    dismissWindow();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationDeleteLibary, path);
}
