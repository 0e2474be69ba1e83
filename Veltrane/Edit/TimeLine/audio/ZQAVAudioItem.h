// ZQAVAudioItem — a clip of an audio track: a music or sound file the user added, or the sound the builder
// detached from a video clip. Adds playback speed, volume, fades, a display file name, a recording flag
// and the range used from a background-music file to the timeline item.
//
// Notices: `updateSpeed` and `updateTimeRange` tell the builder first (it reads the old values), then
// store; `setVolume` stores, then tells; the fade setters tell first, and only while both fades end before
// the end of `timeRange`. Speeds must be above 0: anything else is refused. A copy is always a plain audio
// clip. Threads: main thread for setters; reads are guarded like every item's.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"

#include <QString>

class ZQAVAudioItem : public ZQAVBaseItem {
  public:
    static std::shared_ptr<ZQAVAudioItem> create(const QUrl& url, const media::Time& atTime);
    static std::shared_ptr<ZQAVAudioItem> create(const QUrl& url, const media::TimeRange& timeRange,
                                                 const media::Time& atTime);
    static std::shared_ptr<ZQAVAudioItem> createWithCoder(core::KeyedUnarchiver& coder);

    double speed() const;
    // Stores without telling the builder; answers false (and changes nothing) for a speed not above 0.
    bool setSpeed(double speed);
    // Tells the builder, then stores; refused like setSpeed.
    bool updateSpeed(double speed);
    double volume() const;
    void setVolume(double volume);
    double fadeIn() const;
    void setFadeIn(double seconds);
    double fadeOut() const;
    void setFadeOut(double seconds);
    QString fileName() const;
    void setFileName(const QString& name);
    bool rec() const;
    void setRec(bool value);
    media::TimeRange backgraundTimeRange() const;
    void setBackgraundTimeRange(const media::TimeRange& range);

    void updateTimeRange(const media::TimeRange& timeRange) override;
    // The whole source's length at the clip's speed (zero without an asset).
    media::Time duration() const override;

    std::shared_ptr<ZQAVBaseItem> copy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVAudioItem"); }
    QStringList archivedSuperclassNames() const override { return {QStringLiteral("ZQAVBaseItem")}; }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVAudioItem() = default;
    void initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                   const media::Time& atTime) override;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    bool fadeNoticeDue(double otherFade, double newFade) const;

    double speed_ = 1.0, volume_ = 1.0, fadeIn_ = 0.0, fadeOut_ = 0.0;
    QString fileName_;
    bool rec_ = false;
    media::TimeRange backgraundTimeRange_ = media::TimeRange::zero();
};
