#include "app/library/media/ImportPathFilter.h"

#include "ZQToolsKit/Tools/StringExtension.h"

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
    for (const QString& path : paths)
        if (hasExtensionIn(path, dropExtensions()) || kit::StringExtension::isDirPath(path)) usable.append(path);
    return usable;
}

}  // namespace ImportPathFilter
