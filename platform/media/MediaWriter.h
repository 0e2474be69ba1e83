// media::MediaWriter — writes a movie or audio file from pictures and samples with explicit times:
// H.264 (libx264) video with AAC audio in "mp4" or "mov", AAC alone in "m4a", 16-bit PCM in "caf".
// Every video packet carries its duration (the last frame lasts until the end time given to `finish`,
// so it is never lost), the video is tagged with the colour tags it was encoded with, and MPEG-4 files
// can be written for fast start (index first). Owned by one export; one thread at a time.
//
//   auto opened = media::MediaWriter::create({path, "mp4", videoSettings, audioSettings});
//   opened.writer->appendVideoFrame(image, t); ...; opened.writer->appendAudioSamples(t, samples, n);
//   opened.writer->finish(duration);
#pragma once

#include "platform/core/Error.h"
#include "platform/media/Time.h"
#include "platform/media/VideoFrame.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct AVFrame;

namespace media {

enum class ExportError {
    InvalidSettings = 1,  // unknown file type, missing size, a track the file type cannot hold
    WriteFailed = 2,      // the file cannot be created or written
    EncodeFailed = 3,     // an encoder refused its settings or its input
    SourceFailed = 4,     // the frame source answered an error
    Cancelled = 5,
    NoOutput = 6,         // nothing to move into place
};

inline const char* exportErrorDomain() { return "media.export"; }
inline core::Error makeExportError(ExportError code, const QString& message) {
    return core::Error(QString::fromLatin1(exportErrorDomain()), int(code), message);
}

// The x264 settings of every "highest quality" export, defined once: exports and benchmarks use these.
struct X264Settings {
    QString preset;
    int crf = 18;
    QString profile;

    // Encoder threads; 0 lets x264 choose (1.5 per core). Each frame thread holds its own set of frames, so on
    // many-core machines the automatic count costs far more memory than the little speed it adds.
    int threads = 0;
    static constexpr int kHighestQualityThreads = 6;

    // Frames the rate control looks ahead (0: the preset's own, 40 for "medium"). Each one is held in full
    // with its quarter-size copies: at 1080p the preset's 40 cost about 140 MB more than 20, for a file
    // within 1 % of the size and 0.05 dB of the quality.
    int lookahead = 0;
    static constexpr int kHighestQualityLookahead = 20;

    // Threads of the lookahead's own analysis of the frames (0: x264's choice, which is one for up to 12
    // encoder threads at the "medium" preset). Every frame waits for that analysis before an encoder thread
    // takes it up, so on one thread it holds the others back: on two, a 1080p export took about 8 % less
    // time in alternating runs (a little less at 720p), for a file about 1 % larger at the same quality
    // factor. It sets how the work is shared out, not the quality.
    int lookaheadThreads = 0;
    static constexpr int kHighestQualityLookaheadThreads = 2;

