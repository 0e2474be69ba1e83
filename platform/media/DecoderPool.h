// media::DecoderPool — decoders are never shared: a reader checks one out per source track it reads
// (one lease, used by that reader alone) and the lease hands it back when the reader drops it. Returned
// decoders wait, at their reading positions, for the next reader of the same track: a player item made
// after a rebuild takes over the decoders the previous item left, near where they stopped, so reading on
// needs no new open and no seek. At most `idleLimit()` decoders wait; the longest unused go first.
// Thread-safe; the singleton lives for the whole process.
//
//   auto checkout = media::DecoderPool::shared().checkOutVideo(track, time);
//   if (checkout.decoder) auto frame = checkout.decoder->frameAt(time);   // returned when it goes away
#pragma once

#include "platform/media/Asset.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/VideoDecoder.h"

#include <list>
#include <memory>
#include <mutex>

namespace media {

struct DecoderReturn {
    void operator()(Decoder* decoder) const;
};
using VideoDecoderLease = std::unique_ptr<VideoDecoder, DecoderReturn>;
using AudioDecoderLease = std::unique_ptr<AudioDecoder, DecoderReturn>;

class DecoderPool {
public:
    static DecoderPool& shared();

    struct VideoCheckout {
        VideoDecoderLease decoder;  // null when `error` is set
        core::Error error;
    };
    struct AudioCheckout {
        AudioDecoderLease decoder;  // null when `error` is set
        core::Error error;
    };
    // A decoder of `track` for this caller alone: a waiting one (preferring the one whose position is
    // closest at or before `near`) or a newly opened one.
    VideoCheckout checkOutVideo(const AssetTrack& track, const Time& near = Time::invalid());
    // The same for audio; the decoder is set to `format` (a waiting one keeps its position only when it
    // already has that format).
    AudioCheckout checkOutAudio(const AssetTrack& track, const AudioFormat& format, const Time& near = Time::invalid());

    // Takes a decoder back (what the leases call).
    void checkIn(std::unique_ptr<Decoder> decoder);

    int idleCount() const;
    int idleLimit() const;
    void setIdleLimit(int limit);
    // Closes every waiting decoder.
    void clear();

private:
    DecoderPool() = default;
    struct Idle {
        std::unique_ptr<Decoder> decoder;
        FileStamp stamp;
    };
    std::unique_ptr<Decoder> takeIdle(Decoder::Kind kind, const AssetTrack& track, const Time& near);

    mutable std::mutex mutex_;
    std::list<Idle> idle_;  // most recently returned first
    int idleLimit_ = 8;
};

}  // namespace media
