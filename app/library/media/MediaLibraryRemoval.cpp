#include "app/library/media/MediaLibraryRemoval.h"

#include "app/library/LibraryCoverPath.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/project/AppSettings.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MediaLibraryRemoval {

QString thumbFolderForPath(const QString& filePath) {
    return QDir(AppSettings::pathForThumbDir()).filePath(kit::StringExtension::md5(filePath));
}

void removeRecord(const ZQResourceEntity& record) {
    ZQDatabaseUtil::instance().deleteResourceForId(record.fid());
    const QString thumbFolder = thumbFolderForPath(record.filePath());
    const QFileInfo thumbInfo(thumbFolder);
    // A link in the thumbnail folder goes by itself; what it points at is not the library's.
    if (thumbInfo.isSymLink())
        QFile::remove(thumbFolder);
    else if (thumbInfo.isDir())
        QDir(thumbFolder).removeRecursively();
    LibraryCoverPath::remove(record.coverPath());
}

}  // namespace MediaLibraryRemoval
