// ZQAVExportWindow — sets up one export of the project: file name, destination folder, container format
// or target device, and video resolution (the list of the builder's frame ratio). OK fills the shared
// export request (ZQAVExportTools) and calls okAction(YES), whose owner opens the progress dialog; Cancel
// touches nothing. The name proposed is the first "MyVideo_N" free in the folder. A name that is not a
// plain file name (empty, ".", "..", with "/" or NUL) is refused: OK stays disabled and the name's frame
// turns red. Device mode writes "MP4". A cancelled "Others" folder chooser keeps the previous folder.
// Opening the dialog pauses the player. OK on a name whose file is already in the folder (same format)
// asks, over the dialog's body, whether to replace it: Yes goes on as OK does, No goes back to the dialog
// with the name selected for editing.
//
// Shown with `present` over the main window's content view, 580 x 440 above a white veil at 0.6; owned by
// the parent window and deleted once closed (hold it with a QPointer). Main thread only.
//
//   QPointer dialog = ZQAVExportWindow::present(mainWindow->contextView());
//   dialog->setExportType(2);
//   dialog->setOkAction([](int) { ZQAVExportProgressWindow::present(mainWindow->contextView()); });
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <cstdint>

class ZQColorView;
class ZQComboBox;
class ZQHoverButton;

class ZQAVExportWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 580;
    static constexpr double kHeight = 440;
    enum ExportType { Video = 0, Device = 1, Audio = 2 };

    explicit ZQAVExportWindow(QWidget* parent = nullptr);
    ~ZQAVExportWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQAVExportWindow}; }
    static ZQAVExportWindow* present(QWidget* view);

    // The resolutions offered for a frame ratio code, in order; code 5 offers the custom render size.
    static QStringList solutionsForRatio(int64_t ratio);
    // Whether the text may be a file name: not empty, not "." or "..", no "/" and no NUL.
    static bool isValidFileName(const QString& name);

    int64_t exportType() const { return exportType_; }
    void setExportType(int64_t type);

    const QStringList& formatArray() const { return formatArray_; }
    const QStringList& deviceArray() const { return deviceArray_; }
    const QStringList& deviceIconArray() const { return deviceIconArray_; }

    QLabel* nameTitle() const { return nameTitle_; }
    QLineEdit* nameEditField() const { return nameEditField_; }
    ZQColorView* nameBgView() const { return nameBgView_; }
    ZQColorView* sideBgView() const { return sideBgView_; }
    ZQColorView* rightCotentView() const { return rightCotentView_; }
    ZQHoverButton* formatBtn() const { return formatBtn_; }
    ZQHoverButton* DeviceBtn() const { return deviceBtn_; }
    QLabel* positionField() const { return positionField_; }
    ZQComboBox* positionBox() const { return positionBox_; }
    QLabel* formatField() const { return formatField_; }
    ZQComboBox* formatBox() const { return formatBox_; }
    QLabel* solutionField() const { return solutionField_; }
    ZQComboBox* solutionBox() const { return solutionBox_; }
    ZQHoverButton* cancelBtn() const { return cancelBtn_; }
    ZQHoverButton* exportBtn() const { return exportBtn_; }
    // The question asked before an existing file is replaced, and its answers.
    ZQColorView* replaceView() const { return replaceView_; }
    QLabel* replaceField() const { return replaceField_; }
    ZQHoverButton* replaceNoBtn() const { return replaceNoBtn_; }
    ZQHoverButton* replaceYesBtn() const { return replaceYesBtn_; }

    // The file that an export of the dialog's choices writes: folder/name.format.
    QString outputFilePath() const;

    // The tabs (by the sender's tag), Cancel and OK.
    void onSelectFormatAction(ZQHoverButton* sender);
    void onCancelAction();
    void onExportAction();
    void onReplaceYesAction();
    void onReplaceNoAction();
    // What the boxes do with a choice (as a pick in their list does).
    void folderChosen(const QString& text);
    void formatChosen(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    QAbstractButton* escapeButton() const override;
    QAbstractButton* defaultButton() const override;
    // Places the controls for the window's size and the texts of the current language.
    void layoutContent();

  private:
    void setupData();
    void setupUI();
    void setTexts();
    void showMode(int64_t type);
    void setTabSelected(ZQHoverButton* tab, bool selected);
    void setResolutionShown(bool shown);
    void nameEdited();
    void askToReplace(const QString& path);
    // Closes the dialog, fills the shared request and calls okAction(YES).
    void finishExport();
    QString outputFormat() const;
    QStringList folderEntries() const;

    int64_t exportType_ = Video;
    QStringList formatArray_;
    QStringList deviceArray_;
    QStringList deviceIconArray_;
    // The folder the box showed before its last choice, for a chooser that is cancelled.
    QString folder_;

    ZQColorView* sideBgView_ = nullptr;
    ZQColorView* rightCotentView_ = nullptr;
    ZQColorView* nameBgView_ = nullptr;
    QLabel* nameTitle_ = nullptr;
    QLineEdit* nameEditField_ = nullptr;
    ZQHoverButton* formatBtn_ = nullptr;
    ZQHoverButton* deviceBtn_ = nullptr;
    QLabel* positionField_ = nullptr;
    ZQComboBox* positionBox_ = nullptr;
    QLabel* formatField_ = nullptr;
    ZQComboBox* formatBox_ = nullptr;
    QLabel* solutionField_ = nullptr;
    ZQComboBox* solutionBox_ = nullptr;
    ZQHoverButton* cancelBtn_ = nullptr;
    ZQHoverButton* exportBtn_ = nullptr;
    ZQColorView* replaceView_ = nullptr;
    QLabel* replaceField_ = nullptr;
    ZQHoverButton* replaceNoBtn_ = nullptr;
    ZQHoverButton* replaceYesBtn_ = nullptr;
    // The file the open question is about.
    QString replacePath_;
    LanguageObserver languageObserver_;
};
