// media::AudioFile — audio-file work outside the timeline: decoding any audio (or the sound of a movie)
// to a 16-bit linear-PCM CAF file, and joining audio files one after another into one "m4a" through an
// ExportSession. The conversion runs on the calling thread (callers run it off the main thread); the
// joined source is read by the export's worker.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/FrameSource.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

namespace media {

class AudioFile {
public:
    // Decodes the first audio track of `sourcePath` and writes it to `outputPath` (replaced) as CAF with
    // 16-bit signed little-endian samples at `sampleRate` (0: the source's rate) and `channels` (0: the
    // source's count). `cancel`, when given and set, stops the work (the partial file is removed).
    static core::Error convertToPcmCaf(const QString& sourcePath, const QString& outputPath, double sampleRate,
                                       int channels, const std::atomic<bool>* cancel = nullptr);

    struct Piece {
        QString path;
        Time duration;  // how much of the file to take from its start
    };
    // A source that plays each piece's audio for its duration, one after the other (all audio tracks of
    // a file mixed). A file that cannot be read adds silence of its duration. Export it as "m4a".
    static std::shared_ptr<FrameSource> joinedAudioSource(const QList<Piece>& pieces);
};

}  // namespace media
