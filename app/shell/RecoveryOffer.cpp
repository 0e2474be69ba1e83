#include "app/shell/RecoveryOffer.h"

#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ShellProject.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>

#include <optional>
#include <utility>
#include <vector>

namespace RecoveryOffer {
namespace {

// Calls `gone` once, at the turn of the event loop after the watched window hides or goes.
class WindowGoneWatch : public QObject {
  public:
    WindowGoneWatch(QWidget* window, std::function<void()> gone) : gone_(std::move(gone)) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { report(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) report();
        return false;
    }

  private:
    void report() {
        if (!gone_) return;
        // After the hide is over, and after what the hide set going: the modal window's answer, which may
        // open the next modal window (a chosen file's import sheet) that the offer then waits for too, and
        // the keyboard handed back to the window the modal window was opened from.
        QMetaObject::invokeMethod(qApp, std::exchange(gone_, nullptr), Qt::QueuedConnection);
        deleteLater();
    }
    std::function<void()> gone_;
};

// An offer due while a modal window was up: where and how it is to show once no modal window is.
struct DueOffer {
    QPointer<QWidget> view;
    double openDelay = 0;
    Shown shown;
};

struct State {
    // The offer on the screen, until it is answered.
    QPointer<ZQFileRecoveryWindow> prompt;
    // The offer waiting for a modal window to go; then `prompt`.
    std::optional<DueOffer> due;
    std::vector<Settled> waiting;
};

State& state() {
    static State shared;
    return shared;
}

void settle(Outcome outcome) {
    const std::vector<Settled> steps = std::exchange(state().waiting, {});
    for (const Settled& step : steps) {
        if (step) step(outcome);
    }
}

void carryOut(const QString& offered, bool recover, double openDelay) {
    auto& project = ZQTrackManager::trackManager();
    // Answered: whatever the marker names from now on is this run's business, never offered again.
    project.claimRecoveryMarker(offered);
    if (!recover) {
        // The marker goes; the auto-saved file stays where it is.
        AppSettings::setDefoultSavework(QString());
        project.releaseRecoveryOffer();
        settle(Outcome::Declined);
        return;
    }
    core::MainQueue::after(openDelay, [offered] {
        auto& project = ZQTrackManager::trackManager();
        // The file that was offered, whatever the marker says by now.
        const core::Error error = project.openRecoveryWrok(offered);
        project.releaseRecoveryOffer();
        if (!error.isNull()) {
            core::SystemLog::warning(QStringLiteral("recovery of %1: %2").arg(offered, error.message));
            ShellProject::showError(error);
        }
        settle(error.isNull() ? Outcome::Recovered : Outcome::Failed);
    });
}

// A shown modal window of the application (a file chooser, an alert), which takes every click and key the
// windows under it would; null when none is up.
QWidget* modalWindowUp() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

ZQFileRecoveryWindow* showOffer(QWidget* view, double openDelay) {
    State& s = state();
    const QString marker = AppSettings::defoultSaveWork();
    ZQFileRecoveryWindow* dialog = ZQFileRecoveryWindow::present(view);
    if (!dialog) return nullptr;
    s.prompt = dialog;
    const QString offered = QFileInfo(marker).absoluteFilePath();
    dialog->minButton()->hide();
    dialog->zoomButton()->hide();
    auto& project = ZQTrackManager::trackManager();
    project.setCanQuit(true);
    // Until the answer is carried out (and the recovered project is open), no auto-save touches the file.
    project.holdForRecoveryOffer(offered);
    dialog->setOkAction([offered, openDelay](int recover) {
        // Answered: a later request is no longer joined to this offer, and waits for its answer instead.
        state().prompt = nullptr;
        core::MainQueue::async([offered, recover, openDelay] { carryOut(offered, recover != 0, openDelay); });
    });
    return dialog;
}

// The due offer shows once no modal window is up; until then it waits for each in turn.
void showWhenNoModalWindow() {
    State& s = state();
    if (!s.due) return;
    if (QWidget* modal = modalWindowUp()) {
        core::SystemLog::info(QStringLiteral("the recovery offer waits for a modal window"));
        new WindowGoneWatch(modal, [] { showWhenNoModalWindow(); });
        return;
    }
    DueOffer due = std::move(*s.due);
    s.due.reset();
    ZQFileRecoveryWindow* dialog = hasEarlierRunsWork() ? showOffer(due.view, due.openDelay) : nullptr;
    if (!dialog) {
        // Its window went meanwhile (or its work was dealt with): the marker stays for the next launch,
        // and what waited for the answer goes on without it.
        core::SystemLog::warning(QStringLiteral("the recovery offer found no window to show over"));
        settle(Outcome::Failed);
        return;
    }
    if (due.shown) due.shown(dialog);
}

}  // namespace

bool hasEarlierRunsWork() {
    return !AppSettings::defoultSaveWork().isEmpty() && !ZQTrackManager::trackManager().ownsRecoveryMarker();
}

bool isPending() {
    return state().prompt || state().due || !ZQTrackManager::trackManager().heldRecoveryFile().isEmpty();
}

bool present(QWidget* view, double openDelay, Shown shown) {
    State& s = state();
    if (s.prompt || s.due) return true;  // one offer: this request joins it
    if (isPending()) return false;        // answered: the answer is being carried out
    if (!hasEarlierRunsWork() || !view) return false;
    // Steps left by an offer whose answer was never carried out belong to no offer now.
    s.waiting.clear();
    if (modalWindowUp()) {
        s.due = DueOffer{view, openDelay, std::move(shown)};
        showWhenNoModalWindow();
        return true;
    }
    ZQFileRecoveryWindow* dialog = showOffer(view, openDelay);
    if (!dialog) return false;
    if (shown) shown(dialog);
    return true;
}

void whenSettled(Settled step) {
    if (!step) return;
    if (!isPending()) {
        step(Outcome::Declined);
        return;
    }
    state().waiting.push_back(std::move(step));
}

}  // namespace RecoveryOffer
