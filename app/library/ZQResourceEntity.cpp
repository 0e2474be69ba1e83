/*
 * Fills the fields common to imported files and holds the cancel flag; initWithFileUrl sets the
 * path first, since the name and size are read from it.
 */
#include "app/library/ZQResourceEntity.h"

#include "app/library/ResourceIdentifier.h"
#include "app/project/AppSettings.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include <QDir>
#include <QFileInfo>

void ZQResourceEntity::cancelImport() {
    canceledImport_.store(true);
}

int64_t ZQResourceEntity::fileSizeAtPath(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void ZQResourceEntity::initWithFileUrl(const QUrl& url) {
    // A URL without the file scheme still gives its path part, so a bare "/a/b.mov" works too.
    setFilePath(url.isLocalFile() ? url.toLocalFile() : url.path());
    fid_ = ResourceIdentifier::next();
    fileName_ = QFileInfo(filePath_).fileName();
    fileSize_ = kit::StringExtension::convertDoubleFileSizeToString(double(fileSizeAtPath(filePath_)));
}

QString ZQResourceEntity::coverPathForFid() const {
    return QDir(AppSettings::pathForCoverDir()).filePath(fid_ + QStringLiteral(".jpg"));
}
