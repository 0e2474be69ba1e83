// Adding every kind of item, removing items, and the deferred steps that follow both.
#include "BuilderTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

using namespace buildertest;

// Each start is the sum of the durations before it: 0, 0 + 3 = 3, 3 + 1.5 = 4.5, 4.5 + 4 = 8.5.
// The second clip's 0.5 is its place in the source and does not shift it on the timeline.
TEST_F(BuilderTest, MainClipsLieEndToEndWithTheirSoundOrSilence) {
    auto first = video(0, 0, 3);
    auto second = video(3, 0.5, 1.5);
    auto still = photo(4.5, 4);
    auto silent = video(8.5, 0, 1, QStringLiteral("clip_noaudio.mp4"));
    builder->addAsset(first);
    builder->addAsset(second);
    builder->addAsset(still);
    builder->addAsset(silent);
    EXPECT_EQ(mainStarts(), (QList<double>{0, 3, 4.5, 8.5}));
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), 9.5, 1e-3);
    // The photo and the soundless clip bring no audio, so the sound track reaches 9.5 only if
    // silence was laid down for the stretch from 4.5 on.
    EXPECT_NEAR(builder->audioTrack()->end().seconds(), 9.5, 1e-3);
    expectConsistent();
}

TEST_F(BuilderTest, SpeedScalesTheSourceStretchToTheClipsLength) {
    // The item's range counts timeline seconds, not source seconds: from 1 for 4 s at speed 2
    // covers source 2 to 10.
    auto fast = video(0, 1, 4);
    fast->setSpeed(2.0);
    builder->addAsset(fast);
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), 4, 1e-3);
    // Expected source time is (range start + time into the clip) * speed, so (1 + 0) * 2 = 2 here
    // and (1 + 3.9) * 2 = 9.8 below.
    EXPECT_NEAR(presentedAt(composition(), 1, 0).sourceSeconds, 2, 0.01);
    EXPECT_NEAR(presentedAt(composition(), 1, 3.9).sourceSeconds, 9.8, 0.02);
    expectConsistent();
}

TEST_F(BuilderTest, MainClipWithoutPictureOrWithDetachedSoundHoldsItsPlace) {
    // A file with sound but no picture is put on the main track as if it were a video clip, so
    // track 1 must hold an empty stretch from 0 to 1.
    auto soundOnly = video(0, 0, 1, QStringLiteral("audio.wav"));
    auto detached = video(1, 0, 2);
    // The flag is set before the clip is added, so the builder has to leave track 2 empty under it
    // from the start.
    detached->setIsSeparatedAudio(true);
    builder->addAsset(soundOnly);
    builder->addAsset(detached);
    builder->addAsset(video(3, 0, 1));
    EXPECT_FALSE(presentedAt(composition(), 1, 0.5).media);
    EXPECT_FALSE(presentedAt(composition(), 2, 2).media);
    // The third clip's sound is found at 3.5 only if the detached clip left a 2 s hole on track 2.
    // Without the hole it would lie earlier and this time would be past the end.
    EXPECT_TRUE(presentedAt(composition(), 2, 3.5).media);
    expectConsistent();
}

TEST_F(BuilderTest, AddWithoutUpdateRebuildsOnceForAWholeProject) {
    for (int i = 0; i < 4; ++i) builder->addAssetWithUpdate(video(i, 0, 1), false);
    builder->addAssetWithUpdate(audio(0, 0, 1), false);
    // Five adds have only queued work so far. The rebuild runs from the main loop, and the five
    // requests must merge into one post.
    EXPECT_EQ(updatePlayerPosts, 0);
    drain();
    EXPECT_EQ(updatePlayerPosts, 1);
    // The four 1 s main clips end at 4, while the audio clip ends at 1 and does not lengthen the
    // item.
    EXPECT_NEAR(builder->player()->playItem()->duration().seconds(), 4, 1e-3);
    advance(2.0);
    EXPECT_EQ(updatePlayerPosts, 1);  // no deferred seek or play without update
    expectConsistent();
}

