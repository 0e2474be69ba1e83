// core::DesktopServices — showing a file in the file manager and opening a web address. The program
// installs the desktop implementation at start-up; until then (and in tests and CI) the installed service
// only records and logs the request, so nothing is ever opened by accident. Nothing here runs a shell.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace core {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual bool revealInFileManager(const QString& path) = 0;
    virtual bool openUrl(const QUrl& url) = 0;

    // The service in use; never null.
    static DesktopServices& instance();
    // Replaces the service; null restores the recording one.
    static void install(std::unique_ptr<DesktopServices> service);
};

// Opens nothing; keeps what was asked, for tests.
class RecordingDesktopServices : public DesktopServices {
public:
    bool revealInFileManager(const QString& path) override;
    bool openUrl(const QUrl& url) override;

    QStringList revealedPaths;
    QList<QUrl> openedUrls;
};

}  // namespace core
