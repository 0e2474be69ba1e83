/*
 * Checks the sound a CompositionReader gives for edited compositions. Where samples should pass
 * through untouched they are compared one by one with the source's own, read straight from a
 * pooled decoder; where they are scaled or stretched, level and dominant frequency are measured
 * instead. Each test finishes its edits before creating the reader, because a reader works on its
 * own copy of the composition. Buffers are interleaved stereo, so frame i has its left sample at 2
 * * i and its right one at 2 * i + 1.
 */
#include "platform/media/CompositionReader.h"
#include "platform/media/DecoderPool.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

using namespace readertest;
using media::AudioFormat;
using media::Composition;
using media::CompositionReader;
using media::MediaType;
using media::Time;

namespace {

// Both the reader and the bare decoder are asked for this one format, which is what lets their
// samples be compared with ASSERT_EQ rather than within a tolerance.
const AudioFormat kStereo44k{44100, 2, AudioFormat::SampleType::Float32};

std::vector<float> readAll(CompositionReader& reader, int64_t start, int count, int block = 1024) {
    std::vector<float> out(size_t(count) * 2);
    for (int done = 0; done < count; done += block) {
        // The last block is cut to what is left: 66150 frames in blocks of 1024 make 64 full
        // blocks and one of 614.
        const int n = std::min(block, count - done);
        const core::Error error =
            reader.readAudio(start + done, n, kStereo44k, out.data() + size_t(done) * 2);
        EXPECT_TRUE(error.isNull()) << error.toString().toStdString();
    }
    return out;
}

// The source's own samples, straight from a decoder.
std::vector<float> sourceSamples(const media::Asset& asset, int64_t start, int count) {
    const auto track = asset.tracksWithMediaType(MediaType::Audio).value(0);
    auto checkout = media::DecoderPool::shared().checkOutAudio(track, kStereo44k);
    EXPECT_TRUE(checkout.decoder);
    std::vector<float> out(size_t(count) * 2);
    // EXPECT_TRUE only records the failure and goes on, so a null decoder has to be kept from the
    // call here.
    if (checkout.decoder) {
        EXPECT_TRUE(checkout.decoder->readFrames(start, count, out.data()).isNull());
    }
    return out;
}

std::shared_ptr<Composition> audioComposition(const char* fixture,
                                              const std::vector<std::pair<media::TimeRange, Time>>& pieces) {
    auto source = asset(fixture);
    auto composition = Composition::create();
    // The tests reach this track by its ID 2, for edits and for mix parameters, so the two must
    // agree.
    auto track = composition->addMutableTrackWithMediaType(MediaType::Audio, 2);
    for (const auto& [range, at] : pieces)
        EXPECT_FALSE(track->insertTimeRange(range, source, firstTrackID(*source, MediaType::Audio), at));
    return composition;
}

}  // namespace

TEST(CompositionReaderAudio, SamplesLandExactlyWhereTheSegmentsSay) {
    // One second of the wav tone placed at 0.5 s.
    auto reader = CompositionReader::create(audioComposition("audio.wav", {{R(0, 1), S(0.5)}}));
    ASSERT_TRUE(reader->hasAudio());
    const auto mixed = readAll(*reader, 0, 66150);
    const auto source = sourceSamples(*asset("audio.wav"), 0, 44100);
    // Half a second at 44100 Hz is 22050 frames, and the gap before the segment must be exact
    // zeros.
    for (int i = 0; i < 22050; ++i) ASSERT_EQ(mixed[size_t(i) * 2], 0.0f) << i;
    for (int i = 0; i < 44100; ++i) {
        ASSERT_EQ(mixed[size_t(22050 + i) * 2], source[size_t(i) * 2]) << i;
        ASSERT_EQ(mixed[size_t(22050 + i) * 2 + 1], source[size_t(i) * 2 + 1]) << i;
    }
    // Equal samples alone would also pass if both sides were silent.
    EXPECT_GT(rms(mixed, 22050, 44100), 0.05);
}

TEST(CompositionReaderAudio, FileUsedTwiceIsExactOnBothSidesOfTheCut) {
    // [0.25, 0.5) of the tone, then [0, 0.25), read in blocks that straddle the cut.
    auto reader = CompositionReader::create(
        audioComposition("audio.wav", {{R(0.25, 0.25), S(0)}, {R(0, 0.25), S(0.25)}}));
    // With blocks of 1000 the cut at frame 11025 falls inside the block from 11000: 25 frames come
    // from the first piece and 975 from the second.
    const auto mixed = readAll(*reader, 0, 22050, 1000);
    const auto source = sourceSamples(*asset("audio.wav"), 0, 22050);
    for (int i = 0; i < 11025; ++i) {
        ASSERT_EQ(mixed[size_t(i) * 2], source[size_t(11025 + i) * 2]) << i;
        ASSERT_EQ(mixed[size_t(11025 + i) * 2], source[size_t(i) * 2]) << i;
    }
}

