// ZQAVPictureFileKey — names what was read from a picture file: the file's path with its size and
// modification time as they stand on disk, so a file saved over in place (a photo cropped in another
// program) is another key, and what was read from the old file is not taken for the new one. The
// drawn-picture store keys its pictures by it (with the drawn size), ZQAVCommonUtil the pictures' sizes.
// A value; any thread.
//
//   const ZQAVPictureFileKey key = ZQAVPictureFileKey::of(path);  // one stat() of the file
#pragma once

#include "platform/media/Asset.h"

#include <QHashFunctions>
#include <QString>

struct ZQAVPictureFileKey {
    QString path;
    media::FileStamp stamp;  // size -1: no such file

    static ZQAVPictureFileKey of(const QString& path);
    bool operator==(const ZQAVPictureFileKey&) const = default;
};

size_t qHash(const ZQAVPictureFileKey& key, size_t seed = 0) noexcept;