TEST_F(BuilderTest, AudioClipsKeepTheirNeighboursInPlaceAndOverflowToANewTrack) {
    auto later = audio(10, 0, 1);
    builder->addAsset(later);
    // This clip fills 2 to 6 on the track whose other clip starts at 10. Its 4 s must come out of
    // the gap in front of the later clip. A plain insert would push that clip to 14.
    builder->addAsset(audio(2, 0, 4));  // in front of it on the same track
    EXPECT_EQ(later->trackID(), 11);
    EXPECT_TRUE(presentedAt(composition(), 11, 10.5).media);
    EXPECT_FALSE(presentedAt(composition(), 11, 8).media);
    // 2.5 to 3.5 falls inside the clip at 2 to 6, so track 11 cannot take it and it is filed on a
    // new track with its own composition track and mix input.
    auto overlapping = audio(2.5, 0, 1);
    builder->addAsset(overlapping);
    EXPECT_EQ(overlapping->trackID(), 13);
    EXPECT_NE(composition().trackWithTrackID(13), nullptr);
    EXPECT_NE(input(13), nullptr);
    expectConsistent();
}

TEST_F(BuilderTest, SoundlessFileOnAnAudioTrackMovesNothing) {
    auto later = audio(5, 0, 1);
    builder->addAsset(later);
    // The file has no audio to insert, so the builder must neither shift the later clip by 2 s nor
    // put media at 1 to 3.
    builder->addAsset(audio(1, 0, 2, QStringLiteral("clip_noaudio.mp4")));
    EXPECT_TRUE(presentedAt(composition(), 11, 5.5).media);
    expectConsistent();
}

TEST_F(BuilderTest, PictureInPictureGetsItsTrackPairAndLeavesLaterWindowsInPlace) {
    auto later = pip(6, 0, 1);
    builder->addAsset(later);
    EXPECT_EQ(later->trackID(), 7);
    // A window uses two composition tracks: its own track ID for the picture and the next ID for
    // the sound.
    EXPECT_NE(composition().trackWithTrackID(7), nullptr);
    EXPECT_NE(composition().trackWithTrackID(8), nullptr);
    builder->addAsset(pip(1, 0, 2));  // in front, same track
    // 1.5 to 2.5 overlaps the window at 1 to 3, so it goes to the new pair 13 and 14.
    auto overlapping = pip(1.5, 0, 1);
    builder->addAsset(overlapping);
    EXPECT_EQ(overlapping->trackID(), 13);
    EXPECT_NE(composition().trackWithTrackID(13), nullptr);
    EXPECT_NE(composition().trackWithTrackID(14), nullptr);
    expectConsistent();
    // The media is inserted at once but the layer comes from a deferred step. The virtual clock
    // has not moved yet, so no layer can exist.
    EXPECT_EQ(later->contentLayer(), nullptr);
    advance(0.5);
    ASSERT_NE(later->contentLayer(), nullptr);
    EXPECT_TRUE(builder->player()->stackLayerArray().contains(later->contentLayer()));
}

TEST_F(BuilderTest, LayerItemsAreMovedOffZeroAndGetTheirLayerHalfASecondLater) {
    auto sticker = ZQAVPhotoLayerItem::create(fixtureUrl(QStringLiteral("picture.png")), sec(0));
    auto overlay = ZQAVOverLayerItem::create(QStringLiteral("overlay"), sec(0));
    builder->addAsset(sticker);
    builder->addAsset(overlay);
    // Both items were created at 0 and the builder shifts their start to 0.05. The layer's begin
    // time checked below must follow the shifted start.
    EXPECT_NEAR(sticker->startTime().seconds(), 0.05, 1e-6);
    EXPECT_NEAR(overlay->startTime().seconds(), 0.05, 1e-6);
    EXPECT_EQ(sticker->trackID(), 7);
    EXPECT_EQ(overlay->trackID(), 5);
    EXPECT_EQ(sticker->contentLayer(), nullptr);
    // The two advances bracket the delay: at 0.49 s the step is not due, at 0.51 s it has run.
    advance(0.49);
    EXPECT_EQ(sticker->contentLayer(), nullptr);
    advance(0.02);
    ASSERT_NE(sticker->contentLayer(), nullptr);
    ASSERT_NE(overlay->contentLayer(), nullptr);
    EXPECT_EQ(overlay->contentLayer()->type(), ZQAVContentLayerTypeOverlay);
    EXPECT_NEAR(sticker->contentLayer()->beginTime(), 0.05, 1e-6);
    EXPECT_EQ(composition().tracks().size(), 1);  // no media of their own
}

