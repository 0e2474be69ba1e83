/*
 * Builds a notice with one message and one button, and fits its height to the wrapped text.
 * setTexts is the centre: it runs from the constructor, from setPaths and on a language change,
 * rewrites the texts and then resizes the window if neededHeight differs. neededHeight and
 * resizeEvent use the same margins and gaps, so a change to one layout must be made in the other
 * too.
 */
#include "app/dialogs/DamagedLibraryWindow.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/dialogs/DialogStyle.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <algorithm>

using namespace dialogstyle;

namespace {

constexpr int kMargin = 30;
constexpr int kTextTop = 24;
constexpr int kButtonHeight = 32;
constexpr int kButtonGap = 24;  // between the text and the button

}  // namespace

DamagedLibraryWindow::DamagedLibraryWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("DamagedLibraryWindow"));
    bgView_ = setUpSmallDialog(this, QSizeF(kWidth, kMinimumHeight), QStringLiteral("bgView"));
    messageLabel_ = makeMessageLabel(bgView_, QStringLiteral("messageLabel"), 14);
    // The paths can be selected and copied, to find the kept copy.
    messageLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sureBtn_ = makeButton(bgView_, QStringLiteral("sureBtn"), ButtonLook::Accent);
    connect(sureBtn_, &QAbstractButton::clicked, this, &ZQBaseWindow::dismissWindow);
    // The paths are still empty, so this sets the texts but leaves the starting size alone.
    setTexts();
    // Another language can wrap to another number of lines, so the height is worked out again as
    // well.
    languageObserver_.observe([this] { setTexts(); });
}

DamagedLibraryWindow::~DamagedLibraryWindow() = default;

DamagedLibraryWindow* DamagedLibraryWindow::present(QWidget* view, const QString& path,
                                                    const QString& keptPath) {
    auto* dialog =
        windowWithSupView<DamagedLibraryWindow>(view, QRectF(0, 0, kWidth, kMinimumHeight), veilColor());
    // The dialog is created without paths; they are set here, once there is a dialog, and this
    // gives it its final height.
    if (dialog) dialog->setPaths(path, keptPath);
    return dialog;
}

QString DamagedLibraryWindow::message(const QString& path, const QString& keptPath) {
    const QString shownPath = kit::ShownName::isolated(path);
    // An empty keptPath selects the text for a file that stayed where it was, which names one path
    // only.
    if (keptPath.isEmpty()) return lang("library_damaged_not_moved").replace(QLatin1String("{0}"), shownPath);
    return lang("library_damaged_kept")
        .replace(QLatin1String("{0}"), shownPath)
        .replace(QLatin1String("{1}"), kit::ShownName::isolated(keptPath));
}

void DamagedLibraryWindow::setPaths(const QString& path, const QString& keptPath) {
    path_ = path;
    keptPath_ = keptPath;
    setTexts();
}

void DamagedLibraryWindow::setTexts() {
    setTitle(lang("library_damaged_title"));
    messageLabel_->setText(message(path_, keptPath_));
    sureBtn_->setTitle(lang("ok"));
    if (path_.isEmpty()) return;
    const int height = neededHeight();
    // Nothing to do when the text still fits exactly, which spares a needless move.
    if (height == this->height()) return;
    // Taller (or back to its least height) about the same centre.
    const QRect frame = geometry();
    // Keeps the centre: a frame at y 100 and 220 high has its centre at 209, so a new height of
    // 300 starts at 59.
    setFrameDisplay(QRect(frame.x(), frame.center().y() - height / 2, frame.width(), height), isVisible());
}

int DamagedLibraryWindow::neededHeight() const {
    // The label's width here must equal the one resizeEvent gives it, 580 - 60 = 520, or the lines
    // would break differently from the measurement.
    const int textHeight = messageLabel_->heightForWidth(int(kWidth) - 2 * kMargin);
    const int needed =
        ZQWindowTitleBarView::kHeight + kTextTop + textHeight + kButtonGap + kButtonHeight + kMargin;
    return std::max(int(kMinimumHeight), needed);
}

void DamagedLibraryWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    // The body fills the content view without margins, so this size also holds for the label and
    // button placed in the body.
    const QSize size = contextView()->size();
    const int buttonTop = size.height() - kMargin - kButtonHeight;
    // The layout goes up from the bottom: a content height of 190 puts the button at 128 and
    // leaves 128 - 24 - 24 = 80 for the text.
    messageLabel_->setGeometry(kMargin, kTextTop, size.width() - 2 * kMargin,
                               buttonTop - kButtonGap - kTextTop);
    sureBtn_->setGeometry(size.width() - kMargin - 100, buttonTop, 100, kButtonHeight);
}

QAbstractButton* DamagedLibraryWindow::defaultButton() const {
    return sureBtn_;
}
