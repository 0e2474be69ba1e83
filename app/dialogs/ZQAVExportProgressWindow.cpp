/*
 * Drives one export through to its finish action. Building the dialog lays out the widgets,
 * registers for language changes and starts the runner, whose reports come back through
 * progressChanged and completed. Two flags steer the rest: finished_ is set by the first end
 * report and closing_ by the paths that dismiss the dialog, and either one makes later reports
 * return at once. The cancel question, the result and the countdown are panels over the same
 * content view; the visible one decides what Escape, Enter and a window manager's close do. The
 * countdown is a chain of one-second steps that ends in shutDownNow.
 */
#include "app/dialogs/ZQAVExportProgressWindow.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/PlainToolTip.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQAVExportTools.h"
#include "app/project/ZQTrackManager.h"
#include "app/services/ShellServices.h"

#include "frameworks/ZQCommonUtils/CommUtils.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QCloseEvent>
#include <QtGlobal>

using namespace dialogstyle;

namespace {

constexpr int kProgressMargin = 30;
constexpr int kProgressButtonWidth = 100;
constexpr int kProgressButtonHeight = 32;
constexpr double kKeyDelay = 0.2;

// The order must match FinishAction, because the chosen row's index becomes exportType_: the
// second text has index 1, which is ShutDown.
QStringList finishActions() {
    return {lang("enum_finishaction_soundreminder"), lang("enum_finishaction_shutdowncomputer"),
            lang("enum_finishaction_dodothing")};
}

// The panel covers the whole content view, so it repeats the rounded bottom corners of the export
// frame. It stays hidden until completed or onCancelAction shows it.
ZQColorView* makePanel(QWidget* parent, const QString& name) {
    auto* panel = new ZQColorView(parent);
    panel->setObjectName(name);
    panel->setColor(Qt::white);
    panel->setRadius(6.0);
    panel->setRoundedCorners(ZQColorView::BottomLeft | ZQColorView::BottomRight);
    panel->hide();
    return panel;
}

}  // namespace

// setupUI comes first, because both setTexts and excuteExport write to the labels it creates. The
// export starts here, before the dialog is brought to the front.
ZQAVExportProgressWindow::ZQAVExportProgressWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQAVExportProgressWindow"));
    setupUI();
    languageObserver_.observe([this] { setTexts(); });
    excuteExport();
    // By the time this runs the dialog may have been deleted, which clears the QPointer, or be
    // closing, and a closing dialog must not come back to the front.
    core::MainQueue::after(kKeyDelay, [self = QPointer<ZQAVExportProgressWindow>(this)] {
        if (self && !self->closing_) self->makeKeyAndOrderFront();
    });
}

ZQAVExportProgressWindow::~ZQAVExportProgressWindow() {
    invaliTimer();
}

ZQAVExportProgressWindow* ZQAVExportProgressWindow::present(QWidget* view) {
    auto* dialog =
        windowWithSupView<ZQAVExportProgressWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
    // The window manager may close the veil as well as the dialog.
    if (dialog && dialog->maskWindow()) {
        dialog->veil_ = dialog->maskWindow();
        dialog->veil_->installEventFilter(dialog);
    }
    return dialog;
}

// ---- Look ----

