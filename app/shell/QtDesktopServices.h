// QtDesktopServices — the desktop's own core::DesktopServices, installed by the program at start-up: web
// addresses (http and https only) open in the user's browser through QDesktopServices; a file is shown in
// the file manager through its D-Bus interface (org.freedesktop.FileManager1.ShowItems), or its folder is
// opened when no file manager answers. Nothing runs a shell. Main thread only.
#pragma once

#include "platform/core/DesktopServices.h"

class QtDesktopServices : public core::DesktopServices {
  public:
    bool revealInFileManager(const QString& path) override;
    bool openUrl(const QUrl& url) override;

    // Whether openUrl would open that address.
    static bool isWebAddress(const QUrl& url);
};