TEST_F(BuilderTest, TextLayerPlaysBrieflyAfterAnAddWithUpdate) {
    builder->addAsset(video(0, 0, 2));
    // The text item starts at 0.5 on the timeline. The delays below are counted in virtual time
    // from the add and are separate from that.
    auto text = ZQAVTextLayerItem::create(QStringLiteral("Hi"), 30, sec(0.5));
    int completions = 0;
    builder->addAssetWithCompletionBlock(text, [&] { ++completions; });
    auto p = builder->player();
    advance(0.6);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(completions, 0);
    // This brings the total to 0.95 s. The short playback has stopped by then, and the completion
    // block runs at its end, not when the layer is added.
    advance(0.35);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(completions, 1);

    auto quiet = ZQAVTextLayerItem::create(QStringLiteral("Ho"), 30, sec(0.5));
    // Without update there is no playback, so the completion block is not called either, even long
    // after the delays have passed.
    builder->addAssetWithUpdateWithCompletionBlock(quiet, false, [&] { ++completions; });
    advance(2);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(BuilderTest, FilterChangesNoCompositionTrack) {
    builder->addAsset(video(0, 0, 2));
    const int posts = updatePlayerPosts;
    builder->addAsset(ZQAVFilterItem::create(QStringLiteral("f"), 3, sec(0.5)));
    // The two tracks are the picture and sound of the video clip. The filter is filed in the store
    // only, so neither a track nor a new player results.
    EXPECT_EQ(composition().tracks().size(), 2);
    EXPECT_EQ(updatePlayerPosts, posts);
    EXPECT_EQ(store->tracksWithType(ZQAVTimelineTrackTypeFilter).first()->count(), 1);
}

// ---- Removal ----

TEST_F(BuilderTest, RemovingAMainClipRipplesAndRemovingItAgainChangesNothing) {
    // a lies at 0 to 4, b at 4 to 7 and c at 7 to 12. Removing b moves c to 4 and leaves 4 + 5 = 9
    // s.
    auto a = video(0, 0, 4), b = video(4, 0, 3), c = video(7, 0, 5);
    for (const auto& clip : {a, b, c}) builder->addAsset(clip);
    builder->removeAsset(b);
    EXPECT_EQ(mainStarts(), (QList<double>{0, 4}));
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), 9, 1e-3);
    EXPECT_NEAR(builder->audioTrack()->end().seconds(), 9, 1e-3);
    expectConsistent("first removal");
    const int posts = updatePlayerPosts;
    // b is no longer on the timeline but still carries its old times. Acting on them would cut
    // another 3 s out of c, so the length must stay 9 and no rebuild may be posted.
    builder->removeAsset(b);
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), 9, 1e-3);
    EXPECT_EQ(updatePlayerPosts, posts);
    expectConsistent("second removal");
}

TEST_F(BuilderTest, RemovingAudioOrPictureInPictureKeepsLaterClipsAtTheirTimes) {
    auto first = audio(0, 0, 1), second = audio(5, 0, 1);
    auto w1 = pip(0, 0, 1), w2 = pip(4, 0, 1);
    // The items have different types, so the list names the base pointer type explicitly for all
    // of them to share one loop.
    for (const auto& item : std::initializer_list<std::shared_ptr<ZQAVBaseItem>>{first, second, w1, w2})
        builder->addAsset(item);
    builder->removeAsset(first);
    builder->removeAsset(w1);
    // Each removed first clip must be replaced by an equally long gap. If its 1 s were cut out
    // instead, the later clips would start at 4 and 3.
    EXPECT_TRUE(presentedAt(composition(), 11, 5.5).media);
    EXPECT_TRUE(presentedAt(composition(), 7, 4.5).media);
    expectConsistent();
    builder->removeAsset(second);  // the last clip leaves no gap behind
    // The empty stretch from 0 to 5 in front of the removed clip still counts towards the track's
    // length. Only the clip's own last second is gone.
    EXPECT_NEAR(composition().trackWithTrackID(11)->end().seconds(), 5, 1e-3);
}