void ZQAVExportProgressWindow::setupUI() {
    setUpExportDialog(this, QSizeF(kWidth, kHeight));
    // Minimised, the dialog would leave its veil holding the main window with nothing to answer.
    minButton()->hide();
    zoomButton()->hide();
    QWidget* body = contextView();

    titleField_ = makeLabel(body, QStringLiteral("titleField"), 16);
    progressView_ = new QProgressBar(body);
    progressView_->setObjectName(QStringLiteral("progressView"));
    progressView_->setRange(0, 100);
    progressView_->setValue(0);
    progressView_->setTextVisible(false);
    progressView_->setStyleSheet(
        QStringLiteral("QProgressBar { background: rgb(230, 230, 230); border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: rgb(22, 108, 221); border-radius: 4px; }"));
    exportCompleteField_ = makeLabel(body, QStringLiteral("exportCompleteField"));
    completedBox_ = new ZQComboBox(body);
    completedBox_->setObjectName(QStringLiteral("completedBox"));
    styleComboBox(completedBox_, this);
    // Stores the row's index rather than its text, so the choice survives a change of language.
    // completed reads it when the export ends, so it can be changed until then.
    completedBox_->setSelectedBlock([self = QPointer<ZQAVExportProgressWindow>(this)](
                                        const QString& text, const std::optional<QString>&) {
        if (self) self->exportType_ = int(self->completedBox_->textList().indexOf(text));
    });
    cancelBtn_ = makeButton(body, QStringLiteral("cancelBtn"), ButtonLook::Bordered);

    cancelView_ = makePanel(body, QStringLiteral("cancelView"));
    giveupField_ = makeLabel(cancelView_, QStringLiteral("giveupField"), 16);
    giveupField_->setAlignment(Qt::AlignCenter);
    giveupField_->setWordWrap(true);
    cancelConfirmBtn_ = makeButton(cancelView_, QStringLiteral("cancelConfirmBtn"), ButtonLook::Blue);
    cancelNoBtn_ = makeButton(cancelView_, QStringLiteral("cancelNoBtn"), ButtonLook::Bordered);

    successView_ = makePanel(body, QStringLiteral("successView"));
    successImageView_ = new QLabel(successView_);
    successImageView_->setObjectName(QStringLiteral("successImageView"));
    successImageView_->setAlignment(Qt::AlignCenter);
    successField_ = makeLabel(successView_, QStringLiteral("successField"), 16);
    successField_->setAlignment(Qt::AlignCenter);
    failureField_ = makeErrorLabel(successView_, QStringLiteral("failureField"));
    failureField_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    successOKBtn_ = makeButton(successView_, QStringLiteral("successOKBtn"), ButtonLook::Blue);

    shutDownView_ = makePanel(body, QStringLiteral("shutDownView"));
    countDownLabel_ = makeLabel(shutDownView_, QStringLiteral("countDownLabel"), 16);
    countDownLabel_->setAlignment(Qt::AlignCenter);
    countDownLabel_->setWordWrap(true);
    shutDownErrorLabel_ = makeErrorLabel(shutDownView_, QStringLiteral("shutDownErrorLabel"));
    shutDownErrorLabel_->setAlignment(Qt::AlignCenter);
    shutDownSure_ = makeButton(shutDownView_, QStringLiteral("shutDownSure"), ButtonLook::Blue);
    shutDownCancel_ = makeButton(shutDownView_, QStringLiteral("shutDownCancel"), ButtonLook::Blue);

    connect(cancelBtn_, &QAbstractButton::clicked, this, &ZQAVExportProgressWindow::onCancelAction);
    connect(cancelConfirmBtn_, &QAbstractButton::clicked, this, &ZQAVExportProgressWindow::onConfirmCancel);
    connect(cancelNoBtn_, &QAbstractButton::clicked, this, &ZQAVExportProgressWindow::onNoCancelAction);
    connect(successOKBtn_, &QAbstractButton::clicked, this, &ZQAVExportProgressWindow::onSuccessOKAction);
    connect(shutDownSure_, &QAbstractButton::clicked, this, &ZQAVExportProgressWindow::actionForSureShutDown);
    connect(shutDownCancel_, &QAbstractButton::clicked, this,
            &ZQAVExportProgressWindow::actionForCancelShutDown);
    // Needs the widgets above to exist. The drop-down's list is still empty on this first call, so
    // setTexts leaves its title alone; it is then set to the first action, matching the initial
    // exportType_ of SoundReminder.
    setTexts();
    completedBox_->setTitle(completedBox_->textList().first());
}

// Runs once from setupUI and again on each language change, so it rebuilds the texts from the
// current state instead of assuming a running export. The file name in titleField_ and the reason
// in failureField_ do not come from language keys and stay as they are.
void ZQAVExportProgressWindow::setTexts() {
    setTitle(lang(finished_ && !failed_ && countdownRunning() ? "export_successful" : "exporting"));
    exportCompleteField_->setText(lang("export_finish_action"));
    successField_->setText(lang(failed_ ? "export_failed" : "export_successful"));
    giveupField_->setText(lang("export_cancel_confirm"));
    cancelBtn_->setTitle(lang("cancel"));
    shutDownCancel_->setTitle(lang("cancel"));
    shutDownSure_->setTitle(lang("yes"));
    cancelNoBtn_->setTitle(lang("cancel"));
    cancelConfirmBtn_->setTitle(lang("yes"));
    successOKBtn_->setTitle(lang("ok"));
    const QStringList actions = finishActions();
    if (!completedBox_->textList().isEmpty()) completedBox_->setTitle(actions.value(exportType_));
    completedBox_->setTextList(actions);
    // The seconds are part of the translated sentence, so a running countdown is rewritten at once
    // rather than at its next step.
    if (countdownRunning()) showCountdown();
}

void ZQAVExportProgressWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    const int w = size.width();
    const int h = size.height();
    titleField_->setGeometry(kProgressMargin, 24, w - 2 * kProgressMargin, 24);
    progressView_->setGeometry(kProgressMargin, 64, w - 2 * kProgressMargin, 10);
    exportCompleteField_->setGeometry(kProgressMargin, 100, 240, 30);
    completedBox_->setGeometry(kProgressMargin + 240, 100, w - 2 * kProgressMargin - 240, 30);
    const int buttonsTop = h - 24 - kProgressButtonHeight;
    cancelBtn_->setGeometry(w - kProgressMargin - kProgressButtonWidth, buttonsTop, kProgressButtonWidth,
                            kProgressButtonHeight);

    for (ZQColorView* panel : {cancelView_, successView_, shutDownView_}) panel->setGeometry(0, 0, w, h);
    // Left edge of a centred pair of buttons with a gap of 16: at a width of 540 it is (540 - 200
    // - 16) / 2 = 162, the second button runs from 278 to 378, and 162 is left on the right too.
    const int centre = (w - 2 * kProgressButtonWidth - 16) / 2;
    giveupField_->setGeometry(kProgressMargin, 40, w - 2 * kProgressMargin, 60);
    cancelNoBtn_->setGeometry(centre, buttonsTop, kProgressButtonWidth, kProgressButtonHeight);
    cancelConfirmBtn_->setGeometry(centre + kProgressButtonWidth + 16, buttonsTop, kProgressButtonWidth,
                                   kProgressButtonHeight);
    successImageView_->setGeometry(kProgressMargin, 24, w - 2 * kProgressMargin, 60);
    successField_->setGeometry(kProgressMargin, 96, w - 2 * kProgressMargin, 30);
    failureField_->setGeometry(kProgressMargin, 128, w - 2 * kProgressMargin, buttonsTop - 8 - 128);
    successOKBtn_->setGeometry((w - kProgressButtonWidth) / 2, buttonsTop, kProgressButtonWidth,
                               kProgressButtonHeight);
    countDownLabel_->setGeometry(kProgressMargin, 30, w - 2 * kProgressMargin, 60);
    shutDownErrorLabel_->setGeometry(kProgressMargin, 96, w - 2 * kProgressMargin, 60);
    shutDownCancel_->setGeometry(centre, buttonsTop, kProgressButtonWidth, kProgressButtonHeight);
    shutDownSure_->setGeometry(centre + kProgressButtonWidth + 16, buttonsTop, kProgressButtonWidth,
                               kProgressButtonHeight);
}

// ---- The export ----

void ZQAVExportProgressWindow::excuteExport() {
    const auto request = ZQAVExportTools::tools().parameter();
    // A null format becomes mp4, so folder /a and name clip give /a/clip.mp4 and the title
    // clip.mp4. The multi-argument arg fills its places in one pass, so a %1 inside a file name is
    // not taken for a placeholder.
    const QString format = request->format().isNull() ? QStringLiteral("mp4") : request->format();
    outputPath_ = QStringLiteral("%1/%2.%3").arg(request->outputPath(), request->fileName(), format);
    titleField_->setText(kit::ShownName::isolated(QStringLiteral("%1.%2").arg(request->fileName(), format)));
    export_ = ZQAVExportRunner::make();
    // Both callbacks hold a QPointer rather than this, so a report that comes after the dialog is
    // deleted does nothing.
    const QPointer<ZQAVExportProgressWindow> self(this);
    export_->asyncExportWithOutputPath(
        outputPath_, request->solution(),
        [self](double fraction) {
            if (self) self->progressChanged(fraction);
        },
        [self](const core::Error& error) {
            if (self) self->completed(error);
        });
}

void ZQAVExportProgressWindow::progressChanged(double fraction) {
    if (finished_ || closing_) return;
    // The fraction is held to 0..1 before it is scaled to the bar's 0..100: 0.456 gives 46, and
    // 1.2 gives 100.
    progressView_->setValue(qRound(qBound(0.0, fraction, 1.0) * 100.0));
}

