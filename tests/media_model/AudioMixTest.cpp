/*
 * Checks how the volume settings of one audio track combine into a volume over time, and how a mix
 * stores and copies such settings per track. Settings go in one call at a time, and where two
 * overlap the outcome depends on which call came later, so call order is part of what is tested.
 * Expected volumes go through expectVolumes, which reads them back both from the parameters object
 * and from the curve it produces, so the two paths have to agree. The mix test edits its inputs
 * after copying the mix and looks for the old values in the copy.
 */
#include "ModelTestSupport.h"
#include "platform/media/AudioMix.h"

#include <gtest/gtest.h>

#include <cmath>

using media::AudioMix;
using media::AudioMixInputParameters;
using media::Time;
using media::TimeRange;

namespace {

using modeltest::S;
using modeltest::R;

struct Sample {
    double seconds;
    float volume;
};

// Looks up each sample twice, once by asking the input and once in a curve fetched before the
// loop; the curve lookup takes plain seconds, the input a Time. The 1e-5 tolerance absorbs float
// rounding.
void expectVolumes(const AudioMixInputParameters& input, const std::vector<Sample>& samples) {
    const auto curve = input.volumeCurve();
    for (const Sample& s : samples) {
        EXPECT_NEAR(input.volumeAtTime(S(s.seconds)), s.volume, 1e-5) << "at " << s.seconds << " s";
        EXPECT_NEAR(AudioMixInputParameters::volumeOfCurveAt(curve, s.seconds), s.volume, 1e-5)
            << "curve at " << s.seconds << " s";
    }
}

}  // namespace

TEST(AudioMixInputParameters, FullVolumeBeforeAnySetting) {
    auto input = AudioMixInputParameters::create(2);
    EXPECT_EQ(input->trackID(), 2);
    expectVolumes(*input, {{0, 1.0f}, {100, 1.0f}});
    EXPECT_FALSE(input->volumeRampForTime(S(1)));
    EXPECT_EQ(input->audioTimePitchAlgorithm(), media::AudioTimePitchAlgorithm::Spectral);
}

// An audio clip at 10 s lasting 8 s, volume 0.5, fade-in 2 s, fade-out 3 s: its volume at its start, the
// 0.5 s end ramp, the fade-in, then the fade-out over the end ramp. The later fade-out wins over its range,
// so the clip fades smoothly from 15 s to 18 s.
TEST(AudioMixInputParameters, FadeOutSetLaterWinsOverTheShortEndRamp) {
    // The order of these calls matters: with the end ramp set last, it would win from 17.5 s and
    // the volume would jump back up to 0.5 there.
    auto input = AudioMixInputParameters::create(11);
    input->setVolume(0.5f, S(10));
    input->setVolumeRampFromStartVolume(0.5f, 0.0f, R(17.5, 0.5));
    input->setVolumeRampFromStartVolume(0.0f, 0.5f, R(10, 2));
    input->setVolumeRampFromStartVolume(0.5f, 0.0f, R(15, 3));

    // At 17.5 s the fade-out has 0.5 s of its 3 s left, so the volume is 0.5 * 0.5 / 3 = 0.5 / 6.
    // The ramp's end volume then holds, hence 0 at 30 s.
    expectVolumes(*input, {{9.9, 1.0f},
                           {10, 0.0f},
                           {11, 0.25f},
                           {12, 0.5f},
                           {14, 0.5f},
                           {15, 0.5f},
                           {16.5, 0.25f},
                           {17.5, 0.5f / 6},
                           {17.75, 0.5f / 12},
                           {18, 0.0f},
                           {30, 0.0f}});
    // No jump anywhere in the fade: neighbouring samples 10 ms apart differ by one step of the ramp.
    float previous = input->volumeAtTime(S(15));
    // The 3 s fade takes 300 steps of 10 ms, about 0.0017 each. The 1e-4 tolerance is far below
    // that, so a flat spot or a double step fails.
    for (int ms = 15010; ms <= 18000; ms += 10) {
        const float v = input->volumeAtTime(Time::make(ms, 1000));
        EXPECT_LE(v, previous + 1e-6f) << ms;
        EXPECT_NEAR(previous - v, 0.5f / 300, 1e-4) << ms;
        previous = v;
    }
    // Inside the overlap the reported ramp is the whole fade-out with its original end points, not
    // the end ramp. At 13 s the volume is merely held between two ramps, which counts as no ramp.
    const auto ramp = input->volumeRampForTime(S(17.6));
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->timeRange, R(15, 3));
    EXPECT_FLOAT_EQ(ramp->startVolume, 0.5f);
    EXPECT_FLOAT_EQ(ramp->endVolume, 0.0f);
    EXPECT_FALSE(input->volumeRampForTime(S(13)));
}

