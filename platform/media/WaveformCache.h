// media::WaveformCache — waveforms already read, kept in memory so that a reload of the timeline or a zoom
// step never decodes a file again. Keyed by path, file size, modification time and point count, so a file
// changed on disk is read anew; the least recently used entries go once the values pass the byte bound.
//
// `shared()` is the process's cache; tests may make their own. Any thread.
#pragma once

#include "platform/media/Asset.h"
#include "platform/media/Waveform.h"

#include <QString>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

namespace media {

class WaveformCache {
  public:
    static constexpr qsizetype kDefaultByteBound = 16 * 1024 * 1024;

    explicit WaveformCache(qsizetype byteBound = kDefaultByteBound) : byteBound_(byteBound) {}
    static WaveformCache& shared();

    struct Key {
        QString path;
        FileStamp stamp;
        int pointCount = 0;
        bool operator==(const Key&) const = default;
    };
    static Key keyFor(const QString& path, int pointCount) { return {path, FileStamp::of(path), pointCount}; }

    std::optional<Waveform> find(const Key& key);
    void insert(const Key& key, const Waveform& waveform);
    void clear();

    qsizetype byteSize() const;
    // How often a lookup found or missed an entry since the cache was made or cleared.
    std::uint64_t hits() const;
    std::uint64_t misses() const;

  private:
    struct Entry {
        Key key;
        Waveform waveform;
    };
    void trimLocked();

    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    qsizetype byteBound_;
    qsizetype bytes_ = 0;
    std::uint64_t hits_ = 0, misses_ = 0;
};

}  // namespace media
