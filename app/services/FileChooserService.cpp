#include "app/services/FileChooserService.h"

#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <utility>

namespace {

// Until the shell installs the platform's chooser: no chooser to show, so every request is answered as
// cancelled, later on the main loop as a chooser would answer.
class NoFileChooserService : public FileChooserService {
  public:
    void choose(const FileChooserRequest&, FileChooserAnswer answer) override {
        core::SystemLog::warning(QStringLiteral("file chooser: none installed, the request is cancelled"));
        core::MainQueue::async([answer = std::move(answer)] {
            if (answer) answer({});
        });
    }
};

std::unique_ptr<FileChooserService>& installedChooser() {
    static std::unique_ptr<FileChooserService> service = std::make_unique<NoFileChooserService>();
    return service;
}

}  // namespace

FileChooserService& FileChooserService::instance() {
    return *installedChooser();
}

void FileChooserService::install(std::unique_ptr<FileChooserService> service) {
    installedChooser() = service ? std::move(service) : std::make_unique<NoFileChooserService>();
}
