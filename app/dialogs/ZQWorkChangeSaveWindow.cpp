#include "app/dialogs/ZQWorkChangeSaveWindow.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/PlainToolTip.h"

#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQProjectFile.h"
#include "app/project/ZQTrackManager.h"
#include "app/services/FileChooserService.h"
#include "app/services/ShellServices.h"

#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "platform/core/MainQueue.h"

using namespace dialogstyle;

namespace {

constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 32;
constexpr int kButtonGap = 16;
constexpr int kMargin = 30;
constexpr double kReplaceDelay = 0.3;

// The step named "leave": quit through the quit decision when closing quits, else hide.
void leave() {
    if (AppSettings::closeWindowExitProgram()) {
        ZQTrackManager::trackManager().setCanQuit(true);
        ShellServices::instance().requestTermination();
    } else {
        ShellServices::instance().hideApplication();
    }
}

}  // namespace

ZQWorkChangeSaveWindow::ZQWorkChangeSaveWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQWorkChangeSaveWindow"));
    setupUI();
    // The recovery marker stays until the user decides: "Cancel" (or a killed run) keeps the auto-saved
    // work on offer; a save or "Do not save" settles it.
    languageObserver_.observe([this] { setTexts(); });
}

ZQWorkChangeSaveWindow::~ZQWorkChangeSaveWindow() = default;

ZQWorkChangeSaveWindow* ZQWorkChangeSaveWindow::present(QWidget* view) {
    return windowWithSupView<ZQWorkChangeSaveWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

void ZQWorkChangeSaveWindow::setupUI() {
    setTitleBarVisible(false);
    resizeTo(this, QSizeF(kWidth, kHeight));
    backgroundView_ = makeBody(this, QStringLiteral("backgroundView"));
    backgroundView_->setRoundedCorners(ZQColorView::AllCorners);  // no title bar above it
    titleLabel_ = makeMessageLabel(backgroundView_, QStringLiteral("titleLabel"), 16);
    errorLabel_ = makeErrorLabel(backgroundView_, QStringLiteral("errorLabel"));
    saveBtn_ = makeButton(backgroundView_, QStringLiteral("saveBtn"), ButtonLook::Accent);
    notSaveBtn_ = makeButton(backgroundView_, QStringLiteral("notSaveBtn"), ButtonLook::Light);
    cancelBtn_ = makeButton(backgroundView_, QStringLiteral("cancelBtn"), ButtonLook::Light);

    connect(saveBtn_, &QAbstractButton::clicked, this, &ZQWorkChangeSaveWindow::actionForSave);
    connect(notSaveBtn_, &QAbstractButton::clicked, this, &ZQWorkChangeSaveWindow::actionForNotSave);
    connect(cancelBtn_, &QAbstractButton::clicked, this, &ZQWorkChangeSaveWindow::actionForCancel);
    setTexts();
}

void ZQWorkChangeSaveWindow::setTexts() {
    titleLabel_->setText(lang("project_save_remind"));
    saveBtn_->setTitle(lang("save"));
    notSaveBtn_->setTitle(lang("no"));
    cancelBtn_->setTitle(lang("cancel"));
}

void ZQWorkChangeSaveWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    const int buttonsTop = size.height() - kMargin - kButtonHeight;
    titleLabel_->setGeometry(kMargin, kMargin, size.width() - 2 * kMargin, 44);
    errorLabel_->setGeometry(kMargin, kMargin + 48, size.width() - 2 * kMargin, buttonsTop - kMargin - 52);
    int x = size.width() - kMargin - kButtonWidth;
    for (ZQHoverButton* button : {cancelBtn_, notSaveBtn_, saveBtn_}) {
        button->setGeometry(x, buttonsTop, kButtonWidth, kButtonHeight);
        x -= kButtonWidth + kButtonGap;
    }
}

void ZQWorkChangeSaveWindow::showError(const core::Error& error) {
    errorLabel_->setText(ZQProjectFile::userMessage(error));
    errorLabel_->setToolTip(PlainToolTip::of(error.message));
    errorLabel_->show();
}

// ---- Save ----

