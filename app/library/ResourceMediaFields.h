// ResourceMediaFields — the fields that video and audio records share: the duration text and the four texts
// of the first audio track (each null when the file has no such track). A plain field holder mixed into
// ZQReVideoEntity and ZQReAudioEntity.
#pragma once

#include "app/library/MediaRecordText.h"

#include <QString>

class ResourceMediaFields {
  public:
    QString duration() const { return duration_; }
    void setDuration(const QString& duration) { duration_ = duration; }
    QString audioFormat() const { return audioFormat_; }
    void setAudioFormat(const QString& format) { audioFormat_ = format; }
    QString audioChannel() const { return audioChannel_; }
    void setAudioChannel(const QString& channel) { audioChannel_ = channel; }
    QString audioHz() const { return audioHz_; }
    void setAudioHz(const QString& hz) { audioHz_ = hz; }
    QString audioBitRate() const { return audioBitRate_; }
    void setAudioBitRate(const QString& rate) { audioBitRate_ = rate; }

  protected:
    void setAudioTexts(const MediaRecordText::AudioTexts& texts) {
        audioFormat_ = texts.format;
        audioChannel_ = texts.channel;
        audioHz_ = texts.hz;
        audioBitRate_ = texts.bitRate;
    }

  private:
    QString duration_;
    QString audioFormat_;
    QString audioChannel_;
    QString audioHz_;
    QString audioBitRate_;
};
