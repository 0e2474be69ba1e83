// media::AssetFrameSource — a FrameSource over one media file: its first video track turned upright with
// its preferred transform and fitted into the requested size over black (past its last frame, that frame),
// and its first audio track. For exporting a file as it is (re-encoding) and for tests. Decoders are
// checked out of the DecoderPool on first use and returned when the source goes away. One thread at a time.
#pragma once

#include "platform/media/Asset.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/FrameSource.h"

namespace media {

class AssetFrameSource : public FrameSource {
public:
    explicit AssetFrameSource(std::shared_ptr<const Asset> asset);

    bool hasVideo() const override;
    bool hasAudio() const override;
    Time duration() const override;
    Time frameDuration() const override;
    QSize renderSize() const override;
    ColorTags colorTags() const override;
    Picture videoFrameAt(const Time& time, const QSize& size) override;
    core::Error audioSamples(const Time& start, int frameCount, const AudioFormat& format, float* out) override;

private:
    std::shared_ptr<const Asset> asset_;
    std::optional<AssetTrack> video_, audio_;
    VideoDecoderLease videoDecoder_;
    AudioDecoderLease audioDecoder_;
};

}  // namespace media
