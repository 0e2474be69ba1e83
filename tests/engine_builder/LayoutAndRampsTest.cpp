// The composition's tracks and extent, and the volume curves the builder writes for items.
#include "BuilderTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVAudioMixInputParametersProperty.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "platform/media/VideoComposition.h"

using namespace buildertest;
using Property = ZQAVAudioMixInputParametersProperty;

// Track 1 is there from the start, while track 2 and its input come with the first audioTrack()
// call. The second call must hand back the same track, and the list still holding one input shows
// that none was added for it. With no sound set up, that input plays at full volume.
TEST_F(BuilderTest, FreshBuilderHasTrackOneAndMakesTrackTwoWithItsInputOnce) {
    ASSERT_EQ(composition().tracks().size(), 1);
    EXPECT_EQ(composition().tracks().first()->trackID(), 1);
    EXPECT_TRUE(builder->audioInputParameters().isEmpty());
    EXPECT_TRUE(builder->lastExportDuration() == media::Time::zero());

    const auto two = builder->audioTrack();
    EXPECT_EQ(two->trackID(), 2);
    EXPECT_EQ(builder->audioTrack(), two);
    ASSERT_EQ(builder->audioInputParameters().size(), 1);
    EXPECT_EQ(builder->audioInputParameters().first()->trackID(), 2);
    EXPECT_FLOAT_EQ(builder->audioInputParameters().first()->volumeAtTime(sec(3)), 1.0f);

    // A refused call has to leave the composition alone too, hence the lookup of ID 5 beside the
    // null check. An ID without inputs gives an empty list.
    EXPECT_EQ(builder->addTrackWithType(2, 5), nullptr);
    EXPECT_EQ(composition().trackWithTrackID(5), nullptr);
    EXPECT_TRUE(builder->audioInputWithTrackId(99).isEmpty());
}

// The sound starts where the picture ends and lasts 4 s, so video tracks alone reach 10 s and all
// tracks together 10 + 4 = 14 s.
TEST_F(BuilderTest, ExtentsMeasureVideoTracksAndAllTracks) {
    builder->addAsset(video(0, 0, 10));
    builder->addAsset(audio(10, 0, 4));
    EXPECT_NEAR(builder->maxVideoTimeRangeInComposition().duration.seconds(), 10, 1e-3);
    EXPECT_NEAR(builder->maxTimeRangeInComposition().duration.seconds(), 14, 1e-3);
    EXPECT_TRUE(builder->maxTimeRangeInComposition().start == media::Time::zero());
}

// Inputs are compared by identity: a rebuilt input is a new object, so a changed pointer is the
// proof of the rebuild.
TEST_F(BuilderTest, UpdateAudioTrackWithItemRebuildsOnlyTheInputOfTheItemsSound) {
    auto clip = video(0, 0, 2);
    auto sound = audio(0, 0, 1);
    auto window = pip(0, 0, 1);
    builder->addAsset(clip);
    builder->addAsset(sound);
    builder->addAsset(window);
    ASSERT_EQ(sound->trackID(), 11);
    ASSERT_EQ(window->trackID(), 7);
    struct Case {
        std::shared_ptr<ZQAVBaseItem> item;
        int input;
    };
    // The main clip sounds through track 2, the added sound through its own track 11, and the
    // window through 8, one above its picture track 7. The input to watch is therefore not simply
    // the one under the item's trackID().
    for (const Case& c : {Case{clip, 2}, Case{sound, 11}, Case{window, 8}}) {
        const auto before = input(c.input);
        builder->updateAudioTrackWithItem(c.item);
        EXPECT_NE(input(c.input), before) << c.input;
    }
    // Items without sound settings off the main track: nothing changes.
    const auto inputs = builder->audioInputParameters();
    builder->updateAudioTrackWithItem(ZQAVTextLayerItem::create(QStringLiteral("t"), 20, sec(0)));
    builder->updateAudioTrackWithItem(ZQAVFilterItem::create(QStringLiteral("f"), 1, sec(0)));
    EXPECT_EQ(builder->audioInputParameters(), inputs);
}

// Removing the sound empties track 11 but leaves it in the composition; the ASSERT makes sure of
// that, or its absence after updateAudioTracks() would prove nothing. The same call notes the
// length, here 3 s.
TEST_F(BuilderTest, ExportHooksKeepTheFirstLengthUntilClearAndDropEmptyAudioTracks) {
    builder->addAsset(video(0, 0, 3));
    auto sound = audio(0, 0, 1);
    builder->addAsset(sound);
    builder->removeAsset(sound);
    ASSERT_NE(composition().trackWithTrackID(11), nullptr);
    builder->updateAudioTracks();
    EXPECT_NEAR(builder->lastExportDuration().seconds(), 3, 1e-3);
    EXPECT_EQ(composition().trackWithTrackID(11), nullptr);
    EXPECT_NE(composition().trackWithTrackID(2), nullptr);

    // The composition now reaches 3 + 2 = 5 s, yet the second call keeps the 3 s noted first,
    // until clear() sets it back to zero.
    builder->addAsset(video(3, 0, 2));
    builder->updateAudioTracks();
    EXPECT_NEAR(builder->lastExportDuration().seconds(), 3, 1e-3);
    builder->clear();
    EXPECT_TRUE(builder->lastExportDuration() == media::Time::zero());
}

