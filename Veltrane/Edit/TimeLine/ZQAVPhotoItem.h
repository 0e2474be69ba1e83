// ZQAVPhotoItem — a picture on the main track: a still shown for a set time, or an animated picture (GIF,
// APNG) that loops its frames, each for its own delay. It keeps the still picture fitted to the render
// size, the decoded frames of an animated file, and the photo motion code the compositor draws.
//
// Threads: setters on the main thread; `imageRefAtTime` runs on the compositor's threads and holds the
// clip's picture lock for its whole run, so two renders never fit or replace the picture at once. Every
// field access is guarded. Pictures are values (QImage): what the clip hands out cannot change under it.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Utils/AnimatedImage/ZQAnimatedImageFrame.h"
#include "Veltrane/Utils/ZQAVPictureFileKey.h"

class ZQAVLayerAnimationConfig;

class ZQAVPhotoItem : public ZQAVMainItem {
  public:
    // A picture added to the timeline: cover as first picture, default length (or the animation's length).
    static std::shared_ptr<ZQAVPhotoItem> create(const QUrl& url, const media::Time& atTime);
    // The main-clip initializer only (frames of an animated file decoded; no picture, length or flag set).
    static std::shared_ptr<ZQAVPhotoItem> create(const QUrl& url, const media::TimeRange& timeRange,
                                                 const media::Time& atTime);
    static std::shared_ptr<ZQAVPhotoItem> createWithCoder(core::KeyedUnarchiver& coder);
    ~ZQAVPhotoItem() override;

    ZQAnimatedImageFrameList gifFrames() const;
    void setGifFrames(const ZQAnimatedImageFrameList& frames);
    double gifTotalTime() const;
    void setGifTotalTime(double seconds);
    bool imageRefRelease() const;
    void setImageRefRelease(bool value);
    bool isAnimatedImage() const;
    void setIsAnimatedImage(bool value);
    bool allUserPhotoTime() const;
    void setAllUserPhotoTime(bool value);
    QImage imageRef() const;
    void setImageRef(const QImage& image);
    // Photo motion (ZQAVMotionType); stored only, the compositor picks it up at the next frame.
    int64_t animationType() const;
    void setAnimationType(int64_t type);

    // Motion settings, made on first read; its layer duration is the clip's length in seconds at every read.
    std::shared_ptr<ZQAVLayerAnimationConfig> animationConfig() const;

    // Tells the builder first (it reads the old range), then stores.
    void updateTimeRange(const media::TimeRange& timeRange) override;

    // The picture to draw `time` after the clip's start at `renderSize`: the frame of that time for an
    // animated clip (looping, each frame from its own start for its own delay), otherwise the still fitted
    // to the render size. The still is the file as it stands: one saved over on disk is drawn anew, and the
    // crop follows its new size (PictureCropRefit). A still whose file cannot be read falls back to its
    // cover, fitted by the cover's own size; null when there is neither.
    QImage imageRefAtTime(const media::Time& time, const QSizeF& renderSize);
    QImage imageRefAtTime(double seconds, const QSizeF& renderSize);
    // The same frame choice without fitting.
    QImage imageRefAtTime(double seconds);
    // The picture's pixel size, filled from the file's header while zero.
    QSizeF getPhotoDefaultSize();

    std::shared_ptr<ZQAVBaseItem> copy() const override;
    std::shared_ptr<ZQAVBaseItem> frozenCopy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVPhotoItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVMainItem"), QStringLiteral("ZQAVBaseItem")};
    }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVPhotoItem() = default;
    ZQAVPhotoItem(const ZQAVPhotoItem&) = default;
    void initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                   const media::Time& atTime) override;
    void initWithAssetURLAtTime(const QUrl& url, const media::Time& atTime) override;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    QString filePath() const;
    // Decodes the file's frames when it is an animated picture; answers whether it is one.
    bool decodeAnimatedFrames();
    QImage stillAtSize(const QSizeF& renderSize);

    ZQAnimatedImageFrameList gifFrames_;
    double gifTotalTime_ = 0.0;
    bool imageRefRelease_ = false, isAnimatedImage_ = false, allUserPhotoTime_ = false;
    bool fileIsAnimated_ = false;  // what the designated initializer found in the file
    QImage imageRef_;
    QSizeF imageFittedFor_;  // the render size imageRef_ was fitted to (empty: the cover)
    ZQAVPictureFileKey keptFile_;  // the file as it stood when imageRef_ was drawn (none: the cover)
    // The shared picture imageRef_ shows, held so that others drawing it at that size find it.
    std::shared_ptr<const QImage> drawnPicture_;
    int64_t animationType_ = 0;
    mutable std::shared_ptr<ZQAVLayerAnimationConfig> animationConfig_;
    ItemMutex pictureMutex_;
};
