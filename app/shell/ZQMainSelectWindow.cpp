#include "app/shell/ZQMainSelectWindow.h"

#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/services/FileChooserService.h"
#include "app/services/ShellServices.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/MainWindowFocus.h"
#include "app/shell/ModalKeyboardHandOff.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ZQCustomImageView.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/shell/ZQMainWindow.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"
#include "platform/core/MainQueue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {

const QColor kBackgroundColor(24, 24, 25);
const QColor kTitleColor = QColor::fromRgbF(118 / 255.0, 191 / 255.0, 243 / 255.0, 1.0);
constexpr int kButtonSize = 180;
constexpr int kButtonGap = 40;

QPixmap image(const char* name) {
    return ZQImageLibrary::imageNamed(QString::fromLatin1(name));
}

}  // namespace

ZQMainSelectWindow::ZQMainSelectWindow(QWidget* parent) : ZQWindow(parent) {
    setObjectName(QStringLiteral("ZQMainSelectWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);  // the quit decision ends the application
    // A clear title bar: the window's own colour shows through it (a frameless window has no desktop
    // behind it to show).
    titleBar()->setBgColor(kBackgroundColor);
    setMovableByWindowBackground(true);
    resize(kWidth, kHeight);
    // The keyboard comes back when its file chooser goes: without a window manager it would go to no
    // window at all.
    new MainWindowFocus(this, MainWindowFocus::Scope::everyOther);
    // A click on this window while its file chooser is up gives the keyboard back to the chooser.
    ModalKeyboardHandOff::install();
    setupUI();
}

void ZQMainSelectWindow::setupUI() {
    contextView()->setBgColor(kBackgroundColor);
    bgImageView_ = new ZQCustomImageView(contextView());
    bgImageView_->setObjectName(QStringLiteral("bgImageView"));

    logoImageView_ = new QLabel(contextView());
    logoImageView_->setObjectName(QStringLiteral("logoImageView"));
    logoImageView_->setPixmap(
        image("aboutUsLogo").scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logoImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    titleTextField_ = new QLabel(QStringLiteral("Tandrik"), contextView());
    titleTextField_->setObjectName(QStringLiteral("titleTextField"));
    titleTextField_->setStyleSheet(QStringLiteral("color: white; font-size: 24px;"));
    titleTextField_->setAttribute(Qt::WA_TransparentForMouseEvents);

    tipsTextField_ = new QLabel(AppSettings::GetAppLang(QStringLiteral("tips")), contextView());
    tipsTextField_->setObjectName(QStringLiteral("tipsTextField"));
    tipsTextField_->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170); font-size: 14px;"));
    tipsTextField_->setAlignment(Qt::AlignCenter);
    tipsTextField_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto makeButton = [this](const char* name) {
        auto* background = new QLabel(contextView());
        background->setObjectName(QString::fromLatin1(name) + QStringLiteral("Background"));
        background->setScaledContents(true);
        background->setPixmap(image("buttonNormal"));
        buttonBackgrounds_ << background;
        auto* button = new ZQFrameOptionButton(contextView());
        button->setObjectName(QString::fromLatin1(name));
        button->setBgImageView(background);
        return button;
    };
    ratio169Button_ = makeButton("ratio169Button");
    ratio43Button_ = makeButton("ratio43Button");
    ratio916Button_ = makeButton("ratio916Button");
    configButton(ratio169Button_, 1, QStringLiteral("169Normal"), QStringLiteral("169Hover"),
                 QStringLiteral("16:9"));
    configButton(ratio43Button_, 2, QStringLiteral("43Normal"), QStringLiteral("43Hover"),
                 QStringLiteral("4:3"));
    configButton(ratio916Button_, 3, QStringLiteral("916Normal"), QStringLiteral("916Hover"),
                 QStringLiteral("9:16"));

    openButton_ = new ZQHoverButton(contextView());
    openButton_->setObjectName(QStringLiteral("openButton"));
    openButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("open_project")));
    openButton_->setTitleColor(kTitleColor);
    openButton_->setTitleHoverColor(Qt::white);
    openButton_->setTitleDownColor(Qt::white);
    openButton_->setBorderColor(kTitleColor);
    openButton_->setBorderHoverColor(Qt::white);
    openButton_->setBorderDownColor(Qt::white);
    openButton_->setHasBorder(true);
    openButton_->setBorderRadius(6);
    connect(openButton_, &QAbstractButton::clicked, this, [this] { onOpenRecentAction(); });
    layoutViews();
}

