// MediaLibraryRemoval — removes one media record from the library: its database row, then its thumbnail
// folder (only <thumb folder>/<md5 of the record's path>) and its cover (only a cover inside the cover
// folder, LibraryCoverPath). The media file itself and anything a tampered row names elsewhere are never
// touched; removals of what is not there are ignored. Any thread that may use the library store.
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <QString>

namespace MediaLibraryRemoval {

// <thumb folder>/<md5 of the path>
QString thumbFolderForPath(const QString& filePath);
void removeRecord(const ZQResourceEntity& record);

}  // namespace MediaLibraryRemoval
