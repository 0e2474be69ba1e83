// media::FrameSource — what an export reads: the picture at any output time, at the render size, and
// the audio of any span, mixed, in a requested format. media::CompositionReader implements it for a
// composition; AssetFrameSource for a single file; AudioFile's joining for a list of audio files.
// An export calls a source in increasing time order (video frame by frame, audio in consecutive spans):
// video from one thread and audio from another, which may overlap, so a source keeps its video and audio
// state apart; calls of one kind never overlap.
#pragma once

#include "platform/core/Error.h"
#include "platform/media/AudioDecoderFormat.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoFrame.h"

#include <QImage>
#include <QSize>

namespace media {

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Whether the source gives pictures / sound at all (an audio-only source has no pictures).
    virtual bool hasVideo() const = 0;
    virtual bool hasAudio() const = 0;
    // The length of the source: the export covers [0, duration) unless it is given a narrower range.
    virtual Time duration() const = 0;
    // The spacing of output frames (a video composition's frame duration); invalid means 1/30 s.
    virtual Time frameDuration() const { return Time::invalid(); }
    // The picture size the source composes at by default; the export may ask for another.
    virtual QSize renderSize() const { return QSize(); }
    // The colour tags the output should carry (the source's own): the export encodes and tags with them.
    virtual ColorTags colorTags() const { return ColorTags{}; }

    struct Picture {
        QImage image;  // BGRA (Format_ARGB32_Premultiplied) of exactly `size`; null when `error` is set
        core::Error error;
    };
    // The output picture at `time`, of `size`.
    virtual Picture videoFrameAt(const Time& time, const QSize& size) = 0;
    // `frameCount` sample frames from `start`, interleaved 32-bit float in `format` (sampleType Float32),
    // into `out`. Silence where the source has no sound.
    virtual core::Error audioSamples(const Time& start, int frameCount, const AudioFormat& format, float* out) = 0;
};

}  // namespace media
