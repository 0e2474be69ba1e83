/*
 * Sorts import and drop candidates by their extension against one shared list. filterPathArray and
 * refusedPathArray apply the same test with opposite results, so an item lands in exactly one of
 * them. Only usableDropPaths also asks the file system.
 */
#include "app/library/media/ImportPathFilter.h"

#include "ZQToolsKit/Tools/StringExtension.h"

#include <QFileInfo>
#include <QUrl>

namespace ImportPathFilter {

const QStringList& listExtensions() {
    static const QStringList list = kit::StringExtension::videoExtensions() +
                                    kit::StringExtension::audioExtensions() +
                                    kit::StringExtension::imageExtensions();
    return list;
}

const QStringList& dropExtensions() {
    return listExtensions();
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

QVariantList refusedPathArray(const QVariantList& items) {
    QVariantList refused;
    for (const QVariant& item : items)
        if (!hasExtensionIn(pathOfItem(item), listExtensions())) refused.append(item);
    return refused;
}

QStringList usableDropPaths(const QStringList& paths) {
    QStringList usable;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // An existing folder named "clip.mp4" fails this test despite its extension and is left to
        // the folder test on the next line.
        const bool file = hasExtensionIn(path, dropExtensions()) && (!info.exists() || info.isFile());
        if (file || kit::StringExtension::isDirPath(path)) usable.append(path);
    }
    return usable;
}

}  // namespace ImportPathFilter
