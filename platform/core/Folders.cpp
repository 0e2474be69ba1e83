/*
 * Works out the per-user folders anew at each call: the override root wins if one is set,
 * otherwise Qt's standard location is used.
 */
#include "platform/core/Folders.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace core {
namespace {

QMutex& rootMutex() {
    static QMutex mutex;
    return mutex;
}

QString& rootStorage() {
    static QString root;
    return root;
}

QString folder(const char* overrideName, QStandardPaths::StandardLocation location) {
    // overrideRoot() returns a copy taken under the mutex, so no lock is held while the path is
    // built.
    const QString root = Folders::overrideRoot();
    if (!root.isEmpty()) return QDir(root).filePath(QString::fromLatin1(overrideName));
    QString path = QStandardPaths::writableLocation(location);
    // Qt answers an empty path when it cannot determine the location; the folder then goes
    // directly under the home folder.
    if (path.isEmpty()) path = QDir::home().filePath(QString::fromLatin1(overrideName));
    return path;
}

}  // namespace

QString Folders::applicationSupport() {
    return folder("ApplicationSupport", QStandardPaths::GenericDataLocation);
}

QString Folders::documents() { return folder("Documents", QStandardPaths::DocumentsLocation); }

QString Folders::configuration() { return folder("Config", QStandardPaths::GenericConfigLocation); }

void Folders::setOverrideRoot(const QString& root) {
    QMutexLocker lock(&rootMutex());
    rootStorage() = root;
}

QString Folders::overrideRoot() {
    QMutexLocker lock(&rootMutex());
    return rootStorage();
}

bool Folders::ensureExists(const QString& path) { return !path.isEmpty() && QDir().mkpath(path); }

}  // namespace core