TEST_F(BuilderTest, RemovalSeeksLaterAndPlaysOnlyWithUpdate) {
    builder->addAsset(video(0, 0, 2));
    auto sticker = ZQAVPhotoLayerItem::create(fixtureUrl(QStringLiteral("picture.png")), sec(1));
    builder->addAssetWithUpdate(sticker, false);
    // Lets the sticker's layer come into being first, so that the removal has a layer to take off
    // the player.
    advance(1);
    auto p = builder->player();
    const int posts = updatePlayerPosts;
    builder->removeAssetWithUpdate(sticker, false);
    EXPECT_EQ(updatePlayerPosts, posts);  // a photo layer needs no new player
    EXPECT_FALSE(p->stackLayerArray().contains(sticker->contentLayer()));
    advance(0.6);
    // The playhead lands 0.1 s past the start of the removed sticker at 1. The seek happens
    // without update too, but playback does not follow.
    EXPECT_NEAR(p->currentTime().seconds(), 1.1, 0.01);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(BuilderTest, DeferredStepsOfRemovedItemsOrAClearedProjectDoNothing) {
    builder->addAsset(video(0, 0, 2));
    auto window = pip(0.5, 0, 1);
    auto sticker = ZQAVPhotoLayerItem::create(fixtureUrl(QStringLiteral("picture.png")), sec(0.5));
    builder->addAsset(window);
    builder->addAsset(sticker);
    // The window goes away while its layer step is still pending. That step must find the item
    // gone and create nothing, while the sticker's step beside it still runs.
    builder->removeAsset(window);
    advance(1);
    EXPECT_EQ(window->contentLayer(), nullptr);
    ASSERT_NE(sticker->contentLayer(), nullptr);

    auto text = ZQAVTextLayerItem::create(QStringLiteral("T"), 30, sec(0.5));
    builder->addAsset(text);
    // The clock has not moved since the text was added, so its layer and playback steps are still
    // waiting when the project is emptied. The 2 s below give them time to come due.
    builder->clear();
    advance(2);
    EXPECT_TRUE(builder->player()->stackLayerArray().isEmpty());
    EXPECT_FALSE(builder->player()->isPlaying());
}

TEST_F(BuilderTest, ClearLeavesEmptyTracksOneAndTwoAndOneInputTwiceAlike) {
    builder->addAsset(video(0, 0, 2));
    builder->addAsset(audio(0, 0, 1));
    builder->addAsset(pip(0, 0, 1));
    // The second round clears a project that is already empty and must arrive at the same state as
    // the first.
    for (int round = 0; round < 2; ++round) {
        builder->clear();
        ASSERT_EQ(composition().tracks().size(), 2);
        EXPECT_TRUE(builder->videoTrack()->segments().empty());
        EXPECT_TRUE(builder->audioTrack()->segments().empty());
        // Asserted before the next line takes the first element, which needs a list that is not
        // empty.
        ASSERT_EQ(builder->audioInputParameters().size(), 1);
        EXPECT_EQ(builder->audioInputParameters().first()->trackID(), 2);
        EXPECT_TRUE(store->tracksArray().isEmpty());
        EXPECT_EQ(builder->player()->playItem(), nullptr);
    }
}

TEST_F(BuilderTest, SplitLeavesBothHalvesOnTheTimeline) {
    auto clip = video(0, 0, 2);
    builder->addAsset(clip);
    builder->addAsset(video(2, 0, 1));
    // Cutting 0 to 2 at 1.5 leaves 1.5 s in the original item and puts a new 0.5 s item at 1.5.
    // The total is unchanged, so the clip at 2 stays where it is.
    builder->clipsItemAtTime(clip, sec(1.5));
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.5, 1e-3);
    EXPECT_EQ(mainStarts(), (QList<double>{0, 1.5, 2}));
    expectConsistent();
}
