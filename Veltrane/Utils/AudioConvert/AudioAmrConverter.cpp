/*
 * Converts speech between WAV and AMR-NB files in both directions. Each direction checks its
 * input, runs one codec frame at a time through a single encoder or decoder, and collects the
 * result in memory. The codec state carries over from frame to frame, so frames must be processed
 * in file order. Output is written only after the whole input has been converted, so an error
 * midway leaves an existing target file unchanged.
 */
#include "Veltrane/Utils/AudioConvert/AudioAmrConverter.h"

#include "Veltrane/Utils/AudioConvert/AudioConvertError.h"
#include "Veltrane/Utils/AudioConvert/WaveHeader.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/DecoderPool.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using AudioConvert::ErrorCode;
using AudioConvert::makeError;

constexpr char kMagic[] = "#!AMR\n";
// Leaves out the terminating zero of the string literal, which is not part of the file.
constexpr int kMagicSize = 6;
// Bytes after the header byte of a frame, by frame type (3GPP TS 26.101); -1 for types that are not used.
constexpr std::array<int, 16> kFrameBytes = {12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0};
constexpr qint64 kMaxAmrFileBytes = 32LL * 1024 * 1024;  // over six hours of speech

// The codec library hands out its state as a bare void pointer; these deleters let unique_ptr
// release it on every early return.
struct EncoderDeleter {
    void operator()(void* state) const { Encoder_Interface_exit(state); }
};
struct DecoderDeleter {
    void operator()(void* state) const { Decoder_Interface_exit(state); }
};

// QSaveFile collects the data in a temporary file and replaces the target only on commit. A failed
// write makes commit() fail as well, so checking its result covers both writes.
core::Error writeWhole(const QString& path, const QByteArray& head, const QByteArray& body) {
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::CannotWrite, QStringLiteral("cannot write \"%1\"").arg(path));
    file.write(head);
    file.write(body);
    if (!file.commit())
        return makeError(ErrorCode::CannotWrite, QStringLiteral("cannot write \"%1\"").arg(path));
    return {};
}

}  // namespace

core::Error AudioAmrConverter::wavToAmr(const QString& wavPath, const QString& amrPath) {
    const auto asset = media::Asset::forUrl(wavPath);
    if (!asset->isReadable()) return asset->error();
    const auto tracks = asset->tracksWithMediaType(media::MediaType::Audio);
    if (tracks.isEmpty())
        return makeError(ErrorCode::CannotRead, QStringLiteral("\"%1\" has no audio").arg(wavPath));
    // Asks the decoder for mono 16-bit samples at the codec's rate, so the loop below can pass
    // them straight to the encoder.
    const media::AudioFormat format{kSampleRate, 1, media::AudioFormat::SampleType::Int16};
    auto checkout = media::DecoderPool::shared().checkOutAudio(tracks.first(), format, media::Time::zero());
    if (!checkout.decoder) return checkout.error;

    const media::Time end = tracks.first().timeRange().end();
    // Counted up to the end of the track's time range rather than its duration, so a track that
    // starts late is encoded with its lead-in.
    const qint64 total = qint64(std::llround(end.seconds() * kSampleRate));
    // Lengths that are negative or above 24 hours are refused before the encoder is started. A
    // length of zero passes and produces a file with the magic alone.
    if (total < 0 || total > qint64(24) * 3600 * kSampleRate)
        return makeError(ErrorCode::CannotRead, QStringLiteral("\"%1\" has no usable length").arg(wavPath));

    // The argument 0 turns discontinuous transmission off.
    std::unique_ptr<void, EncoderDeleter> encoder(Encoder_Interface_init(0));
    if (!encoder)
        return makeError(ErrorCode::ProcessingFailed, QStringLiteral("the AMR encoder cannot start"));
    QByteArray body;
    std::array<short, kFrameSamples> speech{};
    std::array<unsigned char, 64> packet{};
    // Steps by whole codec frames, so the count is rounded up: with 160-sample frames, 400 samples
    // are read at 0, 160 and 320, and the last frame holds 80 samples of sound and 80 of padding.
    for (qint64 done = 0; done < total; done += kFrameSamples) {
        // Reads past the end come back as silence, which pads the last frame.
        const core::Error error = checkout.decoder->readFrames(done, kFrameSamples, speech.data());
        if (!error.isNull()) return error;
        // The encoder writes into its input; `speech` is refilled for every frame.
        const int written = Encoder_Interface_Encode(encoder.get(), MR122, speech.data(), packet.data(), 0);
        if (written <= 0 || written > int(packet.size()))
            return makeError(ErrorCode::ProcessingFailed, QStringLiteral("the AMR encoder failed"));
        body.append(reinterpret_cast<const char*>(packet.data()), written);
    }
    return writeWhole(amrPath, QByteArray(kMagic, kMagicSize), body);
}

