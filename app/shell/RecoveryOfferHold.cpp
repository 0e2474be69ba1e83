#include "app/shell/RecoveryOfferHold.h"

#include "platform/core/SystemLog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>

#include <utility>

namespace RecoveryOfferHold {

namespace {

std::function<void()>& beforeWatch() {
    static std::function<void()> hook;
    return hook;
}

// `folder` when it exists, else the nearest folder above it that does; empty when none does.
QString nearestExistingFolder(const QString& folder) {
    QString at = QDir::cleanPath(folder);
    while (!QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).absolutePath();
        if (up == at) return {};
        at = up;
    }
    return at;
}

// Watches for the release file until it exists, then runs the step once. It belongs to the window that
// waits: it goes with it, and with it the step.
class ReleaseWatch : public QFileSystemWatcher {
  public:
    ReleaseWatch(QObject* owner, QString release, std::function<void()> step)
        : QFileSystemWatcher(owner),
          release_(std::move(release)),
          folder_(QFileInfo(release_).absolutePath()),
          step_(std::move(step)) {
        connect(this, &QFileSystemWatcher::directoryChanged, this, &ReleaseWatch::check);
    }

    // Releases the step when the file is there, else watches the folder nearest to it that exists. After
    // each new watch the file is looked for again: one written before the watch began is reported by none.
    void check() {
        for (;;) {
            if (QFileInfo::exists(release_)) {
                release();
                return;
            }
            const QString nearest = nearestExistingFolder(folder_);
            if (directories() == QStringList{nearest}) return;  // a change there calls again
            if (!directories().isEmpty()) removePaths(directories());
            if (const auto& hook = beforeWatch()) hook();
            if (nearest.isEmpty() || !addPath(nearest)) {
                core::SystemLog::warning(QStringLiteral("The recovery offer cannot wait for %1: no folder on "
                                                        "its way can be watched, so it comes now")
                                             .arg(release_));
                release();
                return;
            }
            if (nearest != folder_)
                core::SystemLog::warning(QStringLiteral("The recovery offer waits for %1, whose folder %2 "
                                                        "does not exist: %3 is watched until it does")
                                             .arg(release_, folder_, nearest));
        }
    }

  private:
    void release() {
        const std::function<void()> run = std::move(step_);  // the step may take its window, and this, away
        disconnect();
        deleteLater();
        run();
    }

    QString release_;
    QString folder_;
    std::function<void()> step_;
};

}  // namespace

void whenReleased(QObject* owner, std::function<void()> step) {
    const QString release = qEnvironmentVariable("MORVELLA_HOLD_RECOVERY_OFFER");
    if (release.isEmpty()) {
        step();
        return;
    }
    (new ReleaseWatch(owner, release, std::move(step)))->check();
}

void setBeforeWatchForTesting(std::function<void()> hook) {
    beforeWatch() = std::move(hook);
}

}  // namespace RecoveryOfferHold
