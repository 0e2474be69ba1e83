/*
 * Resolves resource names to existing files below one resource folder, and gives an empty string
 * on failure. resourceDir() picks the folder afresh on each call, and the other lookups build on
 * it. Names pass isPlainName() before they are joined to a folder. The mutex guards only the
 * explicitly set folder.
 */
#include "platform/core/ResourceLocator.h"

#include "platform/core/BuildLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace core {
namespace {

QMutex& dirMutex() {
    static QMutex mutex;
    return mutex;
}

QString& explicitDir() {
    static QString dir;
    return dir;
}

bool isDir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString existingFile(const QString& path) { return QFileInfo(path).isFile() ? path : QString(); }

// The running program's folder; without an application object, read from the process itself.
QString programDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// Canonical paths resolve symbolic links and are empty for paths that don't exist, which count as
// not inside. The added '/' keeps "/src/build2" from matching "/src/build".
bool isInside(const QString& path, const QString& folder) {
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() &&
           (inner == outer || inner.startsWith(outer + QLatin1Char('/')));
}

}  // namespace

QString ResourceLocator::resourceDir() {
    {
        QMutexLocker lock(&dirMutex());
        // Returned as set, without the existence check the other candidates get.
        if (!explicitDir().isEmpty()) return explicitDir();
    }
    // An unset variable gives an empty string, which isDir() rejects, so the search moves on to
    // the next candidate.
    const QStringList candidates =
        QStringList{qEnvironmentVariable("VT_RESOURCE_DIR")} + candidateDirs(programDir());
    for (const QString& dir : candidates) {
        if (isDir(dir)) return QDir(dir).absolutePath();
    }
    return {};
}

QStringList ResourceLocator::candidateDirs(const QString& programDir) {
    const QString build = QString::fromUtf8(buildlocations::buildResourceDir());
    const QString prefixData = QString::fromUtf8(buildlocations::installDataDir());
    // A program in "/opt/app/bin" gives "/opt/app/share/morvella".
    const QString besideProgram =
        programDir.isEmpty() ? QString() : QDir::cleanPath(QDir(programDir).filePath("../share/morvella"));
    if (isInside(programDir, QString::fromUtf8(buildlocations::buildRootDir())))
        return {build, besideProgram, prefixData};
    return {besideProgram, prefixData, build};
}

QString ResourceLocator::engineBundleDir() {
    const QString dir = resourceDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath("Veltrane.bundle");
}

bool ResourceLocator::isPlainName(const QString& name) {
    // Refuses ".." anywhere, so "a..b" fails too.
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains("..") &&
           name != ".";
}

QString ResourceLocator::engineResource(const QString& fileName) {
    if (!isPlainName(fileName)) return {};
    const QString bundle = engineBundleDir();
    return bundle.isEmpty() ? QString() : existingFile(QDir(bundle).filePath(fileName));
}

QString ResourceLocator::resource(const QString& relativePath) {
    // Empty parts are refused, so "/en.txt", "Lan//en.txt" and an empty path all fail, while
    // "Lan/en.txt" passes as two plain names.
    const QStringList parts = relativePath.split('/');
    for (const QString& part : parts) {
        if (!isPlainName(part)) return {};
    }
    const QString dir = resourceDir();
    return dir.isEmpty() ? QString() : existingFile(QDir(dir).filePath(relativePath));
}

QString ResourceLocator::imagePath(const QString& name) {
    if (!isPlainName(name)) return {};
    const QString root = resourceDir();
    if (root.isEmpty()) return {};
    const QStringList folders{QDir(root).filePath("images"), root, engineBundleDir()};
    QStringList names{name};
    // "logo" is tried as is, then as "logo.png", "logo.jpg" and "logo.jpeg". "logo.v2" already has
    // the suffix "v2", so it is tried only as is.
    if (QFileInfo(name).suffix().isEmpty()) {
        for (const char* ext : {".png", ".jpg", ".jpeg"}) names.append(name + QLatin1String(ext));
    }
    // Folder order outranks extension order: "logo.jpeg" in "images" wins over "logo.png" in the
    // resource folder itself.
    for (const QString& folder : folders) {
        for (const QString& candidate : names) {
            const QString found = existingFile(QDir(folder).filePath(candidate));
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

void ResourceLocator::setResourceDir(const QString& dir) {
    QMutexLocker lock(&dirMutex());
    explicitDir() = dir;
}

}  // namespace core
