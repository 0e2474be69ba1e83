// MediaRecordText — the display texts that media records keep of a file's tracks: the audio format as the
// four characters of the platform's format identifier (dots removed: "mp3", "aac ", "lpcm"), sample rate,
// channels and data rate, and a video track's size, frame rate, data rate and codec. Formatted without the
// user's locale. Stateless; any thread.
#pragma once

#include "platform/media/AssetTrack.h"

#include <QString>

#include <optional>

namespace MediaRecordText {

struct AudioTexts {
    QString format;   // "mp3", "aac ", "lpcm", ...
    QString channel;  // "%d Channels"
    QString hz;       // "%.0f HZ"
    QString bitRate;  // "%.0f kbps"
};

struct VideoTexts {
    QString format;    // the codec's name: "h264", "hevc", "mpeg4", ...
    QString pixFrame;  // "%d x %d" of the stored size (before rotation)
    QString fps;       // "%.0f fps"
    QString bitRate;   // "%.0f kbps"
};

// The audio format text of an FFmpeg codec name: its four-character format identifier with every "."
// removed; codecs without one keep FFmpeg's name. Empty for an empty or unknown name.
QString audioFormat(const QString& codecName);
// Nothing when the track has no codec (no format description).
std::optional<AudioTexts> audioTexts(const media::AssetTrack& track);
VideoTexts videoTexts(const media::AssetTrack& track);

}  // namespace MediaRecordText
