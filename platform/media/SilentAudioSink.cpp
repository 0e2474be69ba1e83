/*
 * Simulates a device by the clock: start() notes the time, and each playedMicroseconds() call
 * turns the elapsed time into frames and skips the source over those not yet consumed. Between
 * such calls the source does not advance.
 */
#include "platform/media/SilentAudioSink.h"

#include "platform/core/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace media {

SilentAudioSink::SilentAudioSink(const AudioFormat& format, Clock clock)
    : format_(format), clock_(clock ? std::move(clock) : Clock(&core::MainQueue::now)) {
    format_.sampleType = AudioFormat::SampleType::Float32;
    if (format_.sampleRate <= 0) format_.sampleRate = 44100;
    if (format_.channels <= 0) format_.channels = 2;
}

void SilentAudioSink::start(std::shared_ptr<AudioOutputSource> source) {
    source_ = std::move(source);
    started_ = true;
    startedAt_ = clock_();
    consumedFrames_ = 0;
}

void SilentAudioSink::stop() {
    started_ = false;
    source_.reset();
}

int64_t SilentAudioSink::playedMicroseconds() {
    if (!started_) return 0;
    const double elapsed = std::max(0.0, clock_() - startedAt_);
    const auto frames = int64_t(std::floor(elapsed * format_.sampleRate));
    // At 44100 Hz, 0.5 s makes 22050 frames; with 20000 consumed earlier, 2050 are skipped.
    if (source_ && frames > consumedFrames_) source_->skipFrames(frames - consumedFrames_);
    consumedFrames_ = std::max(consumedFrames_, frames);
    return std::llround(elapsed * 1e6);
}

}  // namespace media
