// Decoding: the exact frame at any time, colour tags honoured, sample-accurate audio, pooled decoders.
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <vector>

using namespace media;
using testsupport::fixture;

namespace {

VideoDecoderLease videoDecoder(const QString& name) {
    auto asset = Asset::forUrl(fixture(name));
    auto checkout = DecoderPool::shared().checkOutVideo(asset->tracksWithMediaType(MediaType::Video).value(0));
    EXPECT_TRUE(checkout.decoder) << checkout.error.message.toStdString();
    return std::move(checkout.decoder);
}

Time frameTime(int n) { return Time::make(n, 30); }

}  // namespace

TEST(VideoDecoder, SequentialReadGivesEveryFrameInOrder) {
    auto decoder = videoDecoder("clip_noaudio.mp4");
    ASSERT_TRUE(decoder);
    for (int n = 0; n < 60; ++n) {
        auto r = decoder->nextFrame();
        ASSERT_TRUE(r.error.isNull()) << n << " " << r.error.message.toStdString();
        EXPECT_EQ(r.frame.image.size(), QSize(320, 240));
        EXPECT_EQ(r.frame.image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(mediatest::frameNumber(r.frame.image), n);
        EXPECT_EQ(r.frame.time, frameTime(n));
        EXPECT_EQ(r.frame.duration, frameTime(1));
    }
    auto end = decoder->nextFrame();
    EXPECT_EQ(end.error.code, int(AssetError::NoSuchTime));
}

TEST(VideoDecoder, FrameAtIsExactAfterEverySeek) {
    auto decoder = videoDecoder("clip_av.mp4");
    ASSERT_TRUE(decoder);
    struct Case {
        Time time;
        int frame;
    } cases[] = {
        {Time::make(45, 30), 45},           // forward past key frames
        {Time::make(6, 30), 6},             // backward
        {Time::make(6 * 20 + 19, 600), 6},  // just before frame 7
        {Time::make(7, 30), 7},
        {Time::make(59, 30), 59},           // the last frame
        {Time::make(119, 60), 59},          // inside the last frame's duration
        {Time::zero(), 0},
        {Time::make(-1, 30), 0},            // before the start: the first frame
        {Time::makeWithSeconds(1.5), 45},
        {Time::make(16, 30), 16},           // key frame boundary (-g 15)
        {Time::make(14, 30), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString());
        auto r = decoder->frameAt(c.time);
        ASSERT_TRUE(r.error.isNull()) << r.error.message.toStdString();
        EXPECT_EQ(mediatest::frameNumber(r.frame.image), c.frame);
        EXPECT_EQ(r.frame.time, Time::maximum(frameTime(c.frame), Time::zero()));
    }
    EXPECT_EQ(decoder->frameAt(Time::make(3, 1)).error.code, int(AssetError::NoSuchTime));
    EXPECT_EQ(decoder->frameAt(Time::invalid()).error.code, int(AssetError::NoSuchTime));
    // And it recovers after a failed request.
    EXPECT_EQ(mediatest::frameNumber(decoder->frameAt(frameTime(30)).frame.image), 30);
}

TEST(VideoDecoder, VariableFrameRateFramesCoverTheirOwnIntervals) {
    auto decoder = videoDecoder("clip_vfr.mp4");
    ASSERT_TRUE(decoder);
    // Frames 0-29 at 30 fps, then one every 2/30 s.
    struct Case {
        Time time;
        int frame;
    } cases[] = {{Time::make(29, 30), 29}, {Time::make(31, 30), 30}, {Time::make(32, 30), 31},
                 {Time::make(35, 30), 32}, {Time::make(10, 30), 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString());
        auto r = decoder->frameAt(c.time);
        ASSERT_TRUE(r.error.isNull());
        EXPECT_EQ(mediatest::frameNumber(r.frame.image), c.frame);
    }
}

// A seek decodes forward from the key frame without the frames that nothing refers to. Wherever it lands,
// forward or back, it must give the frame that reading every frame in order gives, pixel for pixel: also
// where the frames' intervals on screen differ from their packets' durations, so that a frame passed over
// as ending early is the very one shown at the time asked for.
TEST(VideoDecoder, SeeksPastUnreferencedFramesLandOnTheFramesOfASequentialRead) {
    for (const char* name : {"clip_bframes.mp4", "clip_bframes_vfr.mp4"}) {
        SCOPED_TRACE(name);
        std::vector<VideoFrame> frames;
        {
            auto sequential = videoDecoder(name);
            ASSERT_TRUE(sequential);
            for (auto r = sequential->nextFrame(); r.error.isNull(); r = sequential->nextFrame())
                frames.push_back(r.frame);
        }
        ASSERT_EQ(frames.size(), 72u);
        // Each frame's first instant, a moment inside it and its last instant, visited in a random order.
        std::vector<std::pair<Time, size_t>> visits;
        for (size_t k = 0; k < frames.size(); ++k) {
            const Time start = frames[k].time;
            const Time end = k + 1 < frames.size() ? frames[k + 1].time : start + frames[k].duration;
            EXPECT_EQ(mediatest::frameNumber(frames[k].image), int(k));
            visits.push_back({start, k});
            visits.push_back({start + Time::make(1, 100), k});
            visits.push_back({end - Time::make(1, 1000), k});
        }
        std::shuffle(visits.begin(), visits.end(), std::mt19937(45));

        auto seeking = videoDecoder(name);
        ASSERT_TRUE(seeking);
        for (const auto& [time, k] : visits) {
            SCOPED_TRACE(time.toString());
            const auto r = seeking->frameAt(time);
            ASSERT_TRUE(r.error.isNull()) << r.error.message.toStdString();
            EXPECT_EQ(r.frame.time, frames[k].time);
            EXPECT_TRUE(r.frame.image == frames[k].image) << "frame " << k;
        }
    }
}

TEST(VideoDecoder, OddSizeDecodesAtFullSize) {
    auto decoder = videoDecoder("clip_odd_641x361.mp4");
    ASSERT_TRUE(decoder);
    auto r = decoder->frameAt(frameTime(12));
    ASSERT_TRUE(r.error.isNull());
    const QSize natural = Asset::forUrl(fixture("clip_odd_641x361.mp4"))->tracks().value(0).naturalSize();
    EXPECT_EQ(r.frame.image.size(), natural);
    EXPECT_EQ(mediatest::frameNumber(r.frame.image), 12);
}

// A colour encoded losslessly under each matrix and range comes back as the same RGB only when the decoder
// reads the tags (BT.601 and BT.709 differ by far more than the tolerance for this colour).
TEST(VideoDecoder, ColourFollowsTheStreamTags) {
    QTemporaryDir dir;
    struct Case {
        const char* matrix;  // ffmpeg name
        const char* range;   // tv or pc
    } cases[] = {{"bt709", "tv"}, {"bt709", "pc"}, {"smpte170m", "tv"}, {"smpte170m", "pc"}, {"bt2020nc", "tv"}};
    const QRgb colour = qRgb(0x30, 0xa0, 0x50);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.matrix) + " " + c.range);
        const QString out = dir.filePath(QStringLiteral("%1_%2.mp4").arg(c.matrix, c.range));
        const QString scaleMatrix = QString(c.matrix) == "smpte170m" ? "bt601" : (QString(c.matrix) == "bt2020nc" ? "bt2020" : c.matrix);
        ASSERT_TRUE(mediatest::runFfmpeg(
            {"-f", "lavfi", "-i", "color=c=0x30a050:s=64x64:d=0.2:r=10", "-vf",
             QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=yuv444p").arg(scaleMatrix, c.range), "-c:v",
             "libx264", "-qp", "0", "-colorspace", c.matrix, "-color_range", c.range, out}));
        auto asset = Asset::load(out);
        ASSERT_TRUE(asset->isReadable());
        auto checkout = DecoderPool::shared().checkOutVideo(asset->tracks().value(0));
        ASSERT_TRUE(checkout.decoder);
        auto r = checkout.decoder->frameAt(Time::zero());
        ASSERT_TRUE(r.error.isNull());
        const QRgb p = r.frame.image.pixel(32, 32);
        EXPECT_NEAR(qRed(p), qRed(colour), 3);
        EXPECT_NEAR(qGreen(p), qGreen(colour), 3);
        EXPECT_NEAR(qBlue(p), qBlue(colour), 3);
        EXPECT_EQ(qAlpha(p), 255);
    }
}

