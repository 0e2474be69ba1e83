// Audio files: conversion to 16-bit PCM CAF and joining files into one "m4a".
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/AudioFile.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/ExportSession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace media;
using testsupport::fixture;

namespace {

// Sign changes per second of channel 0 over [from, to) seconds.
double crossingsPerSecond(const std::vector<float>& s, int rate, double from, double to) {
    // A tone crosses zero twice a cycle, so 440 Hz gives 880. Zero counts as positive, so digital
    // silence adds nothing. The samples must reach up to the end of the span; counting starts one
    // sample in, so that the one before it is inside the span too.
    int n = 0;
    for (size_t i = size_t(from * rate) + 1; i < size_t(to * rate); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n / (to - from);
}

}  // namespace

TEST(AudioFile, ConvertsToPcmCaf) {
    QTemporaryDir dir;
    // A rate or channel count of 0 asks for the source's own, as the wav case shows with 44100 Hz
    // and one channel.
    struct Case {
        const char* source;
        double rate;
        int channels;
        int expectedRate, expectedChannels;
    } cases[] = {
        {"clip_av.mov", 0, 1, 48000, 1},  // the source's rate, mono
        {"audio.mp3", 22050, 2, 22050, 2},
        {"audio.wav", 0, 0, 44100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The source's extension stays in the name, so the wav's result is audio.wav.caf, which is
        // read again after the loop.
        const QString out = dir.filePath(QStringLiteral("%1.caf").arg(c.source));
        ASSERT_TRUE(AudioFile::convertToPcmCaf(fixture(c.source), out, c.rate, c.channels).isNull());
        auto asset = Asset::load(out);
        ASSERT_TRUE(asset->isReadable());
        EXPECT_EQ(asset->formatName(), "caf");
        const AssetTrack track = asset->tracks().value(0);
        EXPECT_EQ(track.codecName(), "pcm_s16le");
        EXPECT_EQ(track.sampleRate(), c.expectedRate);
        EXPECT_EQ(track.channelCount(), c.expectedChannels);
        EXPECT_NEAR(asset->duration().seconds(), Asset::forUrl(fixture(c.source))->duration().seconds(), 0.03);
    }
    // The wav's samples come through to the last bit of 16-bit precision.
    auto decoder = DecoderPool::shared().checkOutAudio(Asset::load(dir.filePath("audio.wav.caf"))->tracks().value(0),
                                                       {44100, 1, AudioFormat::SampleType::Float32});
    std::vector<float> s(1000);
    // Reading starts at 0.1 s, which is sample 4410 at 44100 Hz and so the phase offset in the
    // expected sine. The tolerance of 1/16384 is two steps of 16-bit audio.
    ASSERT_TRUE(decoder.decoder->read(Time::make(1, 10), 1000, s.data()).isNull());
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(s[i], 0.125 * std::sin(2 * M_PI * 440 * (4410 + i) / 44100.0), 1.0 / 16384);

    EXPECT_EQ(AudioFile::convertToPcmCaf(fixture("clip_noaudio.mp4"), dir.filePath("x.caf"), 0, 1).code,
              int(AssetError::NoTrack));
    EXPECT_EQ(AudioFile::convertToPcmCaf(fixture("text.mp4"), dir.filePath("y.caf"), 0, 1).code, int(AssetError::NotMedia));
    // A refused conversion must not leave a file at its target.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.caf")));
}

TEST(AudioFile, JoinsFilesOneAfterAnother) {
    QTemporaryDir dir;
    const QString out = dir.filePath("joined.m4a");
    // 0.6 s of a 440 Hz tone, 0.2 s of an unreadable file (silence), then 1 s of a 660 Hz tone.
    ExportSession session(AudioFile::joinedAudioSource({{fixture("audio.wav"), Time::make(3, 5)},
                                                        {fixture("text.mp4"), Time::make(1, 5)},
                                                        {fixture("clip_av.mov"), Time::make(1, 1)}}));
    session.setOutputPath(out);
    bool done = false;
    session.exportAsynchronously([&] { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 30000));
    ASSERT_EQ(session.status(), ExportSession::Status::Completed) << session.error().message.toStdString();
    // The finished export stays in a temporary file until this call, so the target can be loaded
    // only afterwards.
    ASSERT_TRUE(session.moveOutputIntoPlace().isNull());

    auto asset = Asset::load(out);
    ASSERT_TRUE(asset->isReadable());
    EXPECT_TRUE(asset->tracksWithMediaType(MediaType::Video).isEmpty());
    EXPECT_NEAR(asset->duration().seconds(), 1.8, 1.0 / 30);
    auto decoder = DecoderPool::shared().checkOutAudio(asset->tracks().value(0), {44100, 1, AudioFormat::SampleType::Float32});
    // Multiplying first matters in integers: 44100 * 18 / 10 is 79380 samples, the whole 1.8 s.
    std::vector<float> s(44100 * 18 / 10);
    ASSERT_TRUE(decoder.decoder->read(Time::zero(), int(s.size()), s.data()).isNull());
    // The spans measured here and below stay 0.05 s clear of the joins at 0.6 s and 0.8 s, where
    // lossy coding can smear one part into the next.
    EXPECT_NEAR(crossingsPerSecond(s, 44100, 0.05, 0.55), 880, 10);
    // The unreadable file must still take up its 0.2 s; a small peak is allowed because the coded
    // silence need not be exactly zero.
    float quiet = 0;
    for (size_t i = size_t(0.65 * 44100); i < size_t(0.75 * 44100); ++i) quiet = std::max(quiet, std::abs(s[i]));
    EXPECT_LT(quiet, 0.01f);
    // 660 Hz crosses zero 1320 times a second; finding it here shows that the third file starts
    // after the silent gap.
    EXPECT_NEAR(crossingsPerSecond(s, 44100, 0.85, 1.75), 1320, 10);
}
