/*
 * Builds the surroundings of an application test case and takes them down again. SetUp installs
 * the clock and the services before it resets the singletons, so steps that the reset posts run
 * against this case's doubles. TearDown resets and drains while they are still in place, and only
 * then uninstalls them. Clock moves are framed by drain() too, so no step posted earlier is left
 * over from before the move.
 */
#include "tests/support/AppTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQTrackManager.h"
#include "platform/core/MainQueue.h"
#include "platform/core/ResourceLocator.h"

#include <QCoreApplication>

namespace apptest {

void resetAppSingletons() {
    ZQTrackManager::resetForTesting();
    AppSettings::resetProcessState();
    AppSettings::setMediaLibrary(nullptr);
    AppSettings::setSystemLanguageSource(nullptr);
    // The texts of the build's language files, in English.
    AppSettings::SetAppLanguage(QStringLiteral("en"));
    ZQAVEditTools::instance().setOpenWorkType(false);
    ZQAVDefaultSettings::SetEditFrameRatio(0);
    ZQAVBuilder::sharedInstance().clear();
}

void AppFixture::SetUp() {
    appkit::KitFixture::SetUp();
    // The build's resources: language files and the engine bundle.
    core::ResourceLocator::setResourceDir(qEnvironmentVariable("VT_RESOURCE_DIR"));
    core::MainQueue::setClock(&clock);

    auto shell = std::make_unique<RecordingShellServices>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty; it is good only
    // as long as the registry keeps this service.
    shell_ = shell.get();
    ShellServices::install(std::move(shell));
    auto chooser = std::make_unique<ScriptedFileChooser>();
    chooser_ = chooser.get();
    FileChooserService::install(std::move(chooser));
    auto desktop = std::make_unique<core::RecordingDesktopServices>();
    desktop_ = desktop.get();
    core::DesktopServices::install(std::move(desktop));
    auto power = std::make_unique<RecordingPowerService>();
    power_ = power.get();
    CommPowerService::install(std::move(power));

    resetAppSingletons();
    drain();
}

void AppFixture::TearDown() {
    resetAppSingletons();
    drain();
    // The clock is a member of the fixture, so the main queue must let go of it before the fixture
    // is destroyed.
    core::MainQueue::setClock(nullptr);
    ShellServices::install(nullptr);
    FileChooserService::install(nullptr);
    core::DesktopServices::install(nullptr);
    CommPowerService::install(nullptr);
    appkit::KitFixture::TearDown();
}

void AppFixture::advance(double seconds) {
    // Steps already posted run before the clock moves, so a delay that one of them starts counts
    // from the old time.
    drain();
    clock.advance(seconds);
    drain();
}

void AppFixture::drain() {
    // Steps may post further steps; a few rounds settle every chain the application makes.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

NotificationRecorder::NotificationRecorder(const QStringList& names) {
    auto& center = core::NotificationCenter::defaultCenter();
    for (const QString& name : names) {
        // The callback captures this, so the recorder must stay at one address and its destructor
        // must remove each token.
        tokens_.append(center.addObserver(name, [this](const core::Notification& notification) {
            names_.append(notification.name);
            notifications_.append(notification);
        }));
    }
}

NotificationRecorder::~NotificationRecorder() {
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
}

void NotificationRecorder::clear() {
    names_.clear();
    notifications_.clear();
}

}  // namespace apptest
