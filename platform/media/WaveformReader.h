// media::WaveformReader — reads the loudness outline of a local file's first sound track (media::Waveform,
// one array of peak values per channel) for the timeline's waveform views. The file is decoded with
// media::AudioDecoder on a core::WorkerPool; the result reaches the handler on the main thread. Results
// are kept in a media::WaveformCache, so a file read once (same size and modification time) is never
// decoded again.
//
// One reader serves one view: a new read() replaces the one before, and cancel() or destroying the reader
// stops the decoding at its next block and drops any result not yet delivered, so an older, slower read
// never reaches the handler after a newer one. A file that cannot be read delivers 0 points; a truncated
// file is read to its last decodable sample, over the length its container reports (zeros past the data).
//
// Owned by its view; read, cancel and destruction on the main thread. decode() is synchronous, any thread.
//
//   reader.read(path, media::WaveformReader::kPointCount, [this](const media::Waveform& w) { show(w); });
#pragma once

#include "platform/core/QueueGeneration.h"
#include "platform/media/Waveform.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace core {
class WorkerPool;
}

namespace media {

class WaveformCache;

class WaveformReader {
  public:
    static constexpr int kPointCount = 1024;
    using Handler = std::function<void(const Waveform& waveform)>;

    // Uses the global worker pool and the shared cache unless given others (which must outlive the reader).
    explicit WaveformReader(core::WorkerPool* pool = nullptr, WaveformCache* cache = nullptr);
    ~WaveformReader();
    WaveformReader(const WaveformReader&) = delete;
    WaveformReader& operator=(const WaveformReader&) = delete;

    // Starts reading `path` in `pointCount` points; replaces (and stops) the read under way.
    void read(const QString& path, int pointCount, Handler handler);
    // Stops the read under way; its handler will not run.
    void cancel();

    // Decodes the file now. Stops early, answering an empty waveform, once `cancelled` is set.
    static Waveform decode(const QString& path, int pointCount, const std::atomic<bool>* cancelled = nullptr);

    // Test hook: runs on the worker before each decode that the cache does not answer (nullptr: none).
    static void setBeforeDecodeForTesting(std::function<void(const QString& path)> hook);

  private:
    core::WorkerPool& pool_;
    WaveformCache& cache_;
    core::QueueGeneration generation_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace media
