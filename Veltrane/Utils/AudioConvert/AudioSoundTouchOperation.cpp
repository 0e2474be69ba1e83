/*
 * Runs raw 16-bit PCM through SoundTouch and saves the result behind a WAV header. `process`
 * checks the settings, loads the whole source, then feeds it in blocks as floats while
 * `receiveAll` drains the processor into one growing byte array. The file is opened after the
 * sound is complete, because the header needs the final data length. `create` copies the settings
 * into an operation that runs `process` and reports on the main queue.
 */
#include "Veltrane/Utils/AudioConvert/AudioSoundTouchOperation.h"

#include "Veltrane/Utils/AudioConvert/AudioConvertError.h"
#include "Veltrane/Utils/AudioConvert/WaveHeader.h"
#include "platform/core/MainQueue.h"
#include "platform/core/QueueOperation.h"
#include "platform/core/SystemLog.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

using AudioConvert::ErrorCode;
using AudioConvert::makeError;

// Counted in frames (one sample per channel), as SoundTouch counts, not in single values.
constexpr int kBlockFrames = 8192;
constexpr int kMaxChannels = 16;  // what SoundTouch accepts

// Takes every sample the processor has ready and appends it to `out` as 16-bit little-endian PCM.
void receiveAll(soundtouch::SoundTouch& processor, int channels, std::vector<float>& block, QByteArray& out) {
    // One call hands out at most kBlockFrames frames, so it is repeated until nothing is ready.
    for (;;) {
        const unsigned received = processor.receiveSamples(block.data(), kBlockFrames);
        if (received == 0) return;
        const qsizetype values = qsizetype(received) * channels;
        const qsizetype at = out.size();
        // The data pointer is taken after the resize, since growing the array may move its bytes.
        out.resize(at + values * 2);
        char* dest = out.data() + at;
        for (qsizetype i = 0; i < values; ++i) {
            // A full-scale 1.0 scales to 32768, one more than a qint16 holds, and is held at
            // 32767; -1.0 gives -32768 exactly.
            const float scaled = std::clamp(block[size_t(i)] * 32768.0f, -32768.0f, 32767.0f);
            qToLittleEndian<qint16>(qint16(std::lrint(scaled)), dest + 2 * i);
        }
    }
}

}  // namespace