void ZQWorkChangeSaveWindow::actionForSave() {
    if (choosing_ || replacing_) return;
    auto& project = ZQTrackManager::trackManager();
    if (project.currentFileName().isEmpty()) {
        saveToChosenFile();
        return;
    }
    if (core::Error error = project.saveCurrentVallueWithFilePath(project.currentFileName()); !error.isNull()) {
        showError(error);  // nothing was written: the prompt stays with its action
        return;
    }
    if (!openNewProject_) {
        // The prompt stays open: when the application only hides, it is still there on return.
        core::MainQueue::async([] { leave(); });
        return;
    }
    replacing_ = true;
    core::MainQueue::after(kReplaceDelay, [self = QPointer<ZQWorkChangeSaveWindow>(this)] {
        if (self) self->replaceProject();
    });
}

void ZQWorkChangeSaveWindow::saveToChosenFile() {
    FileChooserRequest request{FileChooserMode::Save};
    request.folder = AppSettings::desktopDir();
    request.proposedName = AppSettings::sorceFileNameCount(1);
    request.allowedTypes = {QStringLiteral("ve")};
    // Modal to this prompt rather than to the main window: the window system takes the keyboard from the
    // prompt when the chooser comes, and Qt hands a blocked window's keyboard to the blocked ancestor it
    // shares with the modal one, which for a chooser of the main window is the main window itself.
    request.parent = this;
    ZQAVEditTools::instance().setOpenWorkType(true);
    choosing_ = true;
    FileChooserService::instance().choose(request, [self = QPointer<ZQWorkChangeSaveWindow>(this)](
                                                       const QStringList& paths) {
        if (!self) return;
        self->choosing_ = false;
        if (paths.isEmpty()) {  // cancelled: the prompt closes and the action is dropped
            self->dismissWindow();
            return;
        }
        if (core::Error error = ZQTrackManager::trackManager().saveCurrentVallueWithFilePath(paths.first());
            !error.isNull()) {
            self->showError(error);
            return;
        }
        if (!self->openNewProject_) {
            self->dismissWindow();
            core::MainQueue::async([] { leave(); });
            return;
        }
        core::MainQueue::async([self] {
            if (self) self->replaceProject();
        });
    });
}

// ---- Do not save, cancel ----

void ZQWorkChangeSaveWindow::actionForNotSave() {
    core::MainQueue::async([self = QPointer<ZQWorkChangeSaveWindow>(this)] {
        if (!self) return;
        if (self->openNewProject_) {
            // The unsaved changes are dropped (projectChange stays as it is for a new project).
            self->replaceProject();
            return;
        }
        auto& project = ZQTrackManager::trackManager();
        if (AppSettings::closeWindowExitProgram()) {
            // The work is dropped: no auto-save writes it again, and the next launch offers none of it.
            AppSettings::setDefoultSavework(QString());
            project.setNotSave(true);
            project.setCanQuit(true);
            self->dismissWindow();
            ShellServices::instance().closeMainWindow();
        } else {
            self->dismissWindow();
            ShellServices::instance().hideApplication();
        }
    });
}

void ZQWorkChangeSaveWindow::actionForCancel() {
    dismissWindow();
}

void ZQWorkChangeSaveWindow::replaceProject() {
    auto& project = ZQTrackManager::trackManager();
    if (openNewUrl_.isEmpty()) {
        const int64_t ratio = preViewRatio_;
        dismissWindow();
        // The project replaced was saved or dropped: its auto-saved copy is no longer offered.
        AppSettings::setDefoultSavework(QString());
        project.openNewProjectWithRatioType(ratio);
        return;
    }
    const QString path = openNewUrl_;
    if (core::Error error = project.openFile(path); !error.isNull()) {
        replacing_ = false;
        showError(error);  // the project is as it was; the user may cancel
        return;
    }
    dismissWindow();
    // The title names the file that is now open, whichever button led here.
    ShellServices::instance().setMainWindowTitle(kit::ShownName::ofProject(path));
}

QAbstractButton* ZQWorkChangeSaveWindow::escapeButton() const {
    return cancelBtn_;
}
QAbstractButton* ZQWorkChangeSaveWindow::defaultButton() const {
    return saveBtn_;
}
