#include "app/library/media/ImportPathFilter.h"

#include "ZQToolsKit/Tools/StringExtension.h"

#include <QFileInfo>
#include <QUrl>

namespace ImportPathFilter {

const QStringList& listExtensions() {
    static const QStringList list = {"png", "jpg", "jpeg", "gif", "mp4", "mov", "mp3",
                                     "aac", "wav", "aiff", "flac", "3gp", "heic"};
    return list;
}

const QStringList& dropExtensions() {
    static const QStringList list = {"png", "jpg", "jpeg", "gif", "apng", "mp4", "mov", "mp3",
                                     "aac", "m4a", "heic", "wav", "aiff", "flac", "3gp"};
    return list;
}

QString pathOfItem(const QVariant& item) {
    if (item.metaType() == QMetaType::fromType<QUrl>()) return item.toUrl().toLocalFile();
    return item.toString();
}

static bool hasExtensionIn(const QString& path, const QStringList& extensions) {
    return extensions.contains(kit::StringExtension::pathExtension(path).toLower());
}

QVariantList filterPathArray(const QVariantList& items) {
    QVariantList accepted;
    for (const QVariant& item : items)
        if (hasExtensionIn(pathOfItem(item), listExtensions())) accepted.append(item);
    return accepted;
}

QStringList usableDropPaths(const QStringList& paths) {
    QStringList usable;
    // A pipe, socket or device named like a movie is no file to read: opening it could wait forever.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const bool file = hasExtensionIn(path, dropExtensions()) && (!info.exists() || info.isFile());
        if (file || kit::StringExtension::isDirPath(path)) usable.append(path);
    }
    return usable;
}

}  // namespace ImportPathFilter
