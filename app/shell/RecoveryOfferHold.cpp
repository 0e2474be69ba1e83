#include "app/shell/RecoveryOfferHold.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>

#include <memory>
#include <utility>

namespace RecoveryOfferHold {

void whenReleased(QObject* owner, std::function<void()> step) {
    const QString release = qEnvironmentVariable("MORVELLA_HOLD_RECOVERY_OFFER");
    if (release.isEmpty() || QFileInfo::exists(release)) {
        step();
        return;
    }
    // The watcher belongs to the owner: it goes with it, and with it the step.
    auto* watcher = new QFileSystemWatcher(owner);
    watcher->addPath(QFileInfo(release).absolutePath());
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher,
                     [watcher, release, step = std::move(step)] {
                         if (!QFileInfo::exists(release)) return;
                         const std::function<void()> run = step;  // outlives this connection
                         watcher->disconnect();
                         watcher->deleteLater();
                         run();
                     });
}

}  // namespace RecoveryOfferHold
