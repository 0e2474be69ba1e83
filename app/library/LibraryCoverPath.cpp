/*
 * Resolves a cover path and the cover folder to the same form, then accepts the path only if it
 * lies below the folder.
 */
#include "app/library/LibraryCoverPath.h"

#include "app/project/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LibraryCoverPath {
namespace {

// Symbolic links resolved where the path exists; otherwise "." and ".." folded away.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

QString checked(const QString& coverPath) {
    return checked(coverPath, AppSettings::pathForCoverDir());
}

QString checked(const QString& coverPath, const QString& coverFolder) {
    // A relative path is refused because it would resolve against the working directory.
    if (coverPath.isEmpty() || coverFolder.isEmpty() || !QFileInfo(coverPath).isAbsolute() ||
        coverPath.contains(QChar(0)))
        return {};
    const QString folder = resolved(coverFolder);
    const QString path = resolved(coverPath);
    // The added slash keeps "/a/covers2/x" from matching "/a/covers", and refuses the folder
    // itself.
    return path.startsWith(folder + QLatin1Char('/')) ? path : QString();
}

bool remove(const QString& coverPath) {
    const QString path = checked(coverPath);
    // Folders are left alone.
    return !path.isEmpty() && QFileInfo(path).isFile() && QFile::remove(path);
}

}  // namespace LibraryCoverPath
