/*
 * Holds the process's one ShellServices object and the recording one that serves until another is
 * installed. The recorder carries nothing out: it notes each call in `requests`, in call order,
 * beside a list or counter for its kind.
 */
#include "app/services/ShellServices.h"

#include "platform/core/SystemLog.h"

namespace {

std::unique_ptr<ShellServices>& installedShell() {
    static std::unique_ptr<ShellServices> service = std::make_unique<RecordingShellServices>();
    return service;
}

}  // namespace

ShellServices& ShellServices::instance() {
    return *installedShell();
}

// The old service is destroyed here, so references taken earlier from instance() must not be kept.
// Null installs a new recorder, without the earlier one's records.
void ShellServices::install(std::unique_ptr<ShellServices> service) {
    installedShell() = service ? std::move(service) : std::make_unique<RecordingShellServices>();
}

void RecordingShellServices::setMainWindowTitle(const QString& title) {
    titles.append(title);
    // Title "A" is noted as "title:A".
    requests.append(QStringLiteral("title:") + title);
}

void RecordingShellServices::closeMainWindow() {
    ++closeRequests;
    requests.append(QStringLiteral("close"));
    core::SystemLog::info(QStringLiteral("shell: close of the main window requested (not installed)"));
}

void RecordingShellServices::requestTermination() {
    ++terminationRequests;
    requests.append(QStringLiteral("terminate"));
    core::SystemLog::info(QStringLiteral("shell: termination requested (not installed)"));
}

core::Error RecordingShellServices::saveForTermination() {
    ++saveRequests;
    requests.append(QStringLiteral("save"));
    // Nothing is saved; the caller gets whatever saveResult holds.
    return saveResult;
}

void RecordingShellServices::hideApplication() {
    ++hideRequests;
    requests.append(QStringLiteral("hide"));
}