TEST_F(BuilderTest, ResetRenderViewRestoresThePlayFrameSize) {
    builder->videoComposition()->setRenderSize(QSize(1280, 720));
    builder->setupAnimationTool();
    EXPECT_NE(builder->videoComposition()->animationTool(), nullptr);
    builder->resetRenderView();
    EXPECT_EQ(builder->videoComposition()->animationTool(), nullptr);
    EXPECT_EQ(QSizeF(builder->videoComposition()->renderSize()), ZQAVDefaultSettings::playFrameSize());
}

// ---- Ramps ----

namespace {

// `always` keeps the fade-out even where both fades do not fit in the item, as a
// picture-in-picture's sound needs; by default it is dropped there.
Property::Sound sound(double start, double duration, double volume, double fadeIn, double fadeOut,
                      bool always = false) {
    Property::Sound s;
    s.insertRange = range(start, duration);
    s.volume = volume;
    s.fadeIn = fadeIn;
    s.fadeOut = fadeOut;
    s.fadeOutAlways = always;
    return s;
}

float at(const media::AudioMixInputParameters& input, double seconds) {
    return input.volumeAtTime(sec(seconds));
}

}  // namespace

// The sound lies at 10 to 18 s on the timeline, so the curve rises from 0 to 0.5 until 12 s, stays
// level until 15 s and falls to 0 at 18 s. Times are the timeline's, not counted from the item's
// start.
TEST(AudioMixRamps, FadeInAndOutOfAnAudioClip) {
    auto input = media::AudioMixInputParameters::create(11);
    Property::setupWithSound(*input, sound(10, 8, 0.5, 2, 3));
    EXPECT_NEAR(at(*input, 10), 0.0, 1e-3);   // the fade-in starts from silence
    EXPECT_NEAR(at(*input, 11), 0.25, 1e-3);  // half way up
    EXPECT_NEAR(at(*input, 13), 0.5, 1e-3);
    EXPECT_NEAR(at(*input, 16.5), 0.25, 1e-3);  // half way down the 3 s fade-out
    EXPECT_NEAR(at(*input, 18), 0.0, 1e-3);
}

// Fades of 5 + 3 s fill the 8 s exactly, and that already counts as not fitting. The clip falls
// back on an end ramp from 17.5 to 18 s, with its middle at 17.75. With the flag set, the fade-out
// from 15 s stays and is half way down at 16.5.
TEST(AudioMixRamps, FadesThatDoNotFitKeepOnlyTheShortEndRampExceptForPictureInPicture) {
    auto clip = media::AudioMixInputParameters::create(11);
    Property::setupWithSound(*clip, sound(10, 8, 0.5, 5, 3));
    EXPECT_NEAR(at(*clip, 16.5), 0.5, 1e-3);    // no 3 s fade-out
    EXPECT_NEAR(at(*clip, 17.75), 0.25, 1e-3);  // only the 0.5 s end ramp
    auto window = media::AudioMixInputParameters::create(8);
    Property::setupWithSound(*window, sound(10, 8, 0.5, 5, 3, true));
    EXPECT_NEAR(at(*window, 16.5), 0.25, 1e-3);
}

TEST(AudioMixRamps, RampLengthsAreBoundedByTheItem) {
    auto in = media::AudioMixInputParameters::create(1);
    // A 12 s ramp is cut to the item's 8 s, so half volume comes at 4 s and not at 6.
    Property::setStartRampTime(*in, 12, sound(0, 8, 1, 0, 0));
    EXPECT_NEAR(at(*in, 4), 0.5, 1e-3);  // the ramp spans the whole 8 s

    auto out = media::AudioMixInputParameters::create(1);
    // An end ramp as long as the item shrinks to 0.1 s, from 7.9 to 8 s.
    Property::setEndRampTime(*out, 8, sound(0, 8, 1, 0, 0));
    EXPECT_NEAR(at(*out, 7.85), 1.0, 1e-3);  // only the last 0.1 s
    EXPECT_NEAR(at(*out, 7.95), 0.5, 1e-3);

    auto tiny = media::AudioMixInputParameters::create(1);
    // At 0.4 s the item is too short for the 0.5 s end ramp, so a 0.1 s one runs from 0.3 to 0.4
    // s.
    Property::setVolume(*tiny, sound(0, 0.4, 1, 0, 0));
    EXPECT_NEAR(at(*tiny, 0.25), 1.0, 1e-3);
    EXPECT_NEAR(at(*tiny, 0.35), 0.5, 1e-3);
}

TEST(AudioMixRamps, TrackOfPhotosLeavesTheInputUntouched) {
    auto track = ZQAVTimelineTrack::create(0, 1);
    track->appendAsset(photo(0, 2));
    track->appendAsset(photo(2, 2));
    auto input = media::AudioMixInputParameters::create(2);
    Property::setupWithTrackData(*input, *track);
    EXPECT_TRUE(input->volumeCurve().empty());
}
