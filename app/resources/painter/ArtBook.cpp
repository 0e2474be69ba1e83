/*
 * Saves pictures to the folder and keeps an index of those that were really written.
 */
#include "ArtBook.h"

#include <QDir>

bool ArtBook::put(const QString& group, const QString& name, const QImage& image, bool jpeg) {
    // The name alone is the key, so the same name in two groups is refused too.
    if (paths_.count(name)) {
        lastError_ = QStringLiteral("image \"%1\" drawn twice").arg(name);
        return false;
    }
    const QString path = QDir(folder_).filePath(name + (jpeg ? ".jpg" : ".png"));
    if (image.isNull() || !image.save(path, jpeg ? "JPG" : "PNG", jpeg ? 85 : -1)) {
        lastError_ = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // Recorded only after a successful save, so a failed picture never reaches the contact sheet.
    paths_[name] = path;
    groups_[group].append(name);
    return true;
}

QString ArtBook::pathOf(const QString& name) const {
    const auto it = paths_.find(name);
    return it == paths_.end() ? QString() : it->second;
}
