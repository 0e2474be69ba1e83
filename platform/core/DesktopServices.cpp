/*
 * Keeps the process-wide service in a function-local static, so callers reach whichever
 * implementation was installed last and begin with the recording one.
 */
#include "platform/core/DesktopServices.h"

#include "platform/core/SystemLog.h"

namespace core {
namespace {

std::unique_ptr<DesktopServices>& current() {
    static std::unique_ptr<DesktopServices> service = std::make_unique<RecordingDesktopServices>();
    return service;
}

}  // namespace

DesktopServices& DesktopServices::instance() { return *current(); }

void DesktopServices::install(std::unique_ptr<DesktopServices> service) {
    // The assignment destroys the previous service, so a reference obtained from instance() must
    // not be kept across this call.
    current() = service ? std::move(service) : std::make_unique<RecordingDesktopServices>();
}

bool RecordingDesktopServices::revealInFileManager(const QString& path) {
    SystemLog::info(QStringLiteral("reveal in file manager (not opened): %1").arg(path));
    revealedPaths.append(path);
    return true;
}

bool RecordingDesktopServices::openUrl(const QUrl& url) {
    SystemLog::info(QStringLiteral("open URL (not opened): %1").arg(url.toString()));
    openedUrls.append(url);
    return true;
}

}  // namespace core
