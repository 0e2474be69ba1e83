/*
 * Turns a damage notification into a queued call of present, which works from two paths copied out
 * of the notification and needs no object state.
 */
#include "app/shell/DamagedLibraryNotice.h"

#include "app/dialogs/DamagedLibraryWindow.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/shell/ShellProject.h"

#include "platform/core/SystemLog.h"

DamagedLibraryNotice::DamagedLibraryNotice() {
    token_ = core::NotificationCenter::defaultCenter().addObserver(
        ZQDatabaseUtil::kNotificationDamaged, [this](const core::Notification& notification) {
            const QString path = notification.userInfo.value(ZQDatabaseUtil::kDamagedPathKey).toString();
            const QString kept = notification.userInfo.value(ZQDatabaseUtil::kKeptPathKey).toString();
            // The step captures the two strings and not this; its id is kept so that the
            // destructor can cancel it.
            steps_.push_back(core::MainQueue::async([path, kept] { present(path, kept); }));
        });
}

DamagedLibraryNotice::~DamagedLibraryNotice() {
    // The observer goes first, since its callback appends to steps_, which the loop below walks.
    core::NotificationCenter::defaultCenter().removeObserver(token_);
    for (const core::MainQueue::StepId step : steps_) core::MainQueue::cancel(step);
}

void DamagedLibraryNotice::present(const QString& path, const QString& keptPath) {
    if (!DamagedLibraryWindow::present(ShellProject::dialogParentView(), path, keptPath))
        core::SystemLog::warning(QStringLiteral("no window for the notice that %1 was damaged").arg(path));
}
