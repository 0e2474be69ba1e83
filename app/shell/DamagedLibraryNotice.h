// DamagedLibraryNotice — tells the user when the media library's store found its file damaged and set it
// aside (ZQDatabaseUtil::kNotificationDamaged): a DamagedLibraryWindow over the front window names the file
// and its kept copy. The store is opened by its first use, and that is when the user hears of it: at
// start-up when the main window lists the library, else when the library is first used. The store reports
// a damaged file once, so the notice shows once. It shows at the next turn of the event loop, never inside
// the store's caller (the main window being made, an import): the window it goes over is then up. Made by
// the application delegate for its life; main thread only.
#pragma once

#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"

#include <QString>

#include <vector>

class DamagedLibraryNotice {
  public:
    DamagedLibraryNotice();
    ~DamagedLibraryNotice();
    DamagedLibraryNotice(const DamagedLibraryNotice&) = delete;
    DamagedLibraryNotice& operator=(const DamagedLibraryNotice&) = delete;

  private:
    static void present(const QString& path, const QString& keptPath);

    core::NotificationCenter::ObserverToken token_ = 0;
    std::vector<core::MainQueue::StepId> steps_;
};
