// ZQAVMusicItem — an audio clip made for background music: the audio clip with the music range and file
// name given at creation. Its archive form is the audio clip's; its copy is a plain audio clip with the
// initial values (only URL, range and start carried). Same threads as ZQAVAudioItem.
#pragma once

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"

class ZQAVMusicItem : public ZQAVAudioItem {
  public:
    static std::shared_ptr<ZQAVMusicItem> create(const QUrl& url, const media::TimeRange& timeRange,
                                                 const media::Time& atTime);
    static std::shared_ptr<ZQAVMusicItem> create(const QUrl& url, const media::TimeRange& musicTimeRange,
                                                 const media::TimeRange& timeRange, const media::Time& atTime,
                                                 const QString& fileName);
    static std::shared_ptr<ZQAVMusicItem> createWithCoder(core::KeyedUnarchiver& coder);

    std::shared_ptr<ZQAVBaseItem> copy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVMusicItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVAudioItem"), QStringLiteral("ZQAVBaseItem")};
    }

  protected:
    ZQAVMusicItem() = default;

  private:
    friend class ZQAVBaseItem;
};