    static X264Settings highestQuality() {
        return X264Settings{QStringLiteral("medium"), 18, QStringLiteral("high"), kHighestQualityThreads,
                            kHighestQualityLookahead, kHighestQualityLookaheadThreads};
    }
    // The settings x264 takes in its own option syntax ("key=value" joined by ':'), beside the ones the
    // encoder wrapper names; empty when there are none.
    QString x264Params() const {
        return lookaheadThreads > 0 ? QStringLiteral("lookahead-threads=%1").arg(lookaheadThreads)
                                    : QString();
    }
    // Every one of these settings as arguments of the ffmpeg tool, so that a comparison in a benchmark
    // encodes exactly as the writer does.
    QStringList ffmpegArguments() const {
        QStringList arguments{"-c:v", "libx264", "-preset", preset, "-crf", QString::number(crf), "-profile:v", profile,
                              "-pix_fmt", "yuv420p"};
        if (threads > 0) arguments << "-threads:v" << QString::number(threads);
        if (lookahead > 0) arguments << "-rc-lookahead" << QString::number(lookahead);
        if (!x264Params().isEmpty()) arguments << "-x264-params" << x264Params();
        return arguments;
    }
    // The options x264 recorded in an H.264 stream it wrote (its options message, "cabac=1 ref=3 ..."),
    // read from the bytes of the file; empty when there is none.
    static QByteArray optionsRecordedIn(const QByteArray& file) {
        static const QByteArray kMarker("x264 - core ");
        const qsizetype at = file.indexOf(kMarker);
        const qsizetype from = at < 0 ? -1 : file.indexOf(" - options: ", at);
        if (from < 0) return {};
        const qsizetype start = from + 12;
        const qsizetype end = file.indexOf('\0', start);
        return file.mid(start, end < 0 ? -1 : end - start);
    }
};

class MediaWriter {
public:
    enum class AudioCodec { Aac, PcmS16 };
    struct VideoSettings {
        QSize size;                                   // rounded down to even numbers (4:2:0 chroma)
        Time frameDuration = Time::make(1, 30);       // the nominal rate the encoder plans with
        ColorTags colorTags;                          // matrix and range to encode with and to write
        X264Settings x264 = X264Settings::highestQuality();
    };
    struct AudioSettings {
        int sampleRate = 44100;
        int channels = 2;
        AudioCodec codec = AudioCodec::Aac;
        int bitRate = 192000;  // AAC only
    };
    struct Settings {
        QString path;
        QString fileType;  // "mp4", "mov", "m4a" or "caf" (case does not matter)
        std::optional<VideoSettings> video;
        std::optional<AudioSettings> audio;
        bool fastStart = true;  // MPEG-4 index before the media data
    };
    struct Opened {
        std::unique_ptr<MediaWriter> writer;  // null when `error` is set
        core::Error error;
    };
    // Creates the file at `settings.path` (replacing what is there) and sets up the encoders.
    static Opened create(const Settings& settings);
    // The size the video of `size` is written at: each side rounded down to an even number.
    static QSize videoSizeFor(const QSize& size) { return QSize(size.width() & ~1, size.height() & ~1); }
    ~MediaWriter();

    // A picture already in the video encoder's pixel format, size and colour tags, ready to append.
    class PreparedFrame {
      public:
        bool isNull() const { return !frame_; }

      private:
        friend class MediaWriter;
        std::shared_ptr<AVFrame> frame_;
    };
    // Converts pictures into PreparedFrames for one writer's video encoder, so that the conversion can run
    // on another thread than the encoding (and beside it). Each preparer serves one thread at a time;
    // several may work at once. It keeps what it needs of the writer and may outlive it.
    class FramePreparer {
      public:
        FramePreparer(FramePreparer&&) noexcept;
        FramePreparer& operator=(FramePreparer&&) noexcept;
        ~FramePreparer();
        // `image` (any size; scaled to the video size) converted; null with `error` set on failure.
        PreparedFrame prepare(const QImage& image, core::Error& error);

      private:
        friend class MediaWriter;
        struct Impl;
        explicit FramePreparer(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> impl_;
    };
    // A preparer for this writer's video; null when the writer has no video. `threads`: how many threads
    // one conversion uses (a pipeline stage of its own does best with 1); 0 lets the picture size decide.
    std::optional<FramePreparer> framePreparer(int threads = 0) const;

    // A picture (any size; scaled to the video size) shown from `time` on; times must increase.
    core::Error appendVideoFrame(const QImage& image, const Time& time);
    // The same for a picture converted by a FramePreparer of this writer.
    core::Error appendVideoFrame(PreparedFrame frame, const Time& time);
    // Interleaved float samples from `start` on. A gap after the samples written so far becomes
    // silence; samples before that point are dropped.
    core::Error appendAudioSamples(const Time& start, const float* interleaved, int frameCount);
    // Flushes the encoders and completes the file; the last picture lasts until `endTime`.
    core::Error finish(const Time& endTime);

    const Settings& settings() const { return settings_; }

private:
    MediaWriter() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Settings settings_;
};

}  // namespace media