// Only the first end report counts. finished_ is set before anything else, so later progress, a
// second report and the cancel button are ignored from here on. A cancel question still open is
// withdrawn, since there is nothing left to cancel.
void ZQAVExportProgressWindow::completed(const core::Error& error) {
    if (finished_ || closing_) return;
    finished_ = true;
    cancelView_->hide();
    failed_ = !error.isNull();
    // A failure skips the finish action altogether: no sound and, above all, no shut-down.
    if (failed_) {
        successImageView_->setPixmap(ZQImageLibrary::imageNamed(QStringLiteral("iconAlert2")));
        successField_->setText(lang("export_failed"));
        successField_->setToolTip(PlainToolTip::of(error.message));
        // The reason is shown, not only kept in a tool tip: a folder that cannot be written, a full disk.
        failureField_->setText(error.message);
        failureField_->setVisible(!error.message.isEmpty());
        successView_->show();
        successView_->raise();
        return;
    }
    progressView_->setValue(100);
    successImageView_->setPixmap(ZQImageLibrary::imageNamed(QStringLiteral("iconOK")));
    successField_->setText(lang("export_successful"));
    switch (exportType_) {
        case SoundReminder:
            successView_->show();
            successView_->raise();
            AppSettings::playAudio();
            break;
        case ShutDown:
            setTitle(lang("export_successful"));
            // startTmer must come before showCountdown: it sets timeCount_ to 60, and the label
            // would otherwise read 0.
            startTmer();
            showCountdown();
            shutDownView_->show();
            shutDownView_->raise();
            break;
        case DoNothing:
            successView_->show();
            successView_->raise();
            break;
        default:
            break;
    }
}

// ---- Cancelling ----

void ZQAVExportProgressWindow::onCancelAction() {
    if (finished_ || closing_) return;
    cancelView_->show();
    cancelView_->raise();
    export_->pauseExport();
}

void ZQAVExportProgressWindow::onConfirmCancel() {
    if (closing_) return;
    // Set before cancelExport, so that a report the cancel itself brings about is ignored and no
    // result panel or finish action follows.
    closing_ = true;
    if (!finished_) export_->cancelExport();
    dismissWindow();
}

void ZQAVExportProgressWindow::onNoCancelAction() {
    cancelView_->hide();
    if (!finished_ && !closing_) export_->resumeExport();
}

void ZQAVExportProgressWindow::onSuccessOKAction() {
    closing_ = true;
    dismissWindow();
}

void ZQAVExportProgressWindow::winButtonActionForClose() {
    // The export goes first, while the dialog is whole; the close then deletes the dialog later.
    if (!closing_ && !finished_) export_->cancelExport();
    closing_ = true;
    // Deletion comes later, so a countdown step still pending could fire meanwhile and power the
    // computer off; closing the dialog means no shut-down.
    invaliTimer();
    dismissWindow();
}

// ---- The window manager's close ----

bool ZQAVExportProgressWindow::isWindowManagerClose(const QEvent* event) const {
    // The dialog's own closes (dismissWindow, the application closing its windows) are sent, not
    // spontaneous, and come once it is closing.
    return event->type() == QEvent::Close && event->spontaneous() && !closing_;
}

void ZQAVExportProgressWindow::closeEvent(QCloseEvent* event) {
    if (!isWindowManagerClose(event)) return ZQBaseWindow::closeEvent(event);
    // Refused here; the answer comes once this close is over, as a close asked for inside it is lost.
    event->ignore();
    QMetaObject::invokeMethod(this, &ZQAVExportProgressWindow::answerWindowManagerClose,
                              Qt::QueuedConnection);
}

bool ZQAVExportProgressWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the veil passes here, those of its destruction too: compared as an address only.
    if (!isWindowManagerClose(event) || watched != veil_) return ZQBaseWindow::eventFilter(watched, event);
    // The veil stays while the dialog is there: closed alone it would free the main window beneath.
    event->ignore();
    QMetaObject::invokeMethod(this, &ZQAVExportProgressWindow::answerWindowManagerClose,
                              Qt::QueuedConnection);
    // Stops the event here, so the veil's own close handling does not see it and cannot accept it.
    return true;
}

// This runs queued, so the state may have changed since the close was asked: the dialog may
// already be closing, and the button is picked from the panel in front now. Going through click()
// takes the same path as a press, so while the export runs it reaches onCancelAction, which pauses
// the export behind the question.
void ZQAVExportProgressWindow::answerWindowManagerClose() {
    if (closing_) return;
    QAbstractButton* button = escapeButton();
    if (button && button->isVisible() && button->isEnabled()) button->click();
}

