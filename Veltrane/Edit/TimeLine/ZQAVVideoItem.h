// ZQAVVideoItem — a video clip of the main track: the picture fields of ZQAVMainItem plus playback speed,
// the clip's sound (volume, fades, mute, whether the file has sound, whether it was detached), a thumbnail
// generator, the fitted first-frame picture a transition into the clip blends towards, and the stored
// fields of a reverse-playback feature.
//
// Notices: `updateSpeed` and `updateTimeRange` tell the builder first (it reads the old values), then store;
// `setVolume` stores, then tells; the fade setters tell first, and only while both fades end before the end
// of `timeRange`. Speeds must be above 0: anything else is refused.
//
// Threads: setters on the main thread. `videoDefaultSize` and `thumbImageRefwithSize` run on the
// compositor's threads; they serialise on the clip's picture lock, and every field access is guarded.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

class ZQAssetThumb;
class ZQAVAudioItem;

class ZQAVVideoItem : public ZQAVMainItem {
  public:
    static std::shared_ptr<ZQAVVideoItem> create(const QUrl& url, const media::Time& atTime);
    static std::shared_ptr<ZQAVVideoItem> create(const QUrl& url, const media::TimeRange& timeRange,
                                                 const media::Time& atTime);
    // Over an opened asset, the whole source.
    static std::shared_ptr<ZQAVVideoItem> create(const std::shared_ptr<const media::Asset>& asset,
                                                 const media::Time& atTime);
    // Reads an archived clip (the archive factory of "ZQAVVideoItem").
    static std::shared_ptr<ZQAVVideoItem> createWithCoder(core::KeyedUnarchiver& coder);
    ~ZQAVVideoItem() override;

    double speed() const;
    // Stores without telling the builder; answers false (and changes nothing) for a speed not above 0.
    bool setSpeed(double speed);
    // Tells the builder, then stores; refused like setSpeed.
    bool updateSpeed(double speed);
    bool containAudio() const;
    void setContainAudio(bool value);
    bool isSeparatedAudio() const;
    void setIsSeparatedAudio(bool value);
    bool muted() const;
    // Stores, then sets the volume to 0 (muted) or 1 through setVolume.
    void setMuted(bool muted);
    bool convertAudio() const;
    void setConvertAudio(bool value);
    bool isReverse() const;
    void setIsReverse(bool value);
    QUrl reverseAssetUrl() const;
    void setReverseAssetUrl(const QUrl& url);
    QUrl originalAssetUrl() const;
    void setOriginalAssetUrl(const QUrl& url);
    media::TimeRange originalTimeRange() const;
    void setOriginalTimeRange(const media::TimeRange& range);
    double volume() const;
    void setVolume(double volume);
    double fadeIn() const;
    void setFadeIn(double seconds);
    double fadeOut() const;
    void setFadeOut(double seconds);
    std::shared_ptr<ZQAssetThumb> assetThumb() const;
    void setAssetThumb(std::shared_ptr<ZQAssetThumb> thumb);
    // The kept fitted first-frame picture (null until thumbImageRefwithSize made one).
    QImage thumbImageRef() const;

    // Marks the sound detached and asks the builder for the audio item; answers it.
    std::shared_ptr<ZQAVAudioItem> separateAudio();
    // A different file under the clip: URL, asset, own length, start, whole range, sound flag, thumbnails.
    void updateAssetUrl(const QUrl& url, const media::Time& atTime);

    // Stores, then renews the first-frame picture from the range start (or 1 s later).
    void setTimeRange(const media::TimeRange& timeRange) override;
    void updateTimeRange(const media::TimeRange& timeRange) override;
    // The source's duration at the clip's speed (zero without an asset).
    media::Time duration() const override;
    // Stores the clip's own length only; duration() does not read it.
    void setDuration(const media::Time& duration) override;
    media::Time ownDuration() const;

    // The natural frame size, measured from a frame on first use.
    QSizeF videoDefaultSize();
    // The first frame fitted into `size` (a new picture each call; null when no frame can be made). The
    // fitted picture is kept, so that calls with the same size only copy it, until releaseThumbImageRef.
    QImage thumbImageRefwithSize(const QSizeF& size);
    // Lets the kept fitted picture go (the compositor does once the clip's still cannot be drawn soon); the
    // next thumbImageRefwithSize makes it again.
    void releaseThumbImageRef();

    std::shared_ptr<ZQAVBaseItem> copy() const override;
    std::shared_ptr<ZQAVBaseItem> frozenCopy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVVideoItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVMainItem"), QStringLiteral("ZQAVBaseItem")};
    }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVVideoItem() = default;
    ZQAVVideoItem(const ZQAVVideoItem&) = default;
    void initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                   const media::Time& atTime) override;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    static bool containsAudio(const std::shared_ptr<const media::Asset>& asset);
    QImage fullFrameAtStart();
    bool fadeNoticeDue(double otherFade, double newFade) const;

    double speed_ = 1.0;
    bool containAudio_ = false, isSeparatedAudio_ = false, muted_ = false, convertAudio_ = false,
         isReverse_ = false;
    QUrl reverseAssetUrl_, originalAssetUrl_;
    media::TimeRange originalTimeRange_ = media::TimeRange::invalid();
    double volume_ = 1.0, fadeIn_ = 0.0, fadeOut_ = 0.0;
    std::shared_ptr<ZQAssetThumb> assetThumb_;
    QImage thumbImageRef_;
    QSizeF thumbFittedFor_;  // the target size thumbImageRef_ was fitted into
    media::Time ownDuration_ = media::Time::zero();
    // Serialises the compositor-side picture work (default size, fitted first frame).
    ItemMutex pictureMutex_;
};
