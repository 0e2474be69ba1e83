// The audio side: choosing a sink, the silent sink's clock, and the feed that mixes ahead of the sink.
#include "PlayerTestSupport.h"

#include "TestSupport.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/CompositionReader.h"
#include "platform/media/PlayerAudioFeed.h"
#include "platform/media/SilentAudioSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace playertest;

namespace {

class CountingSource : public media::AudioOutputSource {
  public:
    int readFrames(float*, int) override { return 0; }
    void skipFrames(int64_t frames) override { skipped += frames; }
    int64_t skipped = 0;
};

double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Reads `frames` frames from the feed as a sink would, waiting for the mixer as needed.
std::vector<float> readFeed(media::PlayerAudioFeed& feed, int frames) {
    std::vector<float> out(size_t(frames) * feed.format().channels);
    int got = 0;
    testsupport::waitUntil(
        [&] {
            got += feed.readFrames(out.data() + size_t(got) * feed.format().channels, frames - got);
            return got == frames;
        },
        20000);
    EXPECT_EQ(got, frames);
    return out;
}

}  // namespace

TEST(AudioOutput, SilentSinkKeepsTimeByItsClockAndPassesOverTheSource) {
    double now = 10.0;
    media::SilentAudioSink sink(media::AudioFormat{48000, 2}, [&] { return now; });
    auto source = std::make_shared<CountingSource>();
    EXPECT_FALSE(sink.isStarted());
    EXPECT_EQ(sink.playedMicroseconds(), 0);

    sink.start(source);
    EXPECT_EQ(sink.playedMicroseconds(), 0);
    now += 0.25;
    EXPECT_EQ(sink.playedMicroseconds(), 250000);
    EXPECT_EQ(source->skipped, 12000);
    now += 0.5;
    EXPECT_EQ(sink.playedMicroseconds(), 750000);
    EXPECT_EQ(source->skipped, 36000);

    sink.stop();
    now += 1.0;
    EXPECT_EQ(sink.playedMicroseconds(), 0);
    EXPECT_EQ(source->skipped, 36000);
    sink.start(source);  // counts from 0 again
    now += 0.1;
    EXPECT_EQ(sink.playedMicroseconds(), 100000);
}

TEST(AudioOutput, ChoosingTheSinkNeverFails) {
    qputenv("VT_AUDIO_SINK", "silent");
    EXPECT_TRUE(media::AudioOutput::silentSinkForced());
    EXPECT_EQ(media::AudioOutput::create()->kindName(), "silent");
    EXPECT_EQ(media::AudioOutput::create(media::AudioOutputKind::Silent)->kindName(), "silent");

    // Asking for the device on a machine that may have none (CI has neither device nor sound server)
    // still gives a working output.
    auto output = media::AudioOutput::create(media::AudioOutputKind::Device);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->format().sampleType, media::AudioFormat::SampleType::Float32);
    output->start(std::make_shared<CountingSource>());
    EXPECT_TRUE(output->isStarted());
    output->stop();
    EXPECT_FALSE(output->isStarted());

    qputenv("VT_AUDIO_SINK", "");
    EXPECT_FALSE(media::AudioOutput::silentSinkForced());
    qputenv("VT_AUDIO_SINK", "silent");
}

TEST(AudioOutput, FeedMixesAheadRestartsAtOnceAndAppliesTheVolume) {
    const media::AudioFormat format{44100, 2};
    media::PlayerAudioFeed feed(format);
    feed.setReader(media::CompositionReader::create(clipComposition("clip_av.mp4")));

    // Nothing before the first restart.
    std::vector<float> none(64);
    EXPECT_EQ(feed.readFrames(none.data(), 32), 0);

    feed.restart(0, true);
    const double full = rms(readFeed(feed, 4410));
    EXPECT_GT(full, 0.03);  // the clip's tone (an eighth of full scale)

    feed.setVolume(0.5f);
    EXPECT_NEAR(rms(readFeed(feed, 4410)), full / 2, full * 0.05);

    // Inaudible (another rate): silence, and the mixed sound before it is dropped at once.
    feed.restart(22050, false);
    EXPECT_EQ(rms(readFeed(feed, 2205)), 0.0);

    // Frames a silent sink passes over are not mixed late: reading goes on past them.
    feed.setVolume(1.0f);
    feed.restart(0, true);
    feed.skipFrames(44100);
    EXPECT_NEAR(rms(readFeed(feed, 4410)), full, full * 0.1);

    // Past the end of the clip: silence.
    feed.restart(44100 * 3, true);
    EXPECT_EQ(rms(readFeed(feed, 2205)), 0.0);

    feed.stop();
    EXPECT_EQ(feed.readFrames(none.data(), 32), 0);
}
