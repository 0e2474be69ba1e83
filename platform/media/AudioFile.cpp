/*
 * Converts the sound of a file to a PCM file, and plays pieces of several files in a row as one
 * source. Both read through decoders checked out of the DecoderPool and address them by sample
 * index from each file's time 0. The conversion pulls chunks from one decoder and pushes them to a
 * MediaWriter until the track's end. The joined source lays its pieces on a time line when it is
 * made, and on each read asks the pieces that the range touches for their share.
 */
#include "platform/media/AudioFile.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/MediaWriter.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace media {

namespace {

// Sample frames per step of a conversion, about 93 ms at 44100 Hz; cancelling is noticed between
// steps.
constexpr int kChunk = 4096;

// Plays the pieces one after another and mixes the audio tracks within each. Samples are handled
// as floats throughout, so the requested format must be Float32. Reads share scratch_ and the
// decoders, so only one may run at a time.
class JoinedAudioSource : public FrameSource {
public:
    explicit JoinedAudioSource(const QList<AudioFile::Piece>& pieces) {
        Time cursor = Time::zero();
        for (const AudioFile::Piece& piece : pieces) {
            // Such a piece takes no room on the time line: lengths of 2 s, 0 s and 3 s give parts
            // at 0 s and 2 s and a total of 5 s.
            if (!piece.duration.isNumeric() || piece.duration <= Time::zero()) continue;
            Part part;
            part.start = cursor;
            part.duration = piece.duration;
            auto asset = Asset::forUrl(piece.path);
            // An unreadable file has no tracks but still gets its part, so its time passes as
            // silence and later pieces keep their place.
            part.tracks = asset->tracksWithMediaType(MediaType::Audio);
            parts_.push_back(std::move(part));
            cursor = cursor + piece.duration;
        }
        duration_ = cursor;
    }

    bool hasVideo() const override { return false; }
    bool hasAudio() const override { return true; }
    Time duration() const override { return duration_; }
    Picture videoFrameAt(const Time&, const QSize&) override {
        return {{}, makeAssetError(AssetError::NoTrack, QStringLiteral("Joined audio has no pictures."))};
    }

    core::Error audioSamples(const Time& start, int frameCount, const AudioFormat& format, float* out) override {
        const int channels = format.channels;
        std::memset(out, 0, size_t(frameCount) * channels * sizeof(float));
        const int64_t first = av_rescale_rnd(start.value, format.sampleRate, start.timescale, AV_ROUND_NEAR_INF);
        const int64_t last = first + frameCount;
        scratch_.resize(size_t(frameCount) * channels);
        for (Part& part : parts_) {
            const int64_t partStart = toSamples(part.start, format.sampleRate);
            const int64_t partEnd = partStart + toSamples(part.duration, format.sampleRate);
            // For 2 s pieces at 44100 Hz, a read of 86016 to 90112 takes 2184 samples from the
            // first part and 1912 from the second, which begins at 88200.
            const int64_t from = std::max(first, partStart), to = std::min(last, partEnd);
            if (from >= to) {
                if (partEnd <= first) part.decoders.clear();  // done with this piece: return its decoders
                continue;
            }
            // Decoders are fetched when a read first reaches the piece, and again if a read comes
            // back after they were returned. A track without a decoder adds nothing to the mix.
            if (part.decoders.empty())
                for (const AssetTrack& track : part.tracks) {
                    auto checkout = DecoderPool::shared().checkOutAudio(track, format);
                    if (checkout.decoder) part.decoders.push_back(std::move(checkout.decoder));
                }
            for (AudioDecoderLease& decoder : part.decoders) {
                if (decoder->outputFormat() != format) decoder->setOutputFormat(format);
                // Indices count from the start of the piece, so its file plays from its own
                // beginning; a piece longer than its file ends in silence.
                if (core::Error e = decoder->readFrames(from - partStart, int(to - from), scratch_.data()); !e.isNull())
                    return e;
                float* dst = out + (from - first) * channels;
                for (int64_t i = 0; i < (to - from) * channels; ++i) dst[i] += scratch_[size_t(i)];
            }
        }
        return {};
    }

private:
    static int64_t toSamples(const Time& t, int rate) {
        return av_rescale_rnd(t.value, rate, t.timescale, AV_ROUND_NEAR_INF);
    }
    struct Part {
        Time start, duration;
        QList<AssetTrack> tracks;
        std::vector<AudioDecoderLease> decoders;
    };
    std::vector<Part> parts_;
    Time duration_ = Time::zero();
    std::vector<float> scratch_;
};

}  // namespace

core::Error AudioFile::convertToPcmCaf(const QString& sourcePath, const QString& outputPath, double sampleRate,
                                       int channels, const std::atomic<bool>* cancel) {
    auto asset = Asset::forUrl(sourcePath);
    if (!asset->isReadable()) return asset->error();
    const QList<AssetTrack> tracks = asset->tracksWithMediaType(MediaType::Audio);
    if (tracks.isEmpty())
        return makeAssetError(AssetError::NoTrack, QStringLiteral("\"%1\" has no audio.").arg(sourcePath));
    const AssetTrack& track = tracks.first();
    // A rate or channel count of zero or less means the track's own.
    const AudioFormat format{sampleRate > 0 ? int(std::lround(sampleRate)) : track.sampleRate(),
                             channels > 0 ? channels : std::max(1, track.channelCount()), AudioFormat::SampleType::Float32};

    auto checkout = DecoderPool::shared().checkOutAudio(track, format, Time::zero());
    if (!checkout.decoder) return checkout.error;

    MediaWriter::Settings settings;
    settings.path = outputPath;
    settings.fileType = QStringLiteral("caf");
    settings.audio = MediaWriter::AudioSettings{format.sampleRate, format.channels, MediaWriter::AudioCodec::PcmS16, 0};
    MediaWriter::Opened opened = MediaWriter::create(settings);
    if (!opened.writer) return opened.error;

    const Time end = track.timeRange().end();
    // Counts from the asset's time 0, not the track's start, so a late start is kept as silence: a
    // track from 0.5 s lasting 2 s gives 110250 samples at 44100 Hz.
    const int64_t total = av_rescale_rnd(end.value, format.sampleRate, end.timescale, AV_ROUND_NEAR_INF);
    std::vector<float> samples(size_t(kChunk) * format.channels);
    core::Error error;
    for (int64_t done = 0; done < total && error.isNull(); done += kChunk) {
        if (cancel && cancel->load()) {
            error = makeExportError(ExportError::Cancelled, QStringLiteral("The conversion was cancelled."));
            break;
        }
        // The last step takes the rest: 10000 samples go as 4096, 4096 and 1808.
        const int n = int(std::min<int64_t>(kChunk, total - done));
        error = checkout.decoder->readFrames(done, n, samples.data());
        if (error.isNull()) error = opened.writer->appendAudioSamples(Time::make(done, format.sampleRate), samples.data(), n);
    }
    if (error.isNull()) error = opened.writer->finish(Time::make(total, format.sampleRate));
    // The writer is destroyed before the removal below, so it no longer works on the file. A
    // failed or cancelled conversion leaves no partial output.
    opened.writer.reset();
    if (!error.isNull()) QFile::remove(outputPath);
    return error;
}

// The pieces' assets are looked up now, their decoders only once a read reaches them.
std::shared_ptr<FrameSource> AudioFile::joinedAudioSource(const QList<Piece>& pieces) {
    return std::make_shared<JoinedAudioSource>(pieces);
}

}  // namespace media
