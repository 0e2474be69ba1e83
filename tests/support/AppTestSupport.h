// What every application suite shares. AppFixture gives each test case a world of its own: settings, user
// folders and the recovery marker in a temporary folder, the build's resources (language files, the engine
// bundle), a virtual clock on the main queue, the recording services (shell, desktop, power) and a
// scripted file chooser, and the application's singletons reset through their test-only hooks before and
// after the case (the builder through clear()). NotificationRecorder keeps the names posted on the default
// centre, in order.
#pragma once

#include "tests/app_kit/KitTestSupport.h"
#include "tests/support/ScriptedFileChooser.h"

#include "app/services/ShellServices.h"
#include "platform/core/DesktopServices.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/VirtualClock.h"

#include "frameworks/ZQCommonUtils/CommPowerService.h"

#include <QStringList>
#include <QVariant>

#include <functional>

namespace apptest {

class AppFixture : public appkit::KitFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the virtual clock on by `seconds`, running the delayed steps that fall due, then the main
    // loop's pending steps.
    void advance(double seconds);
    // Runs the main loop's pending steps (posted with MainQueue::async) until none is left.
    void drain();

    // The services installed for this case (owned by their service registries).
    RecordingShellServices& shell() const { return *shell_; }
    ScriptedFileChooser& chooser() const { return *chooser_; }
    core::RecordingDesktopServices& desktop() const { return *desktop_; }
    RecordingPowerService& power() const { return *power_; }

    core::VirtualClock clock;

  private:
    RecordingShellServices* shell_ = nullptr;
    ScriptedFileChooser* chooser_ = nullptr;
    core::RecordingDesktopServices* desktop_ = nullptr;
    RecordingPowerService* power_ = nullptr;
};

// Puts every application singleton back to its first state: the project manager, AppSettings' process
// state (then English texts), the engine's open-work flag, edit frame ratio and builder (cleared).
void resetAppSingletons();

// Records the notifications of the given names posted on the default centre while it lives.
class NotificationRecorder {
  public:
    explicit NotificationRecorder(const QStringList& names);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    // The names received, in order.
    QStringList names() const { return names_; }
    int count(const QString& name) const { return int(names_.count(name)); }
    QList<core::Notification> notifications() const { return notifications_; }
    void clear();

  private:
    QList<core::NotificationCenter::ObserverToken> tokens_;
    QStringList names_;
    QList<core::Notification> notifications_;
};

}  // namespace apptest