core::Error AudioAmrConverter::amrToWav(const QString& amrPath, const QString& wavPath) {
    QFile source(amrPath);
    if (amrPath.isEmpty() || !source.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::CannotRead, QStringLiteral("cannot read \"%1\"").arg(amrPath));
    // Tested before readAll(), so an oversized file is never loaded into memory.
    if (source.size() > kMaxAmrFileBytes)
        return makeError(ErrorCode::TooLong, QStringLiteral("\"%1\" is too large").arg(amrPath));
    const QByteArray data = source.readAll();
    // The newline is part of the comparison, so a wideband file, whose magic continues with "-WB",
    // is refused too.
    if (data.size() < kMagicSize || !data.startsWith(QByteArray(kMagic, kMagicSize)))
        return makeError(ErrorCode::NotAmr, QStringLiteral("\"%1\" is not an AMR-NB file").arg(amrPath));

    std::unique_ptr<void, DecoderDeleter> decoder(Decoder_Interface_init());
    if (!decoder)
        return makeError(ErrorCode::ProcessingFailed, QStringLiteral("the AMR decoder cannot start"));
    QByteArray body;
    std::array<short, kFrameSamples> speech{};
    std::array<unsigned char, 32> frame{};
    for (qsizetype at = kMagicSize; at < data.size();) {
        // The frame type sits in bits 3 to 6 of the header byte. For 0x3C this gives 7, so 31
        // bytes follow and the next frame starts 32 bytes further on.
        const int type = (uchar(data.at(at)) >> 3) & 0x0f;
        const int bytes = kFrameBytes[size_t(type)];
        if (bytes < 0)
            return makeError(
                ErrorCode::Damaged,
                QStringLiteral("\"%1\" holds a frame of unknown type %2").arg(amrPath).arg(type));
        // Must precede the copy below, which would otherwise read past the end of the data.
        if (at + 1 + bytes > data.size())
            return makeError(ErrorCode::Damaged, QStringLiteral("\"%1\" is cut short").arg(amrPath));
        // The decoder may read a little past a short frame: give it a zeroed copy of full size.
        frame.fill(0);
        // Header and payload together take at most 1 + 31 bytes, which exactly fills the 32-byte
        // buffer.
        std::memcpy(frame.data(), data.constData() + at, size_t(1 + bytes));
        Decoder_Interface_Decode(decoder.get(), frame.data(), speech.data(), 0);
        // WAV sizes are 32-bit, and the input limit alone does not keep the output within them: a
        // type 15 frame is a single byte but still adds a full frame of samples. Checking before
        // growing the body also keeps the quint32 conversion below from wrapping.
        if (body.size() + 2 * kFrameSamples > qsizetype(UINT32_MAX) - AudioConvert::kWaveHeaderSize)
            return makeError(ErrorCode::TooLong,
                             QStringLiteral("\"%1\" is too long for a WAV file").arg(amrPath));
        const qsizetype from = body.size();
        body.resize(from + kFrameSamples * 2);
        for (int i = 0; i < kFrameSamples; ++i)
            qToLittleEndian<qint16>(speech[size_t(i)], body.data() + from + 2 * i);
        // Moves on by at least the header byte, even for a frame without payload, so the loop
        // ends.
        at += 1 + bytes;
    }
    // The header is made last because it needs the final size of the sample data.
    return writeWhole(wavPath, AudioConvert::createWaveHeader(quint32(body.size()), 1, kSampleRate, 16),
                      body);
}
