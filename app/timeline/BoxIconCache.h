// BoxIconCache — the icons of picture boxes, kept in memory: the media library's cover of the file, else
// the picture itself, scaled down to at most kSide pixels a side. A row rebuild asks again for every box,
// so the cover is read (a database lookup, or a decode of the picture) once per file and modification
// time, not once per reload. The least recently used icons go beyond kCapacity.
//
// `shared()` serves the timeline; main thread only.
#pragma once

#include <QDateTime>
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
        QString path;
        QDateTime modified;
        QImage icon;
    };
    std::list<Entry> entries_;
    int loads_ = 0;
};
