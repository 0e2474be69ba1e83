/*
 * Checks the audio conversions end to end: WAV header bytes, tempo and pitch changes, decoding to
 * CAF, and AMR in both directions. Most tests synthesise sine tones with sinePcm, write them to a
 * temporary directory, run a conversion, then read the result back with readWav and measure its
 * tone with frequency. Failures are expected to return an error and leave no output file. Queued
 * operations report through a callback that gets the output path on success, an empty path on
 * failure, and is not called at all after a cancel, so those tests wait for the callbacks before
 * counting them.
 */
#include "TestSupport.h"
#include "Veltrane/Utils/AudioConvert/AudioAmrConverter.h"
#include "Veltrane/Utils/AudioConvert/AudioConvertError.h"
#include "Veltrane/Utils/AudioConvert/AudioDecodeOperation.h"
#include "Veltrane/Utils/AudioConvert/AudioSoundTouchOperation.h"
#include "Veltrane/Utils/AudioConvert/WaveHeader.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/QueueOperation.h"
#include "platform/media/Asset.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Interleaved 16-bit little-endian samples; channel c is a sine of frequencies[c] at half scale.
QByteArray sinePcm(const std::vector<double>& frequencies, double seconds, int rate) {
    // The number of tones sets the number of channels, so {440, 660} gives stereo with a different
    // tone on each side, which shows up swapped or mixed channels.
    const int channels = int(frequencies.size());
    // Rounded to whole frames: 0.7013 s at 8000 Hz is 5610.4, so 5610 frames.
    const int frames = int(std::lround(seconds * rate));
    QByteArray pcm(qsizetype(frames) * channels * 2, '\0');
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double v = 0.5 * std::sin(2 * std::numbers::pi * frequencies[size_t(c)] * i / rate);
            // Frame i starts at sample i * channels, and each sample takes 2 bytes. In stereo,
            // frame 3 of channel 1 is sample 7, at byte 14. Half scale peaks near 16384, which
            // leaves headroom for processing that overshoots.
            qToLittleEndian<qint16>(qint16(std::lround(v * 32767)),
                                    pcm.data() + (qsizetype(i) * channels + c) * 2);
        }
    return pcm;
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // WriteOnly truncates an existing file, so tests can reuse one path in a loop. A short write
    // counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Decoded contents of a WAV file, with the interleaved samples split so that each channel can be
// measured alone.
struct Wav {
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    std::vector<std::vector<double>> samples;  // per channel, -1 ... 1
    qsizetype frames() const { return samples.empty() ? 0 : qsizetype(samples[0].size()); }
};

std::optional<Wav> readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    // Accepts only the plain layout with a 44-byte header directly followed by the samples; a file
    // with extra chunks would be refused by the length check below.
    if (data.size() < 44 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE") return std::nullopt;
    const char* h = data.constData();
    Wav wav;
    wav.channels = qFromLittleEndian<quint16>(h + 22);
    wav.sampleRate = int(qFromLittleEndian<quint32>(h + 24));
    wav.bits = qFromLittleEndian<quint16>(h + 34);
    const quint32 length = qFromLittleEndian<quint32>(h + 40);
    // The data length must match the bytes that really follow the header, so a header left with a
    // placeholder or stale length makes the test fail. Checking for at least one channel also
    // keeps the division below from dividing by zero.
    if (wav.channels < 1 || wav.bits != 16 || length != quint32(data.size() - 44)) return std::nullopt;
    wav.samples.resize(size_t(wav.channels));
    // Two bytes per sample and channel: 176400 bytes of stereo are 44100 frames.
    const qsizetype frames = length / (2 * wav.channels);
    for (qsizetype i = 0; i < frames; ++i)
        for (int c = 0; c < wav.channels; ++c)
            wav.samples[size_t(c)].push_back(qFromLittleEndian<qint16>(h + 44 + (i * wav.channels + c) * 2) /
                                             32768.0);
    return wav;
}

