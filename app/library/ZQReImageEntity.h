// ZQReImageEntity — the media record of a picture: its size as "<w>x<h>", its extension as written, a cover
// filled to 120 x 120 named by the fid, and the 640 x 480 picture cover named by the MD5 of the path that
// the engine reads. `setFilePath` makes sure that picture cover exists, also when the database rebuilds a
// record from its row; an existing one is never rewritten. Covers are written on the global worker pool.
#pragma once

#include "app/library/ZQResourceEntity.h"

#include <memory>

class ZQReImageEntity : public ZQResourceEntity {
  public:
    static std::shared_ptr<ZQReImageEntity> create();
    static std::shared_ptr<ZQReImageEntity> createWithFileUrl(const QUrl& url);

    QString imagePix() const { return imagePix_; }
    void setImagePix(const QString& pix) { imagePix_ = pix; }
    QString imageFormat() const { return imageFormat_; }
    void setImageFormat(const QString& format) { imageFormat_ = format; }

    void setFilePath(const QString& path) override;
    // <cover folder>/<md5 of the path>.jpg
    static QString pictureCoverPath(const QString& path);

  private:
    ZQReImageEntity() = default;
    void readFile(const QUrl& url);

    QString imagePix_;
    QString imageFormat_;
};