TEST(CompositionReaderAudio, VolumeRampMeasuredOnASine) {
    auto composition = audioComposition("clip_av.mp4", {{R(0, 2), S(0)}});
    auto mix = media::AudioMix::create();
    auto input = media::AudioMixInputParameters::create(2);
    input->setVolume(0, S(0));
    // Silent up to 0.5 s, then rising to full volume at 1.5 s, which holds from there on.
    input->setVolumeRampFromStartVolume(0, 1, R(0.5, 1));
    mix->setInputParameters({input});
    auto plain = CompositionReader::create(composition);
    auto ramped = CompositionReader::create(composition, nullptr, mix);

    const auto reference = readAll(*plain, 0, 88200);
    const auto mixed = readAll(*ramped, 0, 88200);
    const int window = 441;  // 10 ms around each point
    for (double t : {0.25, 0.75, 1.0, 1.25, 1.75}) {
        // The clamp covers the times outside the ramp: 0.25 s gives -0.25, so 0; 0.75 s gives
        // 0.25; 1.75 s gives 1.25, so 1.
        const double expected = std::clamp((t - 0.5) / 1.0, 0.0, 1.0);
        const int from = int(t * 44100) - window / 2;
        // Dividing by the unmixed level at the same place leaves only the gain. It changes by just
        // 0.01 across a 10 ms window, inside the tolerance of 0.02.
        const double ratio = rms(mixed, from, window) / rms(reference, from, window);
        EXPECT_NEAR(ratio, expected, 0.02) << "at " << t << " s";
    }
}

TEST(CompositionReaderAudio, DoubleSpeedKeepsThePitch) {
    auto composition = audioComposition("clip_av.mp4", {{R(0, 2), S(0)}});
    ASSERT_FALSE(composition->trackWithTrackID(2)->scaleTimeRange(R(0, 2), S(1)));
    auto reader = CompositionReader::create(composition);
    const auto sped = readAll(*reader, 0, 44100);
    // Skip the stretch's first few milliseconds; measure the middle.
    const std::vector<float> middle(sped.begin() + 2 * 4410, sped.begin() + 2 * 39690);
    // Merely playing the samples twice as fast would put the tone at 880 Hz, which the searched
    // range still includes, so it would be found and fail.
    EXPECT_NEAR(dominantFrequency(middle, 44100, 300, 1000), 440, 440 * 0.02);
    EXPECT_GT(rms(sped, 4410, 35280), 0.05);
    // The sped-up segment lasts one second: after it there is silence.
    const auto after = readAll(*reader, 44100, 4410);
    EXPECT_EQ(rms(after, 0, 4410), 0.0);
}

TEST(CompositionReaderAudio, EmptySegmentsGapsAndOtherFormatsAreHandled) {
    auto composition = audioComposition("audio.wav", {{R(0, 1), S(0)}});
    // The empty range splits the segment and pushes the rest later: the tone stops at 0.25 s
    // (frame 11025) and goes on at 0.75 s (frame 33075).
    ASSERT_FALSE(composition->trackWithTrackID(2)->insertEmptyTimeRange(R(0.25, 0.5)));
    auto reader = CompositionReader::create(composition);
    const auto mixed = readAll(*reader, 0, 44100);
    EXPECT_GT(rms(mixed, 0, 11025), 0.05);
    EXPECT_EQ(rms(mixed, 11025, 22050), 0.0);
    EXPECT_GT(rms(mixed, 33075, 11025), 0.05);

    // Mono at 48 kHz through the FrameSource call: the same tone, resampled.
    const AudioFormat mono48{48000, 1, AudioFormat::SampleType::Float32};
    // One float a frame in mono: 4800 frames at 48 kHz are 0.1 s, read from 0.05 s and so ended
    // before the gap.
    std::vector<float> mono(4800);
    EXPECT_TRUE(reader->audioSamples(S(0.05), 4800, mono48, mono.data()).isNull());
    double sum = 0;
    for (float v : mono) sum += double(v) * v;
    EXPECT_GT(std::sqrt(sum / 4800), 0.05);
    EXPECT_FALSE(reader->audioSamples(Time::invalid(), 10, mono48, mono.data()).isNull());
    EXPECT_FALSE(reader->readAudio(0, 10, AudioFormat{0, 2}, mono.data()).isNull());
}

TEST(CompositionReaderAudio, TheWholeSoundOfAMovieInFragmentsPlaysToItsEnd) {
    // 3 s of a 440 Hz tone after the coder's priming of 1024 samples, in six fragments with a segment index
    // before each (one a track, the pictures' first): the sound track, placed whole, plays its tone from
    // the file to its last sample, 3.023 s in.
    const auto source = asset("clip_sidx.mp4");
    const auto sound = source->tracksWithMediaType(MediaType::Audio);
    ASSERT_EQ(sound.size(), 1);
    auto reader =
        CompositionReader::create(audioComposition("clip_sidx.mp4", {{sound.first().timeRange(), S(0)}}));
    // The end is frame 133324, so 23074 frames are read, up to the very last one.
    const int from = 110250, end = 1024 + 3 * 44100;  // 2.5 s in, and the tone's end
    const auto mixed = readAll(*reader, from, end - from);
    const auto own = sourceSamples(*source, from, end - from);
    // The track is placed whole at zero, so a frame has the same position in the composition as in
    // the file.
    for (int i = 0; i < end - from; ++i) ASSERT_EQ(mixed[size_t(i) * 2], own[size_t(i) * 2]) << from + i;
    EXPECT_NEAR(dominantFrequency(mixed, 44100, 300, 1000), 440, 440 * 0.02);
    // The last 10 ms must still sound, so an end missing from both reads alike does not pass.
    EXPECT_GT(rms(mixed, end - from - 441, 441), 0.05);
}
