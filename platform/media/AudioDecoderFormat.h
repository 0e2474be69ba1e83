// media::AudioFormat — the sample layout decoders and sources deliver: rate, channel count and sample
// type, interleaved. A plain value; any thread.
#pragma once

namespace media {

struct AudioFormat {
    enum class SampleType { Float32, Int16 };
    int sampleRate = 44100;
    int channels = 2;
    SampleType sampleType = SampleType::Float32;

    int bytesPerSample() const { return sampleType == SampleType::Float32 ? 4 : 2; }
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    bool operator==(const AudioFormat&) const = default;
};

}  // namespace media
