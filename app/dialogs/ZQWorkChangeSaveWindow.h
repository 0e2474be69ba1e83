// ZQWorkChangeSaveWindow — the save-changes prompt: before the application replaces the open project (a new
// project, another project) or leaves, it asks whether to save, and then carries out the pending action
// itself through the project manager: save (choosing a file for an untitled project), do not save, or
// cancel. A save or "Do not save" settles the recovery marker; "Cancel" leaves it. A save that fails
// keeps the prompt open with the error and the action pending; an open that fails likewise. Shown with
// `present` over the main window's content view, 580 x 192 above a white veil at 0.6; nothing here blocks.
//
// Owned by the parent window (deleted once closed; hold it with a QPointer); main thread only.
//
//   QPointer prompt = ZQWorkChangeSaveWindow::present(mainWindow->contextView());
//   prompt->setOpenNewProject(true);
//   prompt->setOpenNewUrl(path);
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"
#include "platform/core/Error.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <cstdint>

class ZQColorView;
class ZQHoverButton;

class ZQWorkChangeSaveWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 580;
    static constexpr double kHeight = 192;

    explicit ZQWorkChangeSaveWindow(QWidget* parent = nullptr);
    ~ZQWorkChangeSaveWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQWorkChangeSaveWindow}; }
    // The prompt over the window of `view` at 580 x 192, white veil at 0.6; null when the view has no window.
    static ZQWorkChangeSaveWindow* present(QWidget* view);

    // The pending action: YES replaces the project (openNewUrl, or a new project of preViewRatio), NO
    // leaves the application.
    bool openNewProject() const { return openNewProject_; }
    void setOpenNewProject(bool replace) { openNewProject_ = replace; }
    QString openNewUrl() const { return openNewUrl_; }
    void setOpenNewUrl(const QString& path) { openNewUrl_ = path; }
    int64_t preViewRatio() const { return preViewRatio_; }
    void setPreViewRatio(int64_t ratio) { preViewRatio_ = ratio; }

    ZQColorView* backgroundView() const { return backgroundView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    // Empty and hidden until a save or an open fails.
    QLabel* errorLabel() const { return errorLabel_; }
    ZQHoverButton* saveBtn() const { return saveBtn_; }
    ZQHoverButton* notSaveBtn() const { return notSaveBtn_; }
    ZQHoverButton* cancelBtn() const { return cancelBtn_; }

    // The buttons' actions.
    void actionForSave();
    void actionForNotSave();
    void actionForCancel();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    QAbstractButton* escapeButton() const override;
    QAbstractButton* defaultButton() const override;

  private:
    void setupUI();
    void setTexts();
    // Saves the untitled project to a file the user chooses.
    void saveToChosenFile();
    // The pending replacement: open openNewUrl (titling the main window with its name) or make a new
    // project. The prompt closes when it succeeded and shows the error otherwise.
    void replaceProject();
    void showError(const core::Error& error);

    bool openNewProject_ = false;
    QString openNewUrl_;
    int64_t preViewRatio_ = 0;
    // A file chooser of this prompt is up; a replacement is scheduled. Further clicks on save wait.
    bool choosing_ = false;
    bool replacing_ = false;

    ZQColorView* backgroundView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    ZQHoverButton* saveBtn_ = nullptr;
    ZQHoverButton* notSaveBtn_ = nullptr;
    ZQHoverButton* cancelBtn_ = nullptr;
    LanguageObserver languageObserver_;
};