core::Error AudioSoundTouchOperation::process(const Settings& s, const std::function<bool()>& isCancelled) {
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    // A change of -100 % would mean a speed factor of 0. The channel check also keeps the frame
    // division below from dividing by zero.
    if (s.audioSampleRate <= 0 || s.audioChannels < 1 || s.audioChannels > kMaxChannels ||
        s.audioTempoChange <= -100 || s.audioRate <= -100)
        return makeError(
            ErrorCode::InvalidSettings,
            QStringLiteral("sample rate %1, %2 channels, tempo %3 %, rate %4 % cannot be processed")
                .arg(s.audioSampleRate)
                .arg(s.audioChannels)
                .arg(s.audioTempoChange)
                .arg(s.audioRate));

    QFile source(s.srcPath);
    if (s.srcPath.isEmpty() || !source.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::CannotRead, QStringLiteral("cannot read \"%1\"").arg(s.srcPath));
    // The bytes are taken as bare samples; no header is looked for, so one in the source would be
    // processed as sound.
    const QByteArray input = source.readAll();
    source.close();

    core::SystemLog::info(
        QStringLiteral("sampleRate: %1 tempoChangeValue:%2  pitchSemiTones:%3  rateChange:%4")
            .arg(s.audioSampleRate)
            .arg(s.audioTempoChange)
            .arg(s.audioPitch)
            .arg(s.audioRate));

    // A stereo frame is 4 bytes, so 10 bytes of input give 2 frames and the last 2 bytes are left
    // out.
    const int channels = s.audioChannels;
    // Whole frames only: a trailing partial frame is no sample of every channel.
    const qsizetype frames = input.size() / (2 * channels);
    QByteArray output;
    try {
        soundtouch::SoundTouch processor;
        processor.setSampleRate(uint(s.audioSampleRate));
        processor.setChannels(uint(channels));
        // Tempo changes the length and keeps the pitch, pitch does the reverse, and rate changes
        // both together.
        processor.setTempoChange(double(s.audioTempoChange));
        processor.setPitchSemiTones(s.audioPitch);
        processor.setRateChange(double(s.audioRate));
        processor.setSetting(SETTING_SEQUENCE_MS, 40);
        processor.setSetting(SETTING_SEEKWINDOW_MS, 15);
        processor.setSetting(SETTING_OVERLAP_MS, 6);

        // One buffer serves both directions: putSamples copies the input out of it before
        // receiveAll overwrites it. In stereo it holds 16384 floats.
        std::vector<float> block(size_t(kBlockFrames) * channels);
        const char* samples = input.constData();
        for (qsizetype done = 0; done < frames; done += kBlockFrames) {
            if (cancelled()) return makeError(ErrorCode::Cancelled, QStringLiteral("cancelled"));
            // For 20000 frames the blocks are 8192, 8192 and 3616.
            const qsizetype count = std::min<qsizetype>(kBlockFrames, frames - done);
            const char* from = samples + done * 2 * channels;
            for (qsizetype i = 0; i < count * channels; ++i)
                block[size_t(i)] = float(qFromLittleEndian<qint16>(from + 2 * i)) / 32768.0f;
            processor.putSamples(block.data(), uint(count));
            receiveAll(processor, channels, block, output);
            // Checked after each block, so a slowed-down sound stops growing in memory soon after
            // it passes what the header's 32-bit sizes can state.
            if (output.size() > qsizetype(UINT32_MAX) - AudioConvert::kWaveHeaderSize)
                return makeError(ErrorCode::TooLong, QStringLiteral("the result is too long for a WAV file"));
        }
        // What the processor still holds is the end of the sound: flush it out.
        processor.flush();
        receiveAll(processor, channels, block, output);
    } catch (const std::exception& exception) {
        core::SystemLog::error(QStringLiteral("exception:%1").arg(QString::fromLocal8Bit(exception.what())));
        return makeError(ErrorCode::ProcessingFailed, QString::fromLocal8Bit(exception.what()));
    }
    // The flush can add samples after the loop's last check, so the limit is tested again.
    if (output.size() > qsizetype(UINT32_MAX) - AudioConvert::kWaveHeaderSize)
        return makeError(ErrorCode::TooLong, QStringLiteral("the result is too long for a WAV file"));
    // The last poll: a cancel arriving later no longer stops the file from being written.
    if (cancelled()) return makeError(ErrorCode::Cancelled, QStringLiteral("cancelled"));

    // QSaveFile writes to a temporary file and replaces the target in commit(); leaving earlier
    // keeps an existing file as it was.
    QSaveFile file(s.outputPath);
    if (s.outputPath.isEmpty() || !file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::CannotWrite, QStringLiteral("cannot write \"%1\"").arg(s.outputPath));
    file.write(AudioConvert::createWaveHeader(quint32(output.size()), quint16(channels),
                                              quint32(s.audioSampleRate), 16));
    file.write(output);
    // commit() also fails when an earlier write failed, so the two writes above need no check of
    // their own.
    if (!file.commit())
        return makeError(ErrorCode::CannotWrite, QStringLiteral("cannot write \"%1\"").arg(s.outputPath));
    return {};
}

std::shared_ptr<core::QueueOperation> AudioSoundTouchOperation::create(
    Action action, const QString& sourcePath, const QString& audioOutputPath, int32_t audioSampleRate,
    int32_t audioTempoChange, int32_t audioPitch, int32_t audioRate, int32_t audioChannels) {
    // Filled by position: the order must follow the fields of Settings, and swapping two of the
    // int32_t values would still compile.
    const Settings settings{sourcePath, audioOutputPath, audioSampleRate, audioTempoChange,
                            audioPitch, audioRate,       audioChannels};
    return core::QueueOperation::create(
        [settings, action = std::move(action)](core::QueueOperation& operation) {
            const core::Error error = process(settings, [&operation] { return operation.isCancelled(); });
            // Asked again here because a cancel may come after the last poll inside `process`.
            if (operation.isCancelled() || !action) return;
            const QString result = error.isNull() ? settings.outputPath : QString();
            core::MainQueue::async([action, result] { action(result); });
        });
}
