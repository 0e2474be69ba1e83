/*
 * Decodes a sound track block by block on a worker and folds the samples into peaks, asking the
 * cache first. Each read has its own cancel flag, shared by the reader, the job and the delivery
 * step, so that a replaced read stops and stays silent. The job captures the path, the flag and
 * the cache pointer rather than the reader, so it can run on after the reader is gone.
 */
#include "platform/media/WaveformReader.h"

#include "platform/core/WorkerPool.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/WaveformCache.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace media {

namespace {

std::mutex hookMutex;
std::function<void(const QString&)> beforeDecodeHook;

// Copies the hook under the lock and calls it outside, so that a hook that blocks or sets another
// hook does not hold up or deadlock on `hookMutex`.
void runBeforeDecodeHook(const QString& path) {
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = beforeDecodeHook;
    }
    if (hook) hook(path);
}

// Relaxed order is enough: the flag publishes no other data. Null means the decode cannot be
// cancelled.
bool isCancelled(const std::atomic<bool>* cancelled) {
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// Folds interleaved float blocks into per-channel peaks of equal stretches of `totalFrames` frames.
class PeakFolder {
  public:
    PeakFolder(int channels, int pointCount, int64_t totalFrames)
        : channels_(channels), pointCount_(pointCount), totalFrames_(totalFrames), peaks_(channels) {
        for (auto& values : peaks_) values = QVector<float>(pointCount, 0.0f);
    }

    // Blocks must come in order and without gaps, as `frame_` and `point_` carry on from the block
    // before. A block may span several points, and a point several blocks.
    void add(const float* samples, int frames) {
        int offset = 0;
        while (offset < frames && point_ < pointCount_) {
            // Multiplying before dividing spreads the remainder over the points: 10 frames in 4
            // points end at 2, 5, 7 and 10.
            const int64_t pointEnd = (point_ + 1) * totalFrames_ / pointCount_;
            const int take = int(std::min<int64_t>(frames - offset, std::max<int64_t>(1, pointEnd - frame_)));
            for (int c = 0; c < channels_; ++c) {
                float peak = peaks_[c][point_];
                const float* s = samples + size_t(offset) * channels_ + c;
                for (int i = 0; i < take; ++i, s += channels_) peak = std::max(peak, std::fabs(*s));
                // Float samples can pass full scale, so the peak is capped at 1.
                peaks_[c][point_] = std::min(peak, 1.0f);
            }
            offset += take;
            frame_ += take;
            if (frame_ >= pointEnd) ++point_;
        }
    }

    Waveform result() const {
        Waveform waveform;
        waveform.pointCount = pointCount_;
        waveform.channels = peaks_;
        return waveform;
    }

  private:
    int channels_;
    int pointCount_;
    int64_t totalFrames_;
    int64_t frame_ = 0;
    int point_ = 0;
    QList<QVector<float>> peaks_;
};

}  // namespace

WaveformReader::WaveformReader(core::WorkerPool* pool, WaveformCache* cache)
    : pool_(pool ? *pool : core::WorkerPool::global()), cache_(cache ? *cache : WaveformCache::shared()) {}

WaveformReader::~WaveformReader() {
    cancel();
}

void WaveformReader::read(const QString& path, int pointCount, Handler handler) {
    cancel();
    // A new flag for each read; clearing the old one would bring the replaced job back to life.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    WaveformCache* cache = &cache_;
    pool_.async(
        [path, pointCount, cancelled, cache]() -> Waveform {
            // The stamp is taken before decoding, so a file changed meanwhile is kept under its
            // earlier stamp and the next lookup misses.
            const auto key = WaveformCache::keyFor(path, pointCount);
            if (auto found = cache->find(key)) return *found;
            runBeforeDecodeHook(path);
            Waveform waveform = decode(path, pointCount, cancelled.get());
            // A cancelled decode answers an empty waveform, which must not be stored as the file's
            // real one.
            if (!cancelled->load()) cache->insert(key, waveform);
            return waveform;
        },
        [handler = std::move(handler), cancelled](Waveform waveform) {
            // Checked again because cancel() may come after the decode has ended but before
            // delivery.
            if (!cancelled->load() && handler) handler(waveform);
        },
        generation_.guard());
}

void WaveformReader::cancel() {
    if (cancelled_) cancelled_->store(true);
    cancelled_.reset();
    generation_.advance();
}

Waveform WaveformReader::decode(const QString& path, int pointCount, const std::atomic<bool>* cancelled) {
    if (pointCount <= 0) return {};
    const auto asset = Asset::load(path);
    if (!asset->isReadable()) return {};
    const auto tracks = asset->tracksWithMediaType(MediaType::Audio);
    if (tracks.isEmpty()) return {};
    const AssetTrack& track = tracks.first();
    if (!track.isPlayable() || track.sampleRate() <= 0) return {};

    AudioFormat format;
    format.sampleRate = track.sampleRate();
    // A track that reports 0 channels is decoded as one, and more than 8 are asked for as 8.
    format.channels = std::clamp(track.channelCount(), 1, 8);
    format.sampleType = AudioFormat::SampleType::Float32;
    auto opened = AudioDecoder::open(path, track.streamIndex(), format, track.timeOrigin());
    if (!opened.decoder) return {};

    double seconds = track.timeRange().duration.seconds();
    // Written as a negation so that NaN fails too, falling back to the asset's length.
    if (!(seconds > 0)) seconds = asset->duration().seconds();
    if (!(seconds > 0) || !std::isfinite(seconds)) return {};
    // 2.5 s at 48000 Hz gives 120000 frames, read as 14 full blocks and one of 5312. At least 1,
    // so that a very short sound still reads a frame.
    const int64_t totalFrames = std::max<int64_t>(1, int64_t(std::llround(seconds * format.sampleRate)));

    constexpr int kBlockFrames = 8192;
    std::vector<float> block(size_t(kBlockFrames) * format.channels);
    PeakFolder folder(format.channels, pointCount, totalFrames);
    for (int64_t at = 0; at < totalFrames; at += kBlockFrames) {
        if (isCancelled(cancelled)) return {};
        const int frames = int(std::min<int64_t>(kBlockFrames, totalFrames - at));
        if (!opened.decoder->readFrames(at, frames, block.data()).isNull()) break;  // the rest stays at 0
        folder.add(block.data(), frames);
    }
    return folder.result();
}

void WaveformReader::setBeforeDecodeForTesting(std::function<void(const QString&)> hook) {
    std::lock_guard lock(hookMutex);
    beforeDecodeHook = std::move(hook);
}

}  // namespace media
