// Which classes a keyed archive may bring to life: a factory per archived class name. The unarchiver makes
// objects only through this table (besides its built-in value classes, and a factory registered under a
// built-in name wins over the built-in form), so an archive can never name a class it was not meant to hold.
// `shared()` is the process's table, where each class of the program registers itself at start-up; tests make
// their own. Thread-safe: register and look up from any thread.
//
//   core::ArchiveClassRegistry::shared().registerClass("ZQTrackModel", [](core::KeyedUnarchiver& coder) {
//       return ZQTrackModel::createWithCoder(coder);
//   });
#pragma once

#include "platform/core/ArchiveTypes.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace core {

class KeyedUnarchiver;

class ArchiveClassRegistry {
  public:
    // Reads one object from the coder's current fields; nullptr reads as nil.
    using Factory = std::function<CodablePtr(KeyedUnarchiver& coder)>;

    static ArchiveClassRegistry& shared();

    // Replaces any factory registered under the same name.
    void registerClass(const QString& className, Factory factory);
    void unregisterClass(const QString& className);
    // An empty function when the name is not registered.
    Factory factory(const QString& className) const;

  private:
    mutable std::mutex mutex_;
    QHash<QString, Factory> factories_;
};

}  // namespace core