TEST(AudioMixInputParameters, OverlapRulesTable) {
    // Settings are applied in list order; `to` and `duration` go unread when `ramp` is false.
    struct Setting {
        bool ramp;
        float from, to;
        double start, duration;  // a plain volume uses `from` at `start`
    };
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        std::vector<Sample> samples;
    };
    // A partly hidden ramp keeps its original slope: in the second case the ramp from 12 to 16 s
    // is covered until 14 s, then resumes at (14 - 12) / 4 = 0.5. A plain volume instead ends the
    // ramp it falls in, so in the fifth case 0.2 still holds at 9 s.
    const Case cases[] = {
        {"a later ramp over the tail of an earlier one cuts it",
         {{true, 0, 1, 10, 4}, {true, 1, 0, 12, 4}},
         {{11, 0.25f}, {11.9, 0.475f}, {12, 1.0f}, {13, 0.75f}, {16, 0.0f}}},
        {"a later ramp over the head of an earlier one lets the rest resume",
         {{true, 0, 1, 12, 4}, {true, 1, 1, 10, 4}},
         {{11, 1.0f}, {13.9, 1.0f}, {14, 0.5f}, {15, 0.75f}, {16, 1.0f}}},
        {"a later ramp inside an earlier one",
         {{true, 0, 1, 0, 10}, {true, 1, 1, 4, 2}},
         {{3, 0.3f}, {5, 1.0f}, {6, 0.6f}, {8, 0.8f}, {11, 1.0f}}},
        {"an earlier ramp inside a later one disappears",
         {{true, 1, 1, 4, 2}, {true, 0, 1, 0, 10}},
         {{3, 0.3f}, {5, 0.5f}, {6, 0.6f}}},
        {"a volume inside a ramp ends the ramp there",
         {{true, 0, 1, 0, 10}, {false, 0.2f, 0, 5, 0}},
         {{4, 0.4f}, {5, 0.2f}, {9, 0.2f}, {20, 0.2f}}},
        {"a volume at the same time replaces the earlier one",
         {{false, 0.5f, 0, 10, 0}, {false, 0.8f, 0, 10, 0}},
         {{9, 1.0f}, {10, 0.8f}, {50, 0.8f}}},
        {"a ramp's end volume holds until the next setting",
         {{true, 1, 0.2f, 0, 1}, {false, 0.7f, 0, 5, 0}},
         {{0.5, 0.6f}, {1, 0.2f}, {4.99, 0.2f}, {5, 0.7f}}},
        {"settings made out of time order",
         {{false, 0.9f, 0, 20, 0}, {false, 0.3f, 0, 10, 0}},
         {{15, 0.3f}, {20, 0.9f}}},
        {"a volume after an earlier ramp keeps the ramp",
         {{true, 0, 1, 0, 10}, {false, 0.5f, 0, 12, 0}},
         {{5, 0.5f}, {11, 1.0f}, {12, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = AudioMixInputParameters::create(1);
        for (const Setting& s : c.settings) {
            if (s.ramp)
                input->setVolumeRampFromStartVolume(s.from, s.to, R(s.start, s.duration));
            else
                input->setVolume(s.from, S(s.start));
        }
        expectVolumes(*input, c.samples);
        // The curve never overlaps itself.
        const auto curve = input->volumeCurve();
        // Starts must strictly increase, so no two entries share a time, but a ramp may end
        // exactly where the next entry begins.
        for (size_t i = 1; i < curve.size(); ++i) {
            EXPECT_LT(curve[i - 1].start, curve[i].start);
            EXPECT_LE(curve[i - 1].rampEnd, curve[i].start);
        }
    }
}

TEST(AudioMixInputParameters, MeaninglessSettingsAreIgnored) {
    auto input = AudioMixInputParameters::create(1);
    input->setVolume(0.5f, S(1));
    input->setVolume(NAN, S(2));
    input->setVolume(0.1f, Time::invalid());
    input->setVolume(0.1f, Time::positiveInfinity());
    input->setVolumeRampFromStartVolume(0, 1, TimeRange::invalid());
    input->setVolumeRampFromStartVolume(0, 1, R(3, 0));
    input->setVolumeRampFromStartVolume(0, INFINITY, R(3, 1));
    input->setVolumeRampFromStartVolume(0, 1, TimeRange::make(S(3), Time::positiveInfinity()));
    // Just the first of the eight calls may leave an entry. The size is checked as well because a
    // stray entry need not show in the sampled volumes.
    EXPECT_EQ(input->volumeCurve().size(), 1u);
    expectVolumes(*input, {{0, 1.0f}, {1, 0.5f}, {3.5, 0.5f}});
}

TEST(AudioMix, InputsAreFoundByTrackAndCopiedDeeply) {
    auto mix = AudioMix::create();
    auto main = AudioMixInputParameters::create(2);
    auto music = AudioMixInputParameters::create(11);
    main->setVolume(0.5f, S(0));
    // The null entry is dropped, so three inputs go in and two are stored.
    mix->setInputParameters({main, nullptr, music});
    EXPECT_EQ(mix->inputParameters().size(), 2);
    EXPECT_EQ(mix->inputParametersForTrackID(11), music);
    EXPECT_EQ(mix->inputParametersForTrackID(3), nullptr);

    // The copy has to be taken before the edits below, which then must not reach it.
    auto copy = mix->copy();
    main->setVolume(0.1f, S(0));
    music->setAudioTimePitchAlgorithm(media::AudioTimePitchAlgorithm::TimeDomain);
    EXPECT_FLOAT_EQ(copy->inputParametersForTrackID(2)->volumeAtTime(S(1)), 0.5f);
    EXPECT_EQ(copy->inputParametersForTrackID(11)->audioTimePitchAlgorithm(),
              media::AudioTimePitchAlgorithm::Spectral);
    EXPECT_NE(copy->inputParametersForTrackID(2), main);
}
