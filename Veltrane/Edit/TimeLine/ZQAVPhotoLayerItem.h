// ZQAVPhotoLayerItem — a still or animated picture shown over the video: a picture-in-picture image or
// sticker on a picture-in-picture track, or the background of a text template. It shows either a file
// (`assetUrl`, no `imageName`) or an application image (`imageName`, no URL), keeps the picture itself
// (`imageRef`) for sizing and for the editing overlay, and a mask picture name. A new item is placed at
// (12, 12) with its longer side 280 points and lasts the default layer duration.
//
// Pictures: a new item from a file takes the cover the media library stored for it, or the file's own
// first picture when there is none; application images are looked up by bare name in the resource folders
// only. Without any picture the item gets the frame (12, 12, 180, 100).
//
// Threads and ownership as for ZQAVBaseStackItem.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"

#include <QImage>

class ZQAVPhotoLayerItem : public ZQAVBaseStackItem {
  public:
    static std::shared_ptr<ZQAVPhotoLayerItem> create(const QUrl& url, const media::Time& atTime);
    static std::shared_ptr<ZQAVPhotoLayerItem> createWithImageName(const QString& imageName,
                                                                   const media::Time& atTime);
    // The layer item's initializer only (no picture, frame or range of its own).
    static std::shared_ptr<ZQAVPhotoLayerItem> create(const QUrl& url, const media::TimeRange& timeRange,
                                                      const media::Time& atTime);
    static std::shared_ptr<ZQAVPhotoLayerItem> createWithCoder(core::KeyedUnarchiver& coder);

    QString imageName() const;
    void setImageName(const QString& name);
    QString maskImageName() const;
    // Stores, then masks the content layer with the named application image.
    void setMaskImageName(const QString& name);
    QImage imageRef() const;
    void setImageRef(const QImage& image);

    // Adds the frame animation of an animated file (GIF, APNG) to the content layer under "gifAnimation";
    // nothing for a still picture.
    void setupGIF();
    static const QString kGifAnimationKey;

    // (12, 12) with the longer side 280 for a picture of `size`; (12, 12, 180, 100) for an empty size.
    static QRectF initialFrame(const QSizeF& pictureSize);

    // Made from URL, range and start, with its own picture (from the file, or the named image), then frame,
    // mask and motion code through the setters (one redraw request).
    std::shared_ptr<ZQAVBaseItem> copy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVPhotoLayerItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVBaseStackItem"), QStringLiteral("ZQAVBaseItem")};
    }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVPhotoLayerItem() = default;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    QString filePath() const;
    // The default range and the frame fitted to the picture.
    void placeNewItem();

    QString imageName_;
    QString maskImageName_;
    QImage imageRef_;
};
