// ZQReAnimationEntity — one downloadable animation clip: its name, the web addresses of its file and
// thumbnail, its size texts, and its local file in the "Animation" folder, named by the displayed name
// followed by ".mp4" (so "Balloon.mp4" becomes "Balloon.mp4.mp4").
//
// Clips come from the web service and from the cache "animation.plist", both outside input: a clip is only
// made when its file address is http(s) and its local name, reduced to a safe file name, lies inside the
// "Animation" folder; a thumbnail address that is not http(s) is dropped. Main thread.
#pragma once

#include "app/library/ZQMaterialEntity.h"

class ZQReAnimationEntity : public ZQMaterialEntity {
  public:
    // A clip from one item of the service's answer; nullptr when the item is not kept (its "file" does not
    // end in ".mp4", is not an http(s) address, or its name gives no safe local file).
    static std::shared_ptr<ZQReAnimationEntity> createWithWebItem(const QVariantMap& item);
    // A clip from one dictionary of the cache (the keys of cacheDictionary); nullptr when not kept.
    static std::shared_ptr<ZQReAnimationEntity> createWithCacheDictionary(const QVariantMap& dictionary);

    // The text of the lower-cased stored name without its extension in the current language; the stored
    // name when the language files have no such key.
    QString sourceName() const;
    QString storedSourceName() const { return sourceName_; }
    QString downFileUrl() const { return downFileUrl_; }
    QString videoFormat() const { return videoFormat_; }
    QString videoSize() const { return videoSize_; }
    QString smallThumbnailPath() const { return smallThumbnailPath_; }
    QString duration() const { return duration_; }
    // <Animation folder>/<safe local name>; empty when the name gives no safe file.
    QString previewPath() const override;
    // Whether the clip's local file exists.
    bool checkLocalFile() const;

    // The clip as the cache stores it: every non-null field under its name, through its getter.
    QVariantMap cacheDictionary() const;

    // The displayed name followed by ".mp4", without "/", "\", NUL or control characters and cut to at most
    // 200 bytes of UTF-8; empty when nothing usable is left or the result is "." or "..".
    static QString safeLocalFileName(const QString& displayedName);
    // Only absolute http and https addresses with a host.
    static bool isWebAddress(const QString& address);

  private:
    friend class CatalogueRecord;
    ZQReAnimationEntity() = default;
    // Whether the clip may be kept; clears a thumbnail address that is not http(s).
    bool keepIfUsable();

    QString sourceName_;
    QString downFileUrl_;
    QString videoFormat_;
    QString videoSize_;
    QString smallThumbnailPath_;
    QString duration_;
};
