/*
 * Builds a small message dialog around one path. setPathString() keeps the raw path for the
 * notification and gives the label a display form of it, so the two can differ as text. The fixed
 * texts go through setTexts(), which the language observer runs again, while the path stays
 * untouched by a language change.
 */
#include "app/dialogs/ZQDeleteFileWindow.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/dialogs/DialogStyle.h"
#include "app/project/ZQNotificationNames.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

using namespace dialogstyle;

ZQDeleteFileWindow::ZQDeleteFileWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQDeleteFileWindow"));
    bgView_ = setUpSmallDialog(this, QSizeF(kWidth, kHeight), QStringLiteral("bgView"));
    titleLabel_ = makeMessageLabel(bgView_, QStringLiteral("titleLabel"), 15);
    pathLabel_ = makeMessageLabel(bgView_, QStringLiteral("pathLabel"), 14);
    // A QLabel guesses the format by default, so a path containing something like "<b>" could be
    // rendered as markup instead of shown literally.
    pathLabel_->setTextFormat(Qt::PlainText);
    sureBtn_ = makeButton(bgView_, QStringLiteral("sureBtn"), ButtonLook::Accent);
    connect(sureBtn_, &QAbstractButton::clicked, this, &ZQDeleteFileWindow::clickForSure);
    setTexts();
    languageObserver_.observe([this] { setTexts(); });
}

ZQDeleteFileWindow::~ZQDeleteFileWindow() = default;

ZQDeleteFileWindow* ZQDeleteFileWindow::present(QWidget* view) {
    return windowWithSupView<ZQDeleteFileWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

void ZQDeleteFileWindow::setTexts() {
    titleLabel_->setText(lang("fileWarning"));
    sureBtn_->setTitle(lang("ok"));
}

void ZQDeleteFileWindow::setPathString(const QString& path) {
    pathString_ = path;
    pathLabel_->setText(kit::ShownName::isolated(path));
}

void ZQDeleteFileWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    titleLabel_->setGeometry(30, 24, size.width() - 60, 50);
    pathLabel_->setGeometry(30, 80, size.width() - 60, 60);
    sureBtn_->setGeometry(size.width() - 30 - 100, size.height() - 30 - 32, 100, 32);
}

void ZQDeleteFileWindow::clickForSure() {
    // Copied before dismissWindow() so the post does not depend on a member of a window that is
    // deleted once closed.
    const QString path = pathString_;
    dismissWindow();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationDeleteLibary, path);
}

QAbstractButton* ZQDeleteFileWindow::defaultButton() const {
    return sureBtn_;
}