// Frequency of a tone from its rising zero crossings, over the middle of the signal.
double frequency(const std::vector<double>& s, int rate) {
    // The first and last tenth are skipped because processing can distort the edges of a signal.
    const size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    std::optional<size_t> first;
    size_t last = 0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            // The first crossing only marks the start, so crossings counts whole periods between
            // first and last. At 44100 Hz, 351 periods of a 440 Hz tone span about 35180 samples,
            // and 351 * 44100 / 35180 is about 440. With fewer than two crossings, as in silence,
            // the result is 0.
            if (!first)
                first = i;
            else
                ++crossings;
            last = i;
        }
    return first && crossings > 0 ? crossings * double(rate) / double(last - *first) : 0;
}

TEST(WaveHeader, FieldsOfAStereoCdHeader) {
    const QByteArray h = AudioConvert::createWaveHeader(1000, 2, 44100, 16);
    ASSERT_EQ(h.size(), 44);
    EXPECT_EQ(h.left(4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of data + 44 - 8 = 1036. The
    // first argument is therefore a byte count, not a number of frames.
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 4), 1036u);
    EXPECT_EQ(h.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 16), 16u);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 22), 2);
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 24), 44100u);
    // Bytes per second are rate * channels * bytes per sample: 44100 * 2 * 2 = 176400. The block
    // size below is one frame, 2 * 2 = 4.
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 28), 176400u);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 32), 4);
    EXPECT_EQ(qFromLittleEndian<quint16>(h.constData() + 34), 16);
    EXPECT_EQ(h.mid(36, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(h.constData() + 40), 1000u);
}

TEST(AudioSoundTouchOperation, TempoPitchAndRateChangeLengthAndToneAsAsked) {
    QTemporaryDir dir;
    const int rate = 44100;
    // Tempo and rate are changes in percent and pitch is in semitones. Length is divided by 1 +
    // tempo / 100, so -20 gives 1 / 0.8 = 1.25. Twelve semitones double the tone, and a rate
    // change acts on length and tone together.
    const struct {
        std::vector<double> tones;
        int tempo, pitch, rateChange;
        double lengthFactor, toneFactor;
    } cases[] = {
        {{440}, 100, 0, 0, 0.5, 1.0},        // twice as fast, same pitch
        {{440, 660}, -20, 0, 0, 1.25, 1.0},  // stereo, slower: every frame of both channels counted
        {{440}, 0, 12, 0, 1.0, 2.0},         // an octave up, same length
        {{440, 660}, 0, 0, 100, 0.5, 2.0},   // rate: shorter and higher
    };
    for (const auto& c : cases) {
        const QString source = dir.filePath("in.raw"), output = dir.filePath("out.wav");
        ASSERT_TRUE(writeFile(source, sinePcm(c.tones, 1.0, rate)));
        // The raw source has no header, so the sample rate and channel count must be passed in and
        // must match what sinePcm wrote.
        AudioSoundTouchOperation::Settings settings{
            source, output, rate, c.tempo, c.pitch, c.rateChange, int(c.tones.size())};
        ASSERT_TRUE(AudioSoundTouchOperation::process(settings).isNull());
        const auto wav = readWav(output);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->channels, int(c.tones.size()));
        EXPECT_EQ(wav->sampleRate, rate);
        // The processor is flushed, so nothing of the end goes missing.
        EXPECT_NEAR(double(wav->frames()) / rate, c.lengthFactor, 0.003)
            << c.tempo << " " << c.pitch << " " << c.rateChange;
        // Each channel is compared with its own tone, within 2 percent: 440 Hz raised an octave
        // must come out at 880 Hz, give or take 17.6.
        for (size_t ch = 0; ch < c.tones.size(); ++ch)
            EXPECT_NEAR(frequency(wav->samples[ch], rate), c.tones[ch] * c.toneFactor,
                        c.tones[ch] * c.toneFactor * 0.02);
    }
}

