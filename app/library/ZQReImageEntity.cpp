#include "app/library/ZQReImageEntity.h"

#include "app/project/AppSettings.h"
#include "platform/graphics/ImageDecode.h"
#include "ZQToolsKit/Tools/ImageExtension.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"

#include <QDir>

std::shared_ptr<ZQReImageEntity> ZQReImageEntity::create() {
    auto record = std::shared_ptr<ZQReImageEntity>(new ZQReImageEntity());
    record->setFileType(ZQResourceFileTypeImage);
    return record;
}

std::shared_ptr<ZQReImageEntity> ZQReImageEntity::createWithFileUrl(const QUrl& url) {
    auto record = create();
    record->readFile(url);
    return record;
}

QString ZQReImageEntity::pictureCoverPath(const QString& path) {
    return QDir(AppSettings::pathForCoverDir()).filePath(kit::StringExtension::md5(path) + QStringLiteral(".jpg"));
}

void ZQReImageEntity::setFilePath(const QString& path) {
    ZQResourceEntity::setFilePath(path);
    const QString cover = pictureCoverPath(path);
    if (ToolFile::isFileExistsAtPath(cover)) return;
    const QImage picture = graphics::ImageDecode::readFile(path).image;
    if (!picture.isNull())
        AppSettings::saveImage(kit::ImageExtension::adjuectWithNewSize(picture, QSizeF(640, 480)), cover);
}

void ZQReImageEntity::readFile(const QUrl& url) {
    initWithFileUrl(url);
    const QImage picture = graphics::ImageDecode::readFile(filePath()).image;
    imagePix_ = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    imageFormat_ = kit::StringExtension::pathExtension(filePath());
    setCoverPath(coverPathForFid());
    if (!picture.isNull())
        AppSettings::saveImage(kit::ImageExtension::adjuectWithNewSize(picture, QSizeF(120, 120)), coverPath());
}
