// ZQReImageEntity — the media record of a picture: its size as "<w>x<h>", its extension as written, a cover
// filled to 120 x 120 named by the fid, and the 640 x 480 picture cover named by the MD5 of the path that
// the engine reads (an existing one is never rewritten). Making a record from a file decodes the picture
// once for its size and both covers; covers are written on the global worker pool.
//
// A record rebuilt from a database row reads nothing: `setFilePath` only stores the path. Covers that have
// gone missing, or that were made from an earlier state of a picture saved over since (a cover older than
// the file, or a file whose size is no longer the one recorded), are made again in the background
// (`repairCoversLater`, asked for by every listing and when a tile is hovered); a picture saved over also
// gets its recorded size and pixel size anew in the library. Each picture done is announced on the main
// thread with kCoversMade, so that a tile showing the record can take its new cover and figures.
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <QList>

#include <memory>

class ZQReImageEntity : public ZQResourceEntity {
  public:
    // Posted on the main thread when covers of a picture were made again; object nil, user info
    // {kCoverFilePath: the picture's path, kCoverPath: the record's own cover}, and when the file had
    // changed, its figures as now recorded {kCoverFileSize: size text, kCoverImagePix: "<w>x<h>"}.
    static inline const QString kCoversMade = QStringLiteral("ZQReImageEntityCoversMade");
    static inline const QString kCoverFilePath = QStringLiteral("filePath");
    static inline const QString kCoverPath = QStringLiteral("coverPath");
    static inline const QString kCoverFileSize = QStringLiteral("fileSize");
    static inline const QString kCoverImagePix = QStringLiteral("imagePix");

    // What a look at a picture's covers did: whether covers were written, and the file's figures when the
    // covers were made anew because the file changed.
    struct CoverRefresh {
        bool wrote = false;
        bool fileChanged = false;
        QString fileSize, imagePix;
    };

    static std::shared_ptr<ZQReImageEntity> create();
    static std::shared_ptr<ZQReImageEntity> createWithFileUrl(const QUrl& url);

    QString imagePix() const { return imagePix_; }
    void setImagePix(const QString& pix) { imagePix_ = pix; }
    QString imageFormat() const { return imageFormat_; }
    void setImageFormat(const QString& format) { imageFormat_ = format; }

    // <cover folder>/<md5 of the path>.jpg
    static QString pictureCoverPath(const QString& path);

    // Makes, from one decode of the picture at `path`, whichever of its covers is missing: the 640 x 480
    // picture cover and `ownCover` (120 x 120; only inside the cover folder, none when empty). Synchronous;
    // answers whether anything was written. Any thread; meant for a background one.
    static bool makeMissingCovers(const QString& path, const QString& ownCover);
    // The same with the cover folder given.
    static bool makeMissingCovers(const QString& path, const QString& ownCover, const QString& coverFolder);
    // Makes, from one decode of the picture, its covers that are missing and, when the file changed since
    // they were made (a cover older than the file, or `recordedSize` given and no longer the file's size
    // text), both covers anew, each stamped no older than the file. Synchronous; any thread.
    static CoverRefresh refreshCovers(const QString& path, const QString& ownCover,
                                      const QString& recordedSize, const QString& coverFolder);
    // Whether the cover at `coverPath` exists and is no older than the picture at `path` (one stat each).
    static bool coverIsOfFile(const QString& coverPath, const QString& path);
    // Checks the covers of the picture records among `records` on the global worker pool, makes the missing
    // and outdated ones, writes a changed file's figures to the library, and announces each picture done
    // with kCoversMade. Never reads a file on the calling thread; a picture already being checked is not
    // queued twice. Any thread.
    static void repairCoversLater(const QList<std::shared_ptr<ZQResourceEntity>>& records);

  private:
    ZQReImageEntity() = default;
    void readFile(const QUrl& url);

    QString imagePix_;
    QString imageFormat_;
};