TEST(AudioSoundTouchOperation, BadSourcesAndSettingsAreFailuresWithoutAFile) {
    QTemporaryDir dir;
    const QString source = dir.filePath("in.raw"), output = dir.filePath("out.wav");
    ASSERT_TRUE(writeFile(source, sinePcm({440}, 0.1, 8000)));
    using AudioConvert::ErrorCode;
    // The rows cover a missing source, a directory in place of a file, a zero rate, too few and
    // too many channels, and an output folder that does not exist. A tempo or rate change of -100
    // percent would mean speed zero and an endless result, so it counts as invalid settings.
    const struct {
        AudioSoundTouchOperation::Settings settings;
        ErrorCode code;
    } cases[] = {
        {{dir.filePath("missing.raw"), output, 8000, 10, 0, 0, 1}, ErrorCode::CannotRead},
        {{dir.path(), output, 8000, 10, 0, 0, 1}, ErrorCode::CannotRead},
        {{source, output, 0, 10, 0, 0, 1}, ErrorCode::InvalidSettings},
        {{source, output, 8000, 10, 0, 0, 0}, ErrorCode::InvalidSettings},
        {{source, output, 8000, 10, 0, 0, 17}, ErrorCode::InvalidSettings},
        {{source, output, 8000, -100, 0, 0, 1}, ErrorCode::InvalidSettings},
        {{source, output, 8000, 0, 0, -100, 1}, ErrorCode::InvalidSettings},
        {{source, dir.filePath("no/dir/out.wav"), 8000, 10, 0, 0, 1}, ErrorCode::CannotWrite},
    };
    for (const auto& c : cases) {
        const core::Error error = AudioSoundTouchOperation::process(c.settings);
        EXPECT_EQ(error.domain, AudioConvert::kErrorDomain);
        EXPECT_EQ(error.code, int(c.code)) << error.message.toStdString();
        // All rows but the last share this output path, so a file left by one failure would show
        // up here at once.
        EXPECT_FALSE(QFile::exists(output));
    }
    // The predicate is true from the first time it is asked, so the run must end as cancelled and
    // not as a success.
    const core::Error cancelled =
        AudioSoundTouchOperation::process({source, output, 8000, 10, 0, 0, 1}, [] { return true; });
    EXPECT_EQ(cancelled.code, int(ErrorCode::Cancelled));
    EXPECT_FALSE(QFile::exists(output));
}

TEST(AudioSoundTouchOperation, QueuedOperationReportsOnTheMainThread) {
    QTemporaryDir dir;
    const QString source = dir.filePath("in.raw");
    ASSERT_TRUE(writeFile(source, sinePcm({440}, 0.2, 8000)));
    // The results are checked by position below, so the operations have to run one after another
    // in the order they were added.
    core::OperationQueue queue(1);
    std::vector<QString> results;
    // The vector has no lock, which works only if the callback runs on the same thread that waits
    // and reads it.
    const auto record = [&results](const QString& path) { results.push_back(path); };
    queue.addOperation(
        AudioSoundTouchOperation::create(record, source, dir.filePath("a.wav"), 8000, 50, 0, 0, 1));
    queue.addOperation(AudioSoundTouchOperation::create(record, dir.filePath("gone.raw"),
                                                        dir.filePath("b.wav"), 8000, 50, 0, 0, 1));
    auto cancelled =
        AudioSoundTouchOperation::create(record, source, dir.filePath("c.wav"), 8000, 50, 0, 0, 1);
    // Cancelled before it is queued: the operation still goes through the queue but must neither
    // write nor report.
    cancelled->cancel();
    queue.addOperation(cancelled);
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() >= 2; }));
    // Two results are in at this point; letting the queue finish and then waiting a little longer
    // gives a wrong third callback time to appear before the count is checked.
    queue.waitUntilAllOperationsAreFinished();
    testsupport::waitUntil([] { return false; }, 100);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], dir.filePath("a.wav"));
    // A failed operation still reports, with an empty path, so a caller can tell it from one that
    // is still running.
    EXPECT_TRUE(results[1].isEmpty());
    EXPECT_TRUE(readWav(dir.filePath("a.wav")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.wav")));
    EXPECT_FALSE(QFile::exists(dir.filePath("c.wav")));
}

TEST(AudioDecodeOperation, StereoSourceBecomesMonoPcmCafAtItsOwnRate) {
    QTemporaryDir dir;
    const QString source = dir.filePath("stereo48k.wav"), output = dir.filePath("out.caf");
    const QByteArray pcm = sinePcm({440, 660}, 1.0, 48000);
    ASSERT_TRUE(writeFile(source, AudioConvert::createWaveHeader(quint32(pcm.size()), 2, 48000, 16) + pcm));
    // An existing output must be replaced, not appended to and not treated as an error.
    ASSERT_TRUE(writeFile(output, "old contents"));
    // A marker that is neither a path nor empty, so a callback that never came can be told from
    // one reporting failure.
    QString reported = "none yet";
    // A rate of 0 keeps the source's own rate, here 48000, while the channel count of 1 mixes the
    // stereo source down.
    const core::Error error =
        AudioDecodeOperation::doConvert(source, output, 0, 1, [&](const QString& p) { reported = p; });
    ASSERT_TRUE(error.isNull()) << error.message.toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported != "none yet"; }));
    EXPECT_EQ(reported, output);

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), "caff");
    const auto asset = media::Asset::load(output);
    const auto tracks = asset->tracksWithMediaType(media::MediaType::Audio);
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].sampleRate(), 48000);
    EXPECT_EQ(tracks[0].channelCount(), 1);
    EXPECT_EQ(tracks[0].codecName(), "pcm_s16le");
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.01);
}

