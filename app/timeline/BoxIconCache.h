// BoxIconCache — the icons of picture boxes, kept in memory: the media library's cover of the file while it
// was made from the file as it stands, else the picture itself (any picture the engine reads, a HEIC too),
// scaled down to at most kSide pixels a side. A row rebuild and every paint of a box ask again, so an icon is
// kept by the file's path, size and modification time (one stat per ask): a picture saved over on disk gets
// its new icon, and the cover is read (a database lookup, or a decode of the picture) once per state of the
// file, not once per reload. The least recently used icons go beyond kCapacity.
//
// `shared()` serves the timeline; main thread only.
#pragma once

#include "Veltrane/Utils/ZQAVPictureFileKey.h"

#include <QImage>
#include <QString>

#include <list>

class BoxIconCache {
  public:
    static constexpr int kSide = 124;
    static constexpr int kCapacity = 64;

    static BoxIconCache& shared();

    // The icon of the picture at `path`; null when there is neither a cover nor a readable picture.
    QImage iconForPicture(const QString& path);
    void clear();
    int size() const { return int(entries_.size()); }
    // How many icons were read from the library or the file (not served from memory).
    int loads() const { return loads_; }

  private:
    struct Entry {
        ZQAVPictureFileKey file;
        QImage icon;
    };
    std::list<Entry> entries_;
    int loads_ = 0;
};
