// media::AssetTrack — what is known about one audio or video track of a media file without decoding it:
// its kind, time range, natural size, preferred transform, frame rate, data rate, sample rate, channels,
// codec and colour tags. A value made by Asset when it reads the file; copy freely, any thread.
#pragma once

#include "platform/media/TimeRange.h"
#include "platform/media/VideoFrame.h"

#include <QSize>
#include <QString>
#include <QTransform>

namespace media {

enum class MediaType { Video, Audio };

class AssetTrack {
public:
    // The container's track number: the stream index + 1 (a file's track IDs start at 1).
    int trackID() const { return streamIndex_ + 1; }
    int streamIndex() const { return streamIndex_; }
    MediaType mediaType() const { return mediaType_; }
    // Path of the file the track belongs to.
    const QString& assetPath() const { return assetPath_; }

    // Start and duration of the track's media in the asset's time line, which begins where the file's
    // earliest track does (see timeOrigin).
    TimeRange timeRange() const { return timeRange_; }
    // Where the asset's time 0 lies in the file's own time stamps: the earliest start of its tracks, as
    // players take it (an MP3's encoder delay, which FFmpeg trims and starts the stream after; the first
    // time stamp of a broadcast stream). Zero for most files; the offsets between a file's tracks (an edit
    // list that starts the sound after the picture) are kept. The decoders count their times from it.
    Time timeOrigin() const { return timeOrigin_; }
    // Width and height of the pictures as shown, before rotation: the stored width times the stream's
    // pixel aspect ratio, at the stored height (PixelAspect.h); the decoders hand out pictures of this size.
    // Empty for audio.
    QSize naturalSize() const { return naturalSize_; }
    // Maps the natural-size picture to its upright display: the display matrix's quarter turn, with its
    // mirror when it has one, followed by the translation that puts it back at the origin. Identity for
    // unrotated video and for audio.
    QTransform preferredTransform() const { return preferredTransform_; }
    // Clockwise display rotation in degrees: 0, 90, 180 or 270. For a mirrored display, the turn that
    // follows the mirror.
    int rotationDegrees() const { return rotation_; }
    // The display mirrors the picture: a horizontal flip of the stored picture before its turn.
    bool isMirrored() const { return mirrored_; }
    // Frames per second as the container states it (average for variable frame rates); 0 for audio.
    double nominalFrameRate() const { return frameRate_; }
    // The shortest frame duration the container announces; invalid when unknown.
    Time minFrameDuration() const { return minFrameDuration_; }
    // Bits per second; 0 when the file does not tell and it cannot be estimated.
    double estimatedDataRate() const { return dataRate_; }
    int sampleRate() const { return sampleRate_; }
    int channelCount() const { return channels_; }
    // FFmpeg's short codec name ("h264", "aac").
    const QString& codecName() const { return codecName_; }
    ColorTags colorTags() const { return colorTags_; }
    // A decoder for the codec exists on this platform.
    bool isPlayable() const { return playable_; }

private:
    friend class Asset;
    QString assetPath_;
    int streamIndex_ = -1;
    MediaType mediaType_ = MediaType::Video;
    TimeRange timeRange_ = TimeRange::zero();
    Time timeOrigin_ = Time::zero();
    QSize naturalSize_;
    QTransform preferredTransform_;
    int rotation_ = 0;
    bool mirrored_ = false;
    double frameRate_ = 0;
    Time minFrameDuration_;
    double dataRate_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
    QString codecName_;
    ColorTags colorTags_;
    bool playable_ = false;
};

}  // namespace media