TEST(AudioDecodeOperation, UnreadableSourcesReportNothingWritten) {
    QTemporaryDir dir;
    // A missing file, a text file, an empty file and a video without sound: each must give both an
    // error as the return value and a callback with an empty path.
    for (const QString& source :
         {dir.filePath("missing.mp3"), testsupport::fixture("text.mp4"), testsupport::fixture("empty.mp4"),
          testsupport::fixture("clip_noaudio.mp4")}) {
        const QString output = dir.filePath("out.caf");
        QString reported = "none yet";
        const core::Error error =
            AudioDecodeOperation::doConvert(source, output, 0, 1, [&](const QString& p) { reported = p; });
        EXPECT_FALSE(error.isNull()) << source.toStdString();
        // The callback holds a reference to reported, which lives for one round of the loop only,
        // so it has to arrive before the round ends.
        ASSERT_TRUE(testsupport::waitUntil([&] { return reported != "none yet"; }));
        EXPECT_TRUE(reported.isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST(AudioDecodeOperation, QueuedConversionCallsBackUnlessCancelled) {
    QTemporaryDir dir;
    core::OperationQueue queue(1);
    std::vector<QString> results;
    const auto record = [&results](const QString& path) { results.push_back(path); };
    // Here rate and channel count are given explicitly, and the checks at the end confirm that
    // both are applied to the MP3 source.
    queue.addOperation(AudioDecodeOperation::create(testsupport::fixture("audio.mp3"), dir.filePath("a.caf"),
                                                    22050, 2, record));
    auto cancelled =
        AudioDecodeOperation::create(testsupport::fixture("audio.mp3"), dir.filePath("b.caf"), 0, 1, record);
    cancelled->cancel();
    queue.addOperation(cancelled);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !results.empty(); }));
    queue.waitUntilAllOperationsAreFinished();
    // Extra time for a callback from the cancelled operation, which would raise the count above 1.
    testsupport::waitUntil([] { return false; }, 100);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], dir.filePath("a.caf"));
    const auto tracks =
        media::Asset::load(dir.filePath("a.caf"))->tracksWithMediaType(media::MediaType::Audio);
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(tracks[0].sampleRate(), 22050);
    EXPECT_EQ(tracks[0].channelCount(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("b.caf")));
}

