// The process-wide values behind AppSettings (internal to its .cpp files): the current language code and
// text tables, the product type with the track value read alongside it, the drag-out flag, the installed
// media library and the system-language source. Guarded by one mutex so that GetAppLang may be called
// from any thread.
#pragma once

#include "app/project/AppMediaLibrary.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace appsettings {

struct State {
    QMutex mutex;
    QString currentCode;
    QHash<QString, QString> currentTable;
    QHash<QString, QString> englishTable;
    std::optional<QString> appType;
    QString trackGaid;
    std::shared_ptr<AppMediaLibrary> mediaLibrary;
    std::function<QString()> systemLanguage;
    std::atomic<bool> draggingOut{false};
};

State& state();

}  // namespace appsettings
