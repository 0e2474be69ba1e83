#include "platform/media/AudioSinkDevice.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace media {

namespace {

// The QIODevice the sink reads: hands over whatever the source has ready, never waits for more. Qt's
// sink stops pulling for good after a read that gives nothing, so when nothing is ready it gets a few
// milliseconds of silence instead; that silence is counted, and the played time leaves it out, so the
// clock holds still until the sound goes on (no sound is skipped to catch up).
class Pull : public QIODevice {
  public:
    Pull(std::shared_ptr<AudioOutputSource> source, int channels, int sampleRate, bool toInt16)
        : source_(std::move(source)), channels_(channels), sampleRate_(sampleRate), toInt16_(toInt16) {}

    bool isSequential() const override { return true; }
    int64_t silentFrames() const { return silentFrames_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const int bytesPerFrame = channels_ * (toInt16_ ? 2 : 4);
        const int wanted = int(std::min<qint64>(maxSize / bytesPerFrame, 1 << 16));
        if (wanted <= 0 || !source_) return 0;
        int got;
        if (!toInt16_) {
            got = source_->readFrames(reinterpret_cast<float*>(data), wanted);
        } else {
            scratch_.resize(size_t(wanted) * channels_);
            got = source_->readFrames(scratch_.data(), wanted);
            auto* out = reinterpret_cast<qint16*>(data);
            for (size_t i = 0; i < size_t(got) * channels_; ++i)
                out[i] = qint16(std::lround(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f));
        }
        if (got == 0) {
            got = std::min(wanted, std::max(1, sampleRate_ / 200));  // 5 ms
            std::memset(data, 0, size_t(got) * bytesPerFrame);
            silentFrames_ += got;
        }
        return qint64(got) * bytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    std::shared_ptr<AudioOutputSource> source_;
    int channels_;
    int sampleRate_;
    bool toInt16_;
    int64_t silentFrames_ = 0;
    std::vector<float> scratch_;
};

}  // namespace

struct AudioSinkDevice::Device {
    QAudioDevice device;
    QAudioFormat format;
    std::unique_ptr<Pull> pull;
    std::unique_ptr<QAudioSink> sink;
};

AudioSinkDevice::AudioSinkDevice(std::unique_ptr<Device> device) : device_(std::move(device)) {
    format_.sampleRate = device_->format.sampleRate();
    format_.channels = device_->format.channelCount();
    format_.sampleType = AudioFormat::SampleType::Float32;
}

std::unique_ptr<AudioSinkDevice> AudioSinkDevice::create(const AudioFormat& wanted) {
    // Qt Multimedia needs the application object; without it there is no device to ask for.
    if (!QCoreApplication::instance()) return nullptr;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;

    QAudioFormat format;
    format.setSampleRate(wanted.sampleRate > 0 ? wanted.sampleRate : 44100);
    format.setChannelCount(wanted.channels > 0 ? wanted.channels : 2);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            const QAudioFormat preferred = device.preferredFormat();
            format.setSampleRate(preferred.sampleRate());
            format.setChannelCount(preferred.channelCount());
            format.setSampleFormat(QAudioFormat::Float);
            if (!device.isFormatSupported(format)) format.setSampleFormat(QAudioFormat::Int16);
            if (!device.isFormatSupported(format)) return nullptr;
        }
    }

    auto parts = std::make_unique<Device>();
    parts->device = device;
    parts->format = format;
    return std::unique_ptr<AudioSinkDevice>(new AudioSinkDevice(std::move(parts)));
}

AudioSinkDevice::~AudioSinkDevice() {
    stop();
}

void AudioSinkDevice::start(std::shared_ptr<AudioOutputSource> source) {
    stop();
    Device& d = *device_;
    d.pull = std::make_unique<Pull>(std::move(source), format_.channels, format_.sampleRate,
                                    d.format.sampleFormat() == QAudioFormat::Int16);
    d.pull->open(QIODevice::ReadOnly);
    d.sink = std::make_unique<QAudioSink>(d.device, d.format);
    // About a tenth of a second buffered: pause and seek are heard promptly.
    d.sink->setBufferSize(qsizetype(d.format.bytesForDuration(100000)));
    d.sink->start(d.pull.get());
    started_ = true;
}

void AudioSinkDevice::stop() {
    Device& d = *device_;
    if (d.sink) {
        d.sink->reset();  // drops what is buffered
        d.sink->stop();
        d.sink.reset();
    }
    d.pull.reset();
    started_ = false;
}

bool AudioSinkDevice::isLost() const {
    const Device& d = *device_;
    if (!d.sink) return false;
    // An underrun is no loss (the pull never runs dry anyway); open, write and fatal errors are.
    const QAudio::Error error = d.sink->error();
    return error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError;
}

int64_t AudioSinkDevice::playedMicroseconds() {
    const Device& d = *device_;
    if (!d.sink) return 0;
    const int64_t silence = d.pull->silentFrames() * 1000000 / format_.sampleRate;
    return std::max<int64_t>(0, d.sink->processedUSecs() - silence);
}

}  // namespace media
