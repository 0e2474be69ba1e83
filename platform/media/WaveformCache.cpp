/*
 * Keeps waveforms in a list ordered by last use: a hit or an insert puts its entry at the front,
 * and trimming takes entries from the back. `bytes_` must change together with the list, since
 * trimming trusts it rather than summing again.
 */
#include "platform/media/WaveformCache.h"

namespace media {

WaveformCache& WaveformCache::shared() {
    static WaveformCache cache;
    return cache;
}

std::optional<Waveform> WaveformCache::find(const Key& key) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            // Relinks the node without copying its waveform; `it` stays valid and is now the
            // front.
            entries_.splice(entries_.begin(), entries_, it);
            ++hits_;
            return entries_.front().waveform;
        }
    }
    ++misses_;
    return std::nullopt;
}

void WaveformCache::insert(const Key& key, const Waveform& waveform) {
    // A file that is gone or empty on disk has no stable identity to keep it under.
    if (key.stamp.size < 0) return;
    std::lock_guard lock(mutex_);
    // Two readers can miss the same key and both insert it; the older entry's bytes go before the
    // new ones count.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key) {
            bytes_ -= it->waveform.byteSize();
            entries_.erase(it);
            break;
        }
    }
    entries_.push_front({key, waveform});
    bytes_ += waveform.byteSize();
    trimLocked();
}

void WaveformCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
    hits_ = misses_ = 0;
}

qsizetype WaveformCache::byteSize() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::uint64_t WaveformCache::hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
}

std::uint64_t WaveformCache::misses() const {
    std::lock_guard lock(mutex_);
    return misses_;
}

// Call with `mutex_` held: it is not recursive, so locking again here would hang.
void WaveformCache::trimLocked() {
    // The newest entry stays even when it alone passes the bound.
    while (bytes_ > byteBound_ && entries_.size() > 1) {
        bytes_ -= entries_.back().waveform.byteSize();
        entries_.pop_back();
    }
}

}  // namespace media
