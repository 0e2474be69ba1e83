/*
 * Keeps decoders open between readers. A checkout first looks for a waiting decoder of the same
 * track and unchanged file, and opens a new one only when none matches. Dropping the lease runs
 * its deleter, which puts the decoder at the front of the idle list, from whose back the surplus
 * is closed. One mutex guards the list and its limit, and is not held while files are opened.
 */
#include "platform/media/DecoderPool.h"

#include "platform/media/AssetError.h"


namespace media {

// Ends a lease without deleting: ownership moves to a base class pointer, so a later close relies
// on Decoder's virtual destructor.
void DecoderReturn::operator()(Decoder* decoder) const {
    if (decoder) DecoderPool::shared().checkIn(std::unique_ptr<Decoder>(decoder));
}

DecoderPool& DecoderPool::shared() {
    // Never destroyed: leases may still come back while static objects are torn down.
    static DecoderPool* pool = new DecoderPool;
    return *pool;
}

std::unique_ptr<Decoder> DecoderPool::takeIdle(Decoder::Kind kind, const AssetTrack& track, const Time& near) {
    const FileStamp stamp = FileStamp::of(track.assetPath());
    std::lock_guard lock(mutex_);
    auto best = idle_.end();
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        Decoder* d = it->decoder.get();
        if (d->kind() != kind || d->path() != track.assetPath() || d->streamIndex() != track.streamIndex()) continue;
        // A decoder of an outdated file is passed over, not closed; it waits until trimming or
        // clear removes it.
        if (!(it->stamp == stamp)) continue;  // the file changed since
        if (best == idle_.end()) {
            best = it;
            continue;
        }
        // Prefer the decoder that is closest before `near`: it reaches the time by reading forward.
        if (near.isNumeric()) {
            const Time p = d->position(), bp = best->decoder->position();
            const bool before = p.isNumeric() && p <= near;
            const bool bestBefore = bp.isNumeric() && bp <= near;
            // With `near` at 5 s and decoders waiting at 2, 4 and 9 s, the one at 4 s wins. If
            // none stands at or before `near`, or `near` is not numeric, the first match stays,
            // which is the most recently returned.
            if ((before && !bestBefore) || (before && bestBefore && p > bp)) best = it;
        }
    }
    if (best == idle_.end()) return nullptr;
    std::unique_ptr<Decoder> decoder = std::move(best->decoder);
    idle_.erase(best);
    return decoder;
}

DecoderPool::VideoCheckout DecoderPool::checkOutVideo(const AssetTrack& track, const Time& near) {
    if (track.mediaType() != MediaType::Video)
        return {nullptr, makeAssetError(AssetError::NoTrack, QStringLiteral("Not a video track."))};
    // The downcast below is valid because takeIdle matches the kind.
    if (std::unique_ptr<Decoder> idle = takeIdle(Decoder::Kind::Video, track, near))
        return {VideoDecoderLease(static_cast<VideoDecoder*>(idle.release())), {}};
    VideoDecoder::Opened opened = VideoDecoder::open(track.assetPath(), track.streamIndex(), track.timeOrigin());
    return {VideoDecoderLease(opened.decoder.release()), opened.error};
}

DecoderPool::AudioCheckout DecoderPool::checkOutAudio(const AssetTrack& track, const AudioFormat& format,
                                                      const Time& near) {
    if (track.mediaType() != MediaType::Audio)
        return {nullptr, makeAssetError(AssetError::NoTrack, QStringLiteral("Not an audio track."))};
    // Any waiting decoder of the track will do: another output format only costs a reposition.
    if (std::unique_ptr<Decoder> idle = takeIdle(Decoder::Kind::Audio, track, near)) {
        auto* audio = static_cast<AudioDecoder*>(idle.release());
        if (audio->outputFormat() != format) audio->setOutputFormat(format);
        return {AudioDecoderLease(audio), {}};
    }
    AudioDecoder::Opened opened = AudioDecoder::open(track.assetPath(), track.streamIndex(), format, track.timeOrigin());
    return {AudioDecoderLease(opened.decoder.release()), opened.error};
}

void DecoderPool::checkIn(std::unique_ptr<Decoder> decoder) {
    if (!decoder) return;
    // Copied before the move on the next line empties `decoder`. It dates from the opening, so a
    // change to the file during the lease shows at the next checkout.
    const FileStamp stamp = decoder->fileStamp();
    Idle idle{std::move(decoder), stamp};
    std::list<Idle> trimmed;
    {
        std::lock_guard lock(mutex_);
        // With a limit of 0, the decoder just added is trimmed again at once.
        idle_.push_front(std::move(idle));
        // Decoders are closed outside the lock: closing one may take a while.
        while (int(idle_.size()) > idleLimit_) trimmed.splice(trimmed.end(), idle_, std::prev(idle_.end()));
    }
}

int DecoderPool::idleCount() const {
    std::lock_guard lock(mutex_);
    return int(idle_.size());
}

int DecoderPool::idleLimit() const {
    std::lock_guard lock(mutex_);
    return idleLimit_;
}

void DecoderPool::setIdleLimit(int limit) {
    // Declared before the lock, so it is destroyed after the mutex is released and the decoders
    // close without blocking other threads.
    std::list<Idle> trimmed;
    std::lock_guard lock(mutex_);
    idleLimit_ = std::max(0, limit);
    while (int(idle_.size()) > idleLimit_) trimmed.splice(trimmed.end(), idle_, std::prev(idle_.end()));
}

void DecoderPool::clear() {
    // Outlives the lock, as in setIdleLimit. Leased decoders are not in the list and still come
    // back later.
    std::list<Idle> closed;
    std::lock_guard lock(mutex_);
    closed.swap(idle_);
}

}  // namespace media
