/*
 * Builds the Qt and logind implementations and passes ownership of each through a static install
 * call; the media library is shared instead, and one set earlier is kept.
 */
#include "app/shell/ShellStartup.h"

#include "app/library/MediaLibraryStore.h"
#include "app/project/AppSettings.h"
#include "app/shell/QtDesktopServices.h"
#include "app/shell/QtFileChooserService.h"

#include "frameworks/ZQCommonUtils/LogindPowerService.h"

void ShellStartup::installServices() {
    core::DesktopServices::install(std::make_unique<QtDesktopServices>());
    FileChooserService::install(std::make_unique<QtFileChooserService>());
    CommPowerService::install(std::make_unique<LogindPowerService>());
}

void ShellStartup::installMediaLibrary() {
    if (!AppSettings::mediaLibrary()) AppSettings::setMediaLibrary(std::make_shared<MediaLibraryStore>());
}