// ---- The shut-down countdown ----

void ZQAVExportProgressWindow::startTmer() {
    invaliTimer();
    timeCount_ = kCountdownSeconds;
    // Each step is a single shot that schedules the next: the label starts at 60, shows 59 after
    // one second, and the sixtieth step reaches 0 and shuts down.
    timer_ = core::MainQueue::after(1.0, [self = QPointer<ZQAVExportProgressWindow>(this)] {
        if (self) self->updataTime();
    });
}

void ZQAVExportProgressWindow::updataTime() {
    // This step has fired, so its id is spent: clearing it keeps invaliTimer from cancelling it
    // and makes countdownRunning false if no further step follows.
    timer_ = 0;
    timeCount_ -= 1;
    showCountdown();
    if (timeCount_ < 1) {
        shutDownNow();
        return;
    }
    timer_ = core::MainQueue::after(1.0, [self = QPointer<ZQAVExportProgressWindow>(this)] {
        if (self) self->updataTime();
    });
}

void ZQAVExportProgressWindow::invaliTimer() {
    if (timer_ != 0) core::MainQueue::cancel(timer_);
    timer_ = 0;
}

void ZQAVExportProgressWindow::showCountdown() {
    QString text = lang("export_shutdown_text");
    text.replace(QStringLiteral("{0}"), QString::number(timeCount_));
    countDownLabel_->setText(text);
}

void ZQAVExportProgressWindow::actionForSureShutDown() {
    if (closing_) return;
    shutDownNow();
}

void ZQAVExportProgressWindow::actionForCancelShutDown() {
    invaliTimer();
    closing_ = true;
    dismissWindow();
}

// Reached from the last countdown step and from the yes button. Stopping the timer first keeps the
// countdown from starting a second shut-down after the button, or after a failure. On failure the
// dialog stays open with closing_ still false, so yes tries again and cancel leaves without a
// shut-down.
void ZQAVExportProgressWindow::shutDownNow() {
    invaliTimer();
    // The application may end without asking, but only once its work is saved: the power-off ends the
    // session without asking the application first.
    auto& project = ZQTrackManager::trackManager();
    // Remembered because canQuit is set to true ahead of the save; if the save fails, the earlier
    // value is put back and the power-off is not requested.
    const bool couldQuit = project.canQuit();
    project.setCanQuit(true);
    if (core::Error error = ShellServices::instance().saveForTermination(); !error.isNull()) {
        project.setCanQuit(couldQuit);
        // Whatever went wrong, it was the save: the project-file message would speak of opening.
        showShutDownError(lang("project_save_failed"), error.message);
        return;
    }
    if (core::Error error = CommUtils::SendAppleEventToSystemProcess(CommUtils::kEventShutDown);
        !error.isNull()) {
        showShutDownError(error.message, error.message);
        return;
    }
    closing_ = true;
    dismissWindow();
}

void ZQAVExportProgressWindow::showShutDownError(const QString& message, const QString& detail) {
    // The countdown has stopped: its "shut down in N seconds" no longer holds.
    countDownLabel_->hide();
    shutDownErrorLabel_->setText(message);
    shutDownErrorLabel_->setToolTip(PlainToolTip::of(detail));
    shutDownErrorLabel_->show();
}

// The panel in front answers: the cancel question, the result, the shut-down countdown; while the export
// runs, Escape asks whether to cancel it and Enter does nothing.
QAbstractButton* ZQAVExportProgressWindow::escapeButton() const {
    // At most one panel is visible, because completed hides the question before it shows another
    // and acts only once. isVisible is also false while the dialog itself is hidden, so before it
    // is first shown the answer is cancelBtn_.
    if (cancelView_->isVisible()) return cancelNoBtn_;
    if (shutDownView_->isVisible()) return shutDownCancel_;
    if (successView_->isVisible()) return successOKBtn_;
    return cancelBtn_;
}
QAbstractButton* ZQAVExportProgressWindow::defaultButton() const {
    // The confirming side of each panel. The result panel has a single button, so Escape and Enter
    // both press it.
    if (cancelView_->isVisible()) return cancelConfirmBtn_;
    if (shutDownView_->isVisible()) return shutDownSure_;
    if (successView_->isVisible()) return successOKBtn_;
    return nullptr;
}