namespace {

std::vector<float> readAudio(AudioDecoder& decoder, const Time& start, int frames) {
    std::vector<float> samples(size_t(frames) * decoder.outputFormat().channels);
    EXPECT_TRUE(decoder.read(start, frames, samples.data()).isNull());
    return samples;
}

AudioDecoderLease audioDecoder(const QString& name, AudioFormat format) {
    auto asset = Asset::forUrl(fixture(name));
    auto checkout = DecoderPool::shared().checkOutAudio(asset->tracksWithMediaType(MediaType::Audio).value(0), format);
    EXPECT_TRUE(checkout.decoder) << checkout.error.message.toStdString();
    return std::move(checkout.decoder);
}

}  // namespace

// The fixtures' tone is ffmpeg's sine source: amplitude 1/8, phase 0 at the first sample.
TEST(AudioDecoder, PcmReadsAreSampleAccurateInAnyOrder) {
    auto decoder = audioDecoder("audio.wav", {44100, 2, AudioFormat::SampleType::Float32});
    ASSERT_TRUE(decoder);
    const int starts[] = {0, 1000, 1500, 1990, 30000, 500, 44000};  // forward, overlap, jump, back
    for (int start : starts) {
        SCOPED_TRACE(start);
        const std::vector<float> s = readAudio(*decoder, Time::make(start, 44100), 500);
        for (int i = 0; i < 500; ++i) {
            const double expected = start + i < 44100 ? 0.125 * std::sin(2 * M_PI * 440 * (start + i) / 44100.0) : 0.0;
            ASSERT_NEAR(s[size_t(i) * 2], expected, 2e-4) << i;
            ASSERT_EQ(s[size_t(i) * 2], s[size_t(i) * 2 + 1]);  // mono spread to both channels
        }
    }
    // Before the start and past the end: silence.
    for (float v : readAudio(*decoder, Time::make(-1, 1), 100)) EXPECT_EQ(v, 0.0f);
    for (float v : readAudio(*decoder, Time::make(2, 1), 100)) EXPECT_EQ(v, 0.0f);
}

