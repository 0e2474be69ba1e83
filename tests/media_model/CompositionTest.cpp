/*
 * Checks the composition as a container of tracks: how track IDs are chosen and looked up, how the
 * total duration follows from the tracks, and what a copy shares with its original. Tracks are
 * created through the composition and then edited through the returned pointers, so an edit to a
 * track shows in the composition's duration. Edits return an optional error, which is why success
 * is asserted with ASSERT_FALSE.
 */
#include "ModelTestSupport.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using media::Composition;
using media::MediaType;
using media::Time;
using media::TimeRange;

namespace {
using modeltest::S;
using modeltest::R;
}  // namespace

TEST(Composition, TracksKeepTheirPreferredIDsAndAreFoundByThem) {
    auto composition = Composition::create();
    auto video = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    auto audio = composition->addMutableTrackWithMediaType(MediaType::Audio, 2);
    auto pipVideo = composition->addMutableTrackWithMediaType(MediaType::Video, 7);
    auto pipAudio = composition->addMutableTrackWithMediaType(MediaType::Audio, 8);
    EXPECT_EQ(video->trackID(), 1);
    EXPECT_EQ(audio->trackID(), 2);
    EXPECT_EQ(pipVideo->trackID(), 7);
    EXPECT_EQ(pipAudio->mediaType(), MediaType::Audio);
    EXPECT_EQ(composition->trackWithTrackID(7), pipVideo);
    EXPECT_EQ(composition->trackWithTrackID(3), nullptr);
    EXPECT_EQ(composition->tracksWithMediaType(MediaType::Audio), (QList{audio, pipAudio}));
    EXPECT_EQ(composition->tracks().size(), 4);

    // A taken or missing preferred ID gives the next ID above the highest.
    EXPECT_EQ(composition->addMutableTrackWithMediaType(MediaType::Audio, 2)->trackID(), 9);
    // The highest ID is now 9, so this one gets 10; the free IDs 3 to 6 are not filled in.
    EXPECT_EQ(composition->addMutableTrackWithMediaType(MediaType::Video)->trackID(), 10);

    // Removing a track a second time, or removing null, reports false and is otherwise harmless to
    // the lookups that follow.
    EXPECT_TRUE(composition->removeTrack(pipVideo));
    EXPECT_FALSE(composition->removeTrack(pipVideo));
    EXPECT_FALSE(composition->removeTrack(nullptr));
    EXPECT_EQ(composition->trackWithTrackID(7), nullptr);
    // A removed track's ID can be used again.
    EXPECT_EQ(composition->addMutableTrackWithMediaType(MediaType::Video, 7)->trackID(), 7);
}

TEST(Composition, DurationIsTheLatestTrackEnd) {
    auto asset = media::Asset::forUrl(testsupport::fixture("clip_av.mp4"));
    auto composition = Composition::create();
    EXPECT_EQ(composition->duration(), Time::zero());
    auto video = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    auto audio = composition->addMutableTrackWithMediaType(MediaType::Audio, 2);
    EXPECT_EQ(composition->duration(), Time::zero());
    // The source track's ID comes from the file and is separate from the ID 1 that the
    // composition's track was given.
    const int videoID = asset->tracksWithMediaType(MediaType::Video).value(0).trackID();
    ASSERT_FALSE(video->insertTimeRange(R(0, 10), asset, videoID, S(0)));
    // Empty time counts towards a track's length, so 14 s of it outlasts the 10 s of video and
    // sets the duration.
    ASSERT_FALSE(audio->insertEmptyTimeRange(R(0, 14)));
    EXPECT_EQ(composition->duration(), S(14));
    EXPECT_EQ(video->timeRange(), R(0, 10));
    EXPECT_EQ(audio->timeRange(), R(0, 14));
}

TEST(Composition, CopyIsIndependentOfLaterEdits) {
    auto asset = media::Asset::forUrl(testsupport::fixture("clip_av.mp4"));
    const int videoID = asset->tracksWithMediaType(MediaType::Video).value(0).trackID();
    auto composition = Composition::create();
    auto video = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    ASSERT_FALSE(video->insertTimeRange(R(0, 2), asset, videoID, S(0)));

    // The copy is taken while the track holds one 2 s segment. The second insert and the added
    // audio track come afterwards, so the original grows to 4 s and the copy must still show one
    // track of 2 s.
    auto copy = composition->copy();
    ASSERT_FALSE(video->insertTimeRange(R(0, 2), asset, videoID, S(2)));
    composition->addMutableTrackWithMediaType(MediaType::Audio, 2);

    ASSERT_EQ(copy->tracks().size(), 1);
    auto copiedVideo = copy->trackWithTrackID(1);
    ASSERT_NE(copiedVideo, nullptr);
    // The copied track keeps its ID but is a separate object; sharing it would let the later
    // insert through.
    EXPECT_NE(copiedVideo, video);
    EXPECT_EQ(copiedVideo->segments().size(), 1u);
    EXPECT_EQ(copy->duration(), S(2));
    EXPECT_EQ(composition->duration(), S(4));
    EXPECT_EQ(copiedVideo->segments()[0].asset, asset);  // sources are shared, not reopened
}
