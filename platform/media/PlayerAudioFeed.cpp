/*
 * Mixes sound on a worker thread into a ring buffer that the sink empties. The worker sleeps until
 * a whole chunk fits, mixes it without holding the lock, and then stores it only if no restart,
 * stop or skip has overtaken it. Positions are absolute frame numbers and are reduced to ring
 * offsets just where samples are copied, so both copy loops may run in two parts.
 */
#include "platform/media/PlayerAudioFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {

namespace {
constexpr int kChunkFrames = 1024;
}

PlayerAudioFeed::PlayerAudioFeed(const AudioFormat& format) : format_(format) {
    format_.sampleType = AudioFormat::SampleType::Float32;
    if (format_.sampleRate <= 0) format_.sampleRate = 44100;
    if (format_.channels <= 0) format_.channels = 2;
    // Half a second at 44,100 Hz gives 22,050 frames; below 4,096 Hz the minimum of two chunks
    // applies.
    capacity_ = std::max(kChunkFrames * 2, int(std::ceil(kLeadSeconds * format_.sampleRate)));
    ring_.assign(size_t(capacity_) * format_.channels, 0.0f);
    thread_ = std::thread([this] { run(); });
    shutdown_ = core::WorkerShutdown::add([this] { halt(); });
}

PlayerAudioFeed::~PlayerAudioFeed() {
    // Withdrawn first, so the registered callback is not left pointing at a destroyed feed.
    core::WorkerShutdown::remove(shutdown_);
    halt();
}

void PlayerAudioFeed::halt() {
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PlayerAudioFeed::setReader(std::shared_ptr<CompositionReader> reader) {
    std::lock_guard lock(mutex_);
    nextReader_ = std::move(reader);
}

void PlayerAudioFeed::restart(int64_t frame, bool audible) {
    {
        std::lock_guard lock(mutex_);
        reader_ = nextReader_;
        ++generation_;
        readPos_ = writePos_ = std::max<int64_t>(0, frame);
        audible_ = audible;
        active_ = true;
    }
    wake_.notify_all();
}

void PlayerAudioFeed::stop() {
    std::lock_guard lock(mutex_);
    ++generation_;
    active_ = false;
    writePos_ = readPos_;
}

int PlayerAudioFeed::readFrames(float* out, int maxFrames) {
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        count = int(std::min<int64_t>(maxFrames, writePos_ - readPos_));
        const int channels = format_.channels;
        const float volume = volume_.load();
        for (int done = 0; done < count;) {
            const int at = int((readPos_ + done) % capacity_);
            // The copy splits where the ring wraps: with 22,050 frames of room, reading 100 from
            // frame 22,000 takes 50 at the end and 50 at the start.
            const int run = std::min(count - done, capacity_ - at);
            const float* from = ring_.data() + size_t(at) * channels;
            float* to = out + size_t(done) * channels;
            for (size_t i = 0; i < size_t(run) * channels; ++i) to[i] = from[i] * volume;
            done += run;
        }
        readPos_ += count;
    }
    if (count > 0) wake_.notify_all();
    return count;
}

void PlayerAudioFeed::skipFrames(int64_t frames) {
    if (frames <= 0) return;
    {
        std::lock_guard lock(mutex_);
        readPos_ += frames;
        writePos_ = std::max(writePos_, readPos_);  // what was not mixed in time is not mixed late
    }
    wake_.notify_all();
}

// A chunk is mixed only when all of it fits: with room for 22,050 frames, the worker stops at
// 21,504 and resumes once 478 have been read.
bool PlayerAudioFeed::wantsMore() const {
    return active_ && writePos_ - readPos_ + kChunkFrames <= capacity_;
}

void PlayerAudioFeed::run() {
    std::vector<float> chunk(size_t(kChunkFrames) * format_.channels);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || wantsMore(); });
        if (stopping_) return;
        // Copied so that mixing needs no lock and the sink is not held up; the shared_ptr keeps
        // this reader alive if a restart swaps it.
        const uint64_t generation = generation_;
        const int64_t from = writePos_;
        const auto reader = reader_;
        const bool audible = audible_ && reader;
        lock.unlock();
        if (audible) {
            // A source that cannot be read stays silent; the mixer has filled the rest.
            reader->readAudio(from, kChunkFrames, format_, chunk.data());
        } else {
            std::fill(chunk.begin(), chunk.end(), 0.0f);
        }
        lock.lock();
        if (generation != generation_ || writePos_ != from) continue;  // restarted or passed over meanwhile
        const int channels = format_.channels;
        for (int done = 0; done < kChunkFrames;) {
            const int at = int((from + done) % capacity_);
            const int run = std::min(kChunkFrames - done, capacity_ - at);
            std::memcpy(ring_.data() + size_t(at) * channels, chunk.data() + size_t(done) * channels,
                        size_t(run) * channels * sizeof(float));
            done += run;
        }
        writePos_ = from + kChunkFrames;
    }
}

}  // namespace media