TEST(AudioDecoder, AacPrimingIsTrimmed) {
    const char* names[] = {"audio.m4a", "clip_av.mp4"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto decoder = audioDecoder(name, {44100, 1, AudioFormat::SampleType::Float32});
        ASSERT_TRUE(decoder);
        const std::vector<float> s = readAudio(*decoder, Time::zero(), 8192);
        // The tone starts at sample 0: no lead-in of priming samples (1024 for this encoder) delays it,
        // and its phase matches (lags within half a period are unambiguous).
        size_t onset = 0;
        while (onset < s.size() && std::abs(s[onset]) < 0.01f) ++onset;
        EXPECT_LE(onset, 16u);
        EXPECT_EQ(mediatest::bestSineLag(s, 1, 440, 44100, 2048, 4096, 45), 0);
        // The same after a seek into the middle.
        const std::vector<float> mid = readAudio(*decoder, Time::make(22050, 44100), 4096);
        std::vector<float> shifted(22050 + 4096, 0.f);
        std::copy(mid.begin(), mid.end(), shifted.begin() + 22050);
        EXPECT_EQ(mediatest::bestSineLag(shifted, 1, 440, 44100, 22050, 4096, 50), 0);
    }
}

TEST(AudioDecoder, ResamplesAndConvertsToInt16) {
    auto decoder = audioDecoder("audio.flac", {48000, 2, AudioFormat::SampleType::Int16});
    ASSERT_TRUE(decoder);
    std::vector<int16_t> s(48000 * 2);
    ASSERT_TRUE(decoder->read(Time::zero(), 48000, s.data()).isNull());
    // A 440 Hz tone of amplitude 1/8: 880 sign changes per second, peak near 4096.
    int crossings = 0, peak = 0;
    for (size_t i = 1; i < 48000; ++i) {
        if ((s[(i - 1) * 2] < 0) != (s[i * 2] < 0)) ++crossings;
        peak = std::max(peak, int(std::abs(s[i * 2])));
    }
    EXPECT_NEAR(crossings, 880, 4);
    EXPECT_NEAR(peak, 4096, 80);
    EXPECT_NEAR(decoder->position().seconds(), 1.0, 1e-9);
}

TEST(DecoderPool, CheckoutsAreExclusiveAndReturnedDecodersAreTakenOver) {
    auto asset = Asset::forUrl(fixture("clip_av.mp4"));
    const AssetTrack track = asset->tracksWithMediaType(MediaType::Video).value(0);
    DecoderPool& pool = DecoderPool::shared();
    pool.clear();

    auto a = pool.checkOutVideo(track);
    auto b = pool.checkOutVideo(track);
    ASSERT_TRUE(a.decoder && b.decoder);
    EXPECT_NE(a.decoder.get(), b.decoder.get());
    ASSERT_TRUE(a.decoder->frameAt(Time::make(40, 30)).error.isNull());
    ASSERT_TRUE(b.decoder->frameAt(Time::make(5, 30)).error.isNull());
    VideoDecoder* atForty = a.decoder.get();
    VideoDecoder* atFive = b.decoder.get();
    a.decoder.reset();
    b.decoder.reset();
    EXPECT_EQ(pool.idleCount(), 2);

    // A reader that goes on at frame 42 gets the decoder that stopped at 40, and it reads on from there.
    auto c = pool.checkOutVideo(track, Time::make(42, 30));
    EXPECT_EQ(c.decoder.get(), atForty);
    EXPECT_EQ(mediatest::frameNumber(c.decoder->frameAt(Time::make(42, 30)).frame.image), 42);
    auto d = pool.checkOutVideo(track, Time::make(6, 30));
    EXPECT_EQ(d.decoder.get(), atFive);
    EXPECT_EQ(pool.idleCount(), 0);
    c.decoder.reset();
    d.decoder.reset();

    pool.setIdleLimit(1);
    EXPECT_EQ(pool.idleCount(), 1);
    pool.setIdleLimit(8);

    // Audio and video decoders of one file never mix.
    EXPECT_FALSE(pool.checkOutAudio(track, AudioFormat{}).decoder);
    auto audio = pool.checkOutAudio(asset->tracksWithMediaType(MediaType::Audio).value(0), AudioFormat{});
    EXPECT_TRUE(audio.decoder);
}