void ZQMainSelectWindow::configButton(ZQFrameOptionButton* button, int tag, const QString& picture,
                                      const QString& hoverPicture, const QString& titleKey) {
    button->setTag(tag);
    button->setImage(ZQImageLibrary::imageNamed(picture));
    button->setHoverImage(ZQImageLibrary::imageNamed(hoverPicture));
    button->setDownImage(ZQImageLibrary::imageNamed(hoverPicture));
    button->setBgImage(image("buttonNormal"));
    button->setHoverBgImage(image("buttonHover"));
    button->setDownBgImage(image("buttonDown"));
    button->setTitle(AppSettings::GetAppLang(titleKey));
    button->setTitleColor(kTitleColor);
    button->setTitleHoverColor(Qt::white);
    button->setTitleDownColor(Qt::white);
    connect(button, &QAbstractButton::clicked, this, [this, tag] { onSelectedAction(tag); });
}

void ZQMainSelectWindow::layoutViews() {
    const QRect area = contextView()->rect();
    bgImageView_->setGeometry(area);
    const int centre = area.width() / 2;
    logoImageView_->setGeometry(centre - 32, 40, 64, 64);
    titleTextField_->adjustSize();
    titleTextField_->move(centre - titleTextField_->width() / 2, 112);
    tipsTextField_->setGeometry(40, 156, area.width() - 80, 24);
    const QList<ZQFrameOptionButton*> buttons{ratio169Button_, ratio43Button_, ratio916Button_};
    const int total = int(buttons.size()) * kButtonSize + int(buttons.size() - 1) * kButtonGap;
    int x = centre - total / 2;
    for (int i = 0; i < buttons.size(); ++i) {
        const QRect frame(x, 200, kButtonSize, kButtonSize * 2 / 3);
        buttonBackgrounds_[i]->setGeometry(frame);
        buttons[i]->setGeometry(frame);
        x += kButtonSize + kButtonGap;
    }
    openButton_->setGeometry(centre - 90, area.height() - 90, 180, 36);
}

void ZQMainSelectWindow::resizeEvent(QResizeEvent* event) {
    ZQWindow::resizeEvent(event);
    if (bgImageView_) layoutViews();
}

// ---- Choices ----

void ZQMainSelectWindow::onSelectedAction(int tag) {
    ZQAVDefaultSettings::SetEditFrameRatio(tag == 3 ? 1 : tag == 2 ? 2 : 0);
    changeToEditWindow();
}

void ZQMainSelectWindow::onOpenRecentAction() {
    FileChooserRequest request{FileChooserMode::OpenFiles};
    request.folder = AppSettings::desktopDir();
    request.allowedTypes = {QStringLiteral("ve")};
    // A window of its own, modal to this one: while it is up this window takes no click (a second click on
    // "Open project…" would open a second chooser), and it goes with this window.
    request.parent = this;
    ZQAVEditTools::instance().setOpenWorkType(true);
    FileChooserService::instance().choose(
        request, [self = QPointer<ZQMainSelectWindow>(this)](const QStringList& paths) {
            if (!self || paths.isEmpty()) return;
            ZQAVEditTools::instance().setOpenWorkType(true);
            self->changeToEditWindow();
            // An earlier run's work not offered yet comes first; the project opens once it is answered.
            if (AppDelegate* app = AppDelegate::shared())
                app->openChosenProject(paths.first());
            else
                ShellProject::openNow(paths.first());
        });
}

void ZQMainSelectWindow::changeToEditWindow() {
    if (switched_) return;
    switched_ = true;
    // A window it opened that is still up (its file chooser, when a document handed over replaces it)
    // goes first, answered as cancelled: it would stay modal to a window no longer shown, over the main
    // window.
    for (QWidget* opened : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (opened->isWindow() && opened->isVisible()) opened->close();
    }
    hide();
    window_ = ZQMainWindow::loadAndPresent();
    emit mainWindowLoaded(window_);
    ShellHooks::current().checkSilent();
    core::MainQueue::after(kSwitchFollowUpDelay, [self = QPointer<ZQMainSelectWindow>(this)] {
        if (!self) return;
        if (self->window_) {
            // The notice or alert of a project opened meanwhile, or a window it opened, stays above it
            // with the keyboard.
            MainWindowFocus::orderFront(self->window_);
            self->window_->initOpenGL();
        }
        self->close();
        self->deleteLater();
    });
}

void ZQMainSelectWindow::winButtonActionForClose() {
    close();
}

void ZQMainSelectWindow::closeEvent(QCloseEvent* event) {
    ZQWindow::closeEvent(event);
    if (switched_) return;
    // Every close of the only window (its close button, the window manager's) ends the application without
    // writing a project, through the quit decision.
    auto& project = ZQTrackManager::trackManager();
    project.setNotSave(true);
    project.setCanQuit(true);
    core::MainQueue::async([] { ShellServices::instance().requestTermination(); });
}
