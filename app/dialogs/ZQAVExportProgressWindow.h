// ZQAVExportProgressWindow — runs one export of the project as the shared export request describes it and
// shows its progress: the export starts as the dialog is built; "cancel" pauses it behind a question (yes
// cancels and closes, cancel resumes); the end shows the result and carries out the finish action chosen
// meanwhile: 0 the "success" sound, 1 shut the computer down after a 60 s countdown, 2 nothing. The
// shut-down first lets the application quit (canQuit) and runs the quit decision's save step; only when
// that save succeeds is the power-off requested, otherwise the dialog shows the save error. The close box
// cancels a running export, then closes. A close asked by the window manager (its close command, Alt+F4)
// of the dialog or of its veil is answered as Escape is, by the panel in front: while the export runs it
// asks whether to cancel the export (which goes on meanwhile), the question takes it as its "cancel" (the
// export goes on), the result as OK and the countdown as its "cancel" (no shut-down). Reports that arrive
// once the dialog is closing change nothing.
//
// Shown with `present` over the main window's content view, 540 x 270 above a white veil at 0.6; owned by
// the parent window and deleted once closed (hold it with a QPointer). Main thread only.
//
//   QPointer progress = ZQAVExportProgressWindow::present(mainWindow->contextView());
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"
#include "app/dialogs/ZQAVExportRunner.h"
#include "platform/core/Error.h"
#include "platform/core/MainQueue.h"

#include <QLabel>
#include <QProgressBar>

#include <memory>

class ZQColorView;
class ZQComboBox;
class ZQHoverButton;

class ZQAVExportProgressWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 540;
    static constexpr double kHeight = 270;
    static constexpr int kCountdownSeconds = 60;
    enum FinishAction { SoundReminder = 0, ShutDown = 1, DoNothing = 2 };

    explicit ZQAVExportProgressWindow(QWidget* parent = nullptr);
    ~ZQAVExportProgressWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQAVExportProgressWindow}; }
    // The dialog over the window of `view`, its export started; null when the view has no window.
    static ZQAVExportProgressWindow* present(QWidget* view);

    int exportType() const { return exportType_; }
    void setExportType(int action) { exportType_ = action; }
    // The file the export writes: folder/name.format ("mp4" when the request has no format).
    QString outputPath() const { return outputPath_; }
    // Seconds left in the countdown; whether it runs.
    int timeCount() const { return timeCount_; }
    bool countdownRunning() const { return timer_ != 0; }

    QLabel* titleField() const { return titleField_; }
    QProgressBar* progressView() const { return progressView_; }
    QLabel* exportCompleteField() const { return exportCompleteField_; }
    ZQComboBox* completedBox() const { return completedBox_; }
    ZQHoverButton* cancelBtn() const { return cancelBtn_; }
    ZQColorView* cancelView() const { return cancelView_; }
    QLabel* giveupField() const { return giveupField_; }
    ZQHoverButton* cancelConfirmBtn() const { return cancelConfirmBtn_; }
    ZQHoverButton* cancelNoBtn() const { return cancelNoBtn_; }
    ZQColorView* successView() const { return successView_; }
    QLabel* successImageView() const { return successImageView_; }
    QLabel* successField() const { return successField_; }
    // Under a failed export's "export_failed", the export's own reason (what could not be written, or
    // read); empty and hidden otherwise.
    QLabel* failureField() const { return failureField_; }
    ZQHoverButton* successOKBtn() const { return successOKBtn_; }
    ZQColorView* shutDownView() const { return shutDownView_; }
    QLabel* countDownLabel() const { return countDownLabel_; }
    // Empty and hidden until the save before the shut-down (or the request) fails.
    QLabel* shutDownErrorLabel() const { return shutDownErrorLabel_; }
    ZQHoverButton* shutDownSure() const { return shutDownSure_; }
    ZQHoverButton* shutDownCancel() const { return shutDownCancel_; }

    // The buttons' actions.
    void onCancelAction();
    void onConfirmCancel();
    void onNoCancelAction();
    void onSuccessOKAction();
    void actionForSureShutDown();
    void actionForCancelShutDown();
    // The title bar's close button: cancels a running export, then closes.
    void winButtonActionForClose() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // The window manager's close of the dialog, and (watched from here) of its veil.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QAbstractButton* escapeButton() const override;
    QAbstractButton* defaultButton() const override;

  private:
    // A close event from the window system, not one of the dialog's own closes.
    bool isWindowManagerClose(const QEvent* event) const;
    // Presses the panel in front's Escape button.
    void answerWindowManagerClose();
    void setupUI();
    void setTexts();
    void excuteExport();
    void progressChanged(double fraction);
    void completed(const core::Error& error);
    void startTmer();
    void updataTime();
    void invaliTimer();
    void showCountdown();
    // Saves for quitting, then asks the system to power off; shows the error when either fails.
    void shutDownNow();
    // The message shown, the error's own text as its tool tip.
    void showShutDownError(const QString& message, const QString& detail);

    std::unique_ptr<ZQAVExportRunner> export_;
    // The veil whose closes the dialog watches; never dereferenced once watched.
    QObject* veil_ = nullptr;
    int exportType_ = SoundReminder;
    QString outputPath_;
    int timeCount_ = 0;
    core::MainQueue::StepId timer_ = 0;
    // The export has reported its end, or the dialog is closing: later reports are ignored.
    bool finished_ = false;
    bool closing_ = false;
    bool failed_ = false;

    QLabel* titleField_ = nullptr;
    QProgressBar* progressView_ = nullptr;
    QLabel* exportCompleteField_ = nullptr;
    ZQComboBox* completedBox_ = nullptr;
    ZQHoverButton* cancelBtn_ = nullptr;
    ZQColorView* cancelView_ = nullptr;
    QLabel* giveupField_ = nullptr;
    ZQHoverButton* cancelConfirmBtn_ = nullptr;
    ZQHoverButton* cancelNoBtn_ = nullptr;
    ZQColorView* successView_ = nullptr;
    QLabel* successImageView_ = nullptr;
    QLabel* successField_ = nullptr;
    QLabel* failureField_ = nullptr;
    ZQHoverButton* successOKBtn_ = nullptr;
    ZQColorView* shutDownView_ = nullptr;
    QLabel* countDownLabel_ = nullptr;
    QLabel* shutDownErrorLabel_ = nullptr;
    ZQHoverButton* shutDownSure_ = nullptr;
    ZQHoverButton* shutDownCancel_ = nullptr;
    LanguageObserver languageObserver_;
};
