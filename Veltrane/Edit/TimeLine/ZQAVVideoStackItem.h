// ZQAVVideoStackItem — a video clip shown in a window over the main video (picture in picture) on a
// picture-in-picture track. Its pictures are pushed by the frame compositor into its content layer; the
// item adds the clip's sound settings (speed, volume, fades, mute), a mask picture for the window's shape
// and a thumbnail generator whose first frame sizes the window (longer side 280 points, at (12, 12)).
//
// Notices: setSpeed and the fade setters tell the builder first (it reads the old value), then store;
// setVolume stores, then tells; setMuted sets the volume to 0 or 1 through setVolume.
//
// Threads: setters and the initializer on the main thread (the initializer makes its first thumbnail
// synchronously); the compositor reads the item from its threads (guarded fields).
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"

#include <QImage>

class ZQAssetThumb;

class ZQAVVideoStackItem : public ZQAVBaseStackItem {
  public:
    static std::shared_ptr<ZQAVVideoStackItem> create(const QUrl& url, const media::TimeRange& timeRange,
                                                      const media::Time& atTime);
    static std::shared_ptr<ZQAVVideoStackItem> createWithCoder(core::KeyedUnarchiver& coder);
    ~ZQAVVideoStackItem() override;

    // The layer item's rule (0 s stored as 0.05 s), then the layer begins at the time given.
    void setStartTime(const media::Time& startTime) override;

    double speed() const;
    void setSpeed(double speed);
    double volume() const;
    void setVolume(double volume);
    double fadeIn() const;
    void setFadeIn(double seconds);
    double fadeOut() const;
    void setFadeOut(double seconds);
    bool muted() const;
    void setMuted(bool muted);
    bool separateAudio() const;
    void setSeparateAudio(bool value);
    bool containAudio() const;
    void setContainAudio(bool value);
    QString maskImageName() const;
    // Stores, then masks the content layer with the named application image.
    void setMaskImageName(const QString& name);
    std::shared_ptr<ZQAssetThumb> assetThumb() const;
    void setAssetThumb(std::shared_ptr<ZQAssetThumb> thumb);
    // The frame at 0 s (or at 1 s), made on first request and again only while none could be made.
    QImage firstThumbImage();
    void setFirstThumbImage(const QImage& image);

    // The window of a picture of size (w, h): (12, 12) with the longer side 280; (12, 12, 180, 100) without.
    static QRectF initialFrame(const QSizeF& pictureSize);

    // Made from URL, range and start, then frame, muted, volume, fades and mask through the setters.
    std::shared_ptr<ZQAVBaseItem> copy() const override;
    std::shared_ptr<ZQAVBaseItem> frozenCopy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVVideoStackItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVBaseStackItem"), QStringLiteral("ZQAVBaseItem")};
    }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVVideoStackItem() = default;
    ZQAVVideoStackItem(const ZQAVVideoStackItem&) = default;
    void initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                   const media::Time& atTime) override;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    double speed_ = 1.0, volume_ = 1.0, fadeIn_ = 0, fadeOut_ = 0;
    bool muted_ = false, separateAudio_ = false, containAudio_ = false;
    QString maskImageName_;
    std::shared_ptr<ZQAssetThumb> assetThumb_;
    QImage firstThumbImage_;
};
