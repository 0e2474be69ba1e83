// A file's time begins where its earliest track does, as players take it: an MP3 plays from its first
// sound (FFmpeg trims its coder's delay and starts the stream that late) and lasts as long as its sound; a
// transport stream starts at its first time stamp; the offsets between a file's tracks stay. The decoders
// count their times from the same zero, and so does a file's waveform.
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/WaveformReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace media;
using testsupport::fixture;

namespace {

constexpr int kRate = 44100;

// Where the fixtures' beep (a 1 kHz sine of amplitude 0.8) first rises above 0.3 in the track's sound
// read from `from` for `seconds`, in seconds of the track's time; -1 when it does not.
double beepOnset(const AssetTrack& track, double from, double seconds) {
    AudioFormat format;
    format.sampleRate = kRate;
    format.channels = 1;
    auto checkout = DecoderPool::shared().checkOutAudio(track, format, Time::zero());
    if (!checkout.decoder) return -1;
    std::vector<float> samples(size_t(seconds * kRate));
    if (!checkout.decoder->read(Time::makeWithSeconds(from, kRate), int(samples.size()), samples.data()).isNull())
        return -1;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > 0.3f) return from + double(i) / kRate;
    return -1;
}

}  // namespace

TEST(FileTime, EverySoundFilePlaysItsBeepWhereThePlayersDoAndLastsAsLongAsItsSound) {
    // The beep starts at 1.000 s in every file (0.06 ms later it rises above 0.3).
    const struct {
        const char* file;
        double onset;    // where players sound it
        double seconds;  // how long its sound lasts
        double lengthTolerance;
    } cases[] = {
        {"audio_beep.mp3", 1.0, 5.068, 0.004},  // 22.05 kHz: FFmpeg starts the stream at 0.050 s
        {"audio_beep44.mp3", 1.0, 2.0, 0.004},  // 44.1 kHz: at 0.025 s
        {"audio_beep.wav", 1.0, 2.0, 1e-4},
        {"audio_beep.flac", 1.0, 2.0, 1e-4},
        {"audio_beep.m4a", 1.0, 2.0, 0.024},     // its edit list trims the coder's priming
        // AAC without a container keeps its coder's priming (1024 samples): every player sounds it first.
        {"audio_beep.aac", 1.0 + 1024.0 / kRate, 2.0 + 1024.0 / kRate, 0.024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto asset = Asset::load(fixture(c.file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const AssetTrack track = asset->tracksWithMediaType(MediaType::Audio).value(0);
        EXPECT_EQ(track.timeRange().start, Time::zero());
        EXPECT_NEAR(asset->duration().seconds(), c.seconds, c.lengthTolerance);
        EXPECT_NEAR(beepOnset(track, 0, 1.5), c.onset + 0.0001, 0.001);
        // Read from further on, after a seek, the beep is as early.
        EXPECT_NEAR(beepOnset(track, 0.9, 0.3), c.onset + 0.0001, 0.001);
    }
}

TEST(FileTime, AMovieKeepsTheOffsetsBetweenItsTracks) {
    {
        // The edit list starts the sound 1 s after the picture (0.977 s with the coder's priming, which
        // it keeps); its beep sounds 1.5 s into the movie.
        const auto asset = Asset::load(fixture("clip_latesound.mp4"));
        ASSERT_TRUE(asset->isReadable());
        const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
        const AssetTrack audio = asset->tracksWithMediaType(MediaType::Audio).value(0);
        EXPECT_EQ(video.timeRange().start, Time::zero());
        EXPECT_NEAR(audio.timeRange().start.seconds(), 1.0 - 1024.0 / kRate, 0.001);
        EXPECT_NEAR(beepOnset(audio, 0, 2), 1.5, 0.002);
    }
    {
        // A transport stream starts its sound at 1.400 s and its picture 0.023 s later: it begins at the
        // sound, and its pictures come 0.023 s into it, frame after frame.
        const auto asset = Asset::load(fixture("clip_av.ts"));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
        const AssetTrack audio = asset->tracksWithMediaType(MediaType::Audio).value(0);
        EXPECT_EQ(audio.timeRange().start, Time::zero());
        EXPECT_NEAR(video.timeRange().start.seconds(), 0.0232, 0.001);
        EXPECT_NEAR(video.timeRange().duration.seconds(), 2.0, 0.001);
        EXPECT_NEAR(asset->duration().seconds(), video.timeRange().end().seconds(), 1e-6);
        auto checkout = DecoderPool::shared().checkOutVideo(video, Time::zero());
        ASSERT_TRUE(checkout.decoder);
        for (int frame : {0, 12, 30, 59, 45, 15}) {
            SCOPED_TRACE(frame);
            const Time at = video.timeRange().start + Time::make(frame, 30);
            const VideoDecoder::Result got = checkout.decoder->frameAt(at);
            ASSERT_TRUE(got.error.isNull()) << got.error.toString().toStdString();
            EXPECT_EQ(mediatest::frameNumber(got.frame.image), frame);
            EXPECT_NEAR(got.frame.time.seconds(), at.seconds(), 1e-4);
        }
    }
}

TEST(FileTime, AWaveformStartsWhereItsFileDoes) {
    // The beep file again, its sound starting 0.5 s into the container's time: its waveform is the one of
    // the file that starts at 0 (the beep over points 100 to 110 of 200), not one moved by half a second.
    QTemporaryDir dir;
    const QString late = dir.filePath("late.mka");
    ASSERT_TRUE(mediatest::runFfmpeg(
        {"-i", fixture("audio_beep.wav"), "-c:a", "flac", "-output_ts_offset", "0.5", late}));
    constexpr int kPoints = 200;
    const Waveform reference = WaveformReader::decode(fixture("audio_beep.wav"), kPoints);
    const Waveform moved = WaveformReader::decode(late, kPoints);
    ASSERT_EQ(reference.pointCount, kPoints);
    ASSERT_EQ(moved.pointCount, kPoints);
    ASSERT_EQ(moved.channels.size(), 1);
    const auto loudPoints = [](const Waveform& waveform) {
        QList<int> loud;
        for (int i = 0; i < waveform.pointCount; ++i)
            if (waveform.channels[0][i] > 0.3f) loud.append(i);
        return loud;
    };
    ASSERT_FALSE(loudPoints(reference).isEmpty());
    EXPECT_EQ(loudPoints(reference).first(), 100);
    EXPECT_EQ(loudPoints(moved), loudPoints(reference));
}
