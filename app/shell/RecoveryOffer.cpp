#include "app/shell/RecoveryOffer.h"

#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ShellProject.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QFileInfo>
#include <QPointer>

#include <utility>
#include <vector>

namespace RecoveryOffer {
namespace {

struct State {
    // The offer on the screen, until it is answered.
    QPointer<ZQFileRecoveryWindow> prompt;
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

}  // namespace

bool hasEarlierRunsWork() {
    return !AppSettings::defoultSaveWork().isEmpty() && !ZQTrackManager::trackManager().ownsRecoveryMarker();
}

bool isPending() {
    return state().prompt || !ZQTrackManager::trackManager().heldRecoveryFile().isEmpty();
}

ZQFileRecoveryWindow* present(QWidget* view, double openDelay) {
    State& s = state();
    if (s.prompt) return s.prompt;
    if (isPending()) return nullptr;  // answered: the answer is being carried out
    if (!hasEarlierRunsWork()) return nullptr;
    const QString marker = AppSettings::defoultSaveWork();
    ZQFileRecoveryWindow* dialog = ZQFileRecoveryWindow::present(view);
    if (!dialog) return nullptr;
    // Steps left by an offer whose answer was never carried out belong to no offer now.
    s.waiting.clear();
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

void whenSettled(Settled step) {
    if (!step) return;
    if (!isPending()) {
        step(Outcome::Declined);
        return;
    }
    state().waiting.push_back(std::move(step));
}

}  // namespace RecoveryOffer