TEST(AudioAmrConverter, RoundTripKeepsLengthWithinOneFrameAndTheTone) {
    QTemporaryDir dir;
    const QString amr = dir.filePath("tone.amr"), wav = dir.filePath("back.wav");
    // A 1 s 44.1 kHz tone, and an 8 kHz one whose length is no whole number of frames.
    const QString odd = dir.filePath("odd.wav");
    const QByteArray pcm = sinePcm({440}, 0.7013, 8000);
    ASSERT_TRUE(writeFile(odd, AudioConvert::createWaveHeader(quint32(pcm.size()), 1, 8000, 16) + pcm));
    // The first source must also be resampled from 44.1 kHz to 8 kHz; the second has the right
    // rate already and tests the padding of the last frame.
    const struct {
        QString source;
        double seconds;
    } cases[] = {{testsupport::fixture("audio.wav"), 1.0}, {odd, 0.7013}};
    for (const auto& c : cases) {
        ASSERT_TRUE(AudioAmrConverter::wavToAmr(c.source, amr).isNull());
        QFile file(amr);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(6), "#!AMR\n");
        // 12.2 kbit/s: 32 bytes per 20 ms frame.
        EXPECT_EQ((file.size() - 6) % 32, 0);

        ASSERT_TRUE(AudioAmrConverter::amrToWav(amr, wav).isNull());
        const auto back = readWav(wav);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->channels, 1);
        EXPECT_EQ(back->sampleRate, 8000);
        const double expected = c.seconds * 8000;
        // Nothing may be cut off, and at most the padding of one frame may be added. The odd file
        // has 5610 samples, which is 35 frames of 160 plus 10 samples, so up to 36 * 160 = 5760
        // may come back, below the limit of 5770.4. The 0.5 allows for 5610.4 having been rounded
        // down.
        EXPECT_GE(double(back->frames()), expected - 0.5);
        EXPECT_LT(double(back->frames()), expected + AudioAmrConverter::kFrameSamples);
        // Speech coding changes the waveform, so only the pitch is compared, and more loosely than
        // for the tempo changes.
        EXPECT_NEAR(frequency(back->samples[0], 8000), 440, 440 * 0.03);
    }
}

TEST(AudioAmrConverter, ForeignAndDamagedFilesAreRefused) {
    QTemporaryDir dir;
    const QString amr = dir.filePath("tone.amr"), wav = dir.filePath("out.wav");
    ASSERT_TRUE(AudioAmrConverter::wavToAmr(testsupport::fixture("audio.wav"), amr).isNull());
    QFile file(amr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();

    using AudioConvert::ErrorCode;
    QByteArray badType = whole;
    // Skips the 6-byte file header and one whole frame, so the header byte of the second frame is
    // changed after a good first one. The type sits in bits 3 to 6: 0x4c >> 3 = 9.
    badType[6 + 32] = char(0x4c);  // frame type 9 is not used by AMR-NB
    // Without the AMR header, which includes an empty file, the input is refused as foreign. With
    // the header present, a last frame cut to 27 of its 32 bytes or an unknown frame type counts
    // as damage.
    const struct {
        QByteArray data;
        ErrorCode code;
    } cases[] = {
        {"This is a text file.", ErrorCode::NotAmr},
        {QByteArray(), ErrorCode::NotAmr},
        {whole.left(whole.size() - 5), ErrorCode::Damaged},
        {badType, ErrorCode::Damaged},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("bad.amr");
        ASSERT_TRUE(writeFile(path, c.data));
        const core::Error error = AudioAmrConverter::amrToWav(path, wav);
        EXPECT_EQ(error.code, int(c.code)) << error.message.toStdString();
        // The damage lies after readable frames, so this also requires that no partly decoded WAV
        // stays behind.
        EXPECT_FALSE(QFile::exists(wav));
    }
    EXPECT_FALSE(AudioAmrConverter::amrToWav(dir.filePath("missing.amr"), wav).isNull());
    EXPECT_FALSE(
        AudioAmrConverter::wavToAmr(testsupport::fixture("text.mp4"), dir.filePath("x.amr")).isNull());
    EXPECT_FALSE(AudioAmrConverter::wavToAmr(testsupport::fixture("clip_noaudio.mp4"), dir.filePath("x.amr"))
                     .isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.amr")));
    EXPECT_FALSE(QFile::exists(wav));
}

}  // namespace
