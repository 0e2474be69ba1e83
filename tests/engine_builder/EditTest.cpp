// Timing and sound edits reported by the items, reordering, mute, detached sound and the rebuild.
#include "BuilderTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"

using namespace buildertest;

TEST_F(BuilderTest, SpeedOfAMainClipRipplesAndRescalesItsRange) {
    auto a = video(0, 0, 4), b = video(4, 1, 4), c = video(8, 0, 4);
    for (const auto& clip : {a, b, c}) builder->addAsset(clip);
    const int posts = updatePlayerPosts;
    // The range is kept in timeline seconds, so doubling the speed halves both values: start 1
    // becomes 0.5 and duration 4 becomes 2. The source stretch 1 to 5 stays the same and c moves
    // from 8 to 6.
    ASSERT_TRUE(b->updateSpeed(2.0));
    EXPECT_EQ(updatePlayerPosts, posts + 1);
    EXPECT_NEAR(b->timeRange().start.seconds(), 0.5, 1e-3);
    EXPECT_NEAR(b->timeRange().duration.seconds(), 2, 1e-3);
    EXPECT_EQ(mainStarts(), (QList<double>{0, 4, 6}));
    expectConsistent();
}

TEST_F(BuilderTest, SpeedOfAnAudioClipKeepsTheNextClipInPlace) {
    auto clip = audio(10, 0, 3), next = audio(20, 0, 1);
    builder->addAsset(clip);
    builder->addAsset(next);
    // 3 s at half speed last 6 s, so the clip grows to 10 to 16 and the gap before the clip at 20
    // must shrink by 3 s.
    ASSERT_TRUE(clip->updateSpeed(0.5));
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 6, 1e-3);
    expectConsistent("slower");
    // The speed replaces the earlier one and is not multiplied with it: 3 s of source at speed 2
    // last 1.5 s. The gap takes up the difference.
    ASSERT_TRUE(clip->updateSpeed(2.0));
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 1.5, 1e-3);
    EXPECT_TRUE(presentedAt(composition(), 11, 20.5).media);
    expectConsistent("faster");
}

TEST_F(BuilderTest, VolumeAndFadeEditsReplaceTheClipsRamps) {
    auto clip = audio(0, 0, 8);
    builder->addAsset(clip);
    clip->setVolume(0.5);
    clip->setFadeIn(4);
    clip->setFadeIn(1);  // the 4 s ramp must not linger under the 1 s one
    // With the 1 s fade the clip is at full volume 0.5 by now. A leftover 4 s ramp would be only
    // halfway and give 0.25.
    EXPECT_NEAR(input(11)->volumeAtTime(sec(2)), 0.5, 1e-3);
    clip->setFadeOut(3);
    clip->setFadeOut(1);
    // A leftover 3 s fade-out would have started at 5 and be down to about 0.33 here.
    EXPECT_NEAR(input(11)->volumeAtTime(sec(6)), 0.5, 1e-3);
    // The 1 s fade-out runs from 7 to 8, so its middle is half of 0.5.
    EXPECT_NEAR(input(11)->volumeAtTime(sec(7.5)), 0.25, 1e-3);
    clip->setVolume(0.8);
    // A new volume must also reach the flat part between the two fades.
    EXPECT_NEAR(input(11)->volumeAtTime(sec(4)), 0.8, 1e-3);
    expectConsistent();
}

TEST_F(BuilderTest, NoticesOfAnItemOffTheTimelineChangeNothing) {
    auto clip = video(0, 0, 2);
    builder->addAsset(clip);
    // The copy equals the clip in its times but is a different object that was not added. Its
    // edits send the same notices, and the builder must not apply them to the clip it resembles.
    auto panelCopy = std::dynamic_pointer_cast<ZQAVVideoItem>(clip->copy());
    ASSERT_NE(panelCopy, nullptr);
    // The lists are compared by pointer later, which reveals a replaced input. The curve size
    // reveals a ramp added to the existing one.
    const auto inputs = builder->audioInputParameters();
    const auto curve = input(2)->volumeCurve().size();
    const int posts = updatePlayerPosts;
    panelCopy->setVolume(0.1);
    panelCopy->setFadeIn(0.5);
    panelCopy->updateSpeed(2.0);
    panelCopy->updateTimeRange(range(0, 1));
    EXPECT_EQ(updatePlayerPosts, posts);
    EXPECT_EQ(builder->audioInputParameters(), inputs);
    EXPECT_EQ(input(2)->volumeCurve().size(), curve);
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), 2, 1e-3);
}

TEST_F(BuilderTest, TrimsRippleTheMainTrackOnlyAndKeepOtherTracksInPlace) {
    auto a = video(0, 0, 4), b = video(4, 0, 4), c = video(8, 0, 4);
    for (const auto& clip : {a, b, c}) builder->addAsset(clip);
    // b shrinks by 1 s, so c moves from 8 to 7.
    b->updateTimeRange(range(0, 3));
    EXPECT_EQ(mainStarts(), (QList<double>{0, 4, 7}));
    expectConsistent("main");

    auto sound = audio(0, 0, 2), after = audio(6, 0, 1);
    builder->addAsset(sound);
    builder->addAsset(after);
    // The longer clip eats into the gap before the one at 6, leaving 4 to 6 empty. The trim to 1 s
    // then has to widen that gap to 1 to 6.
    sound->updateTimeRange(range(0, 4));
    expectConsistent("audio longer");
    sound->updateTimeRange(range(0, 1));
    expectConsistent("audio shorter");

    auto w1 = pip(0, 0, 2), w2 = pip(5, 0, 1);
    builder->addAsset(w1);
    builder->addAsset(w2);
    // A window has media on two tracks, so the gap before the window at 5 must be adjusted on
    // both.
    w1->updateTimeRange(range(0, 1));
    expectConsistent("pip shorter");
    w1->updateTimeRange(range(0, 3));
    expectConsistent("pip longer");
}

TEST_F(BuilderTest, PhotoAndSilentClipTrimsKeepTrackTwoInStep) {
    auto still = photo(0, 4);
    auto silent = video(4, 0, 2, QStringLiteral("clip_noaudio.mp4"));
    builder->addAsset(still);
    builder->addAsset(silent);
    builder->addAsset(video(6, 0, 1));
    // Neither this photo nor the clip after it has sound, so the silence under them on track 2
    // must be trimmed as well. Otherwise the last clip's sound would stay at 6 while its picture
    // moves to 4.
    still->updateTimeRange(range(0, 3));
    silent->updateTimeRange(range(0, 1));
    EXPECT_EQ(mainStarts(), (QList<double>{0, 3, 4}));
    expectConsistent();
}

TEST_F(BuilderTest, OnePhotoDurationForAllRipplesThePhotosAndLeavesVideoClipsAlone) {
    auto first = photo(0, 2), last = photo(5, 4);
    auto clip = video(2, 1, 3);
    // The photos and the clip differ in type, so each is converted to ItemPtr to fit one list.
    for (const ZQAVBuilder::ItemPtr& item : {ZQAVBuilder::ItemPtr(first), ZQAVBuilder::ItemPtr(clip), ZQAVBuilder::ItemPtr(last)})
        builder->addAsset(item);
    auto sound = audio(1, 0, 2);
    builder->addAsset(sound);
    const int posts = updatePlayerPosts;
    builder->updateAllPhotosDuration(5);
    // Two photos change their length, yet only one rebuild may follow.
    EXPECT_EQ(updatePlayerPosts, posts + 1);
    for (const auto& still : {first, last}) {
        EXPECT_TRUE(still->allUserPhotoTime());
        EXPECT_NEAR(still->timeRange().start.seconds(), 0, 1e-3);
        EXPECT_NEAR(still->timeRange().duration.seconds(), 5, 1e-3);
    }
    EXPECT_NEAR(clip->timeRange().start.seconds(), 1, 1e-3);
    EXPECT_NEAR(clip->timeRange().duration.seconds(), 3, 1e-3);
    // The first photo grows from 2 to 5 s and pushes the clip to 5. The clip keeps its 3 s, so the
    // last photo starts at 8 and ends at 13.
    EXPECT_EQ(mainStarts(), (QList<double>{0, 5, 8}));
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), 13, 1e-3);
    // The clip between the photos plays its own source stretch at its new place, with its sound.
    const Presented picture = presentedAt(composition(), 1, 6);
    EXPECT_TRUE(picture.media);
    // Time 6 is 1 s into the clip at 5, whose source starts at 1.
    EXPECT_NEAR(picture.sourceSeconds, 2, 0.05);
    EXPECT_TRUE(presentedAt(composition(), 2, 6).media);
    // Time 10 lies under the last photo, where track 2 must be silent.
    EXPECT_FALSE(presentedAt(composition(), 2, 10).media);
    // Other tracks do not move.
    EXPECT_NEAR(sound->startTime().seconds(), 1, 1e-3);
    expectConsistent();
}

TEST_F(BuilderTest, ReplacingAMainClipPutsTheNewClipsMediaInItsPlace) {
    struct Case {
        QString file;
        bool sound;  // the new clip's sound lies on track 2
    };
    for (const Case& c : {Case{QStringLiteral("clip_av.mp4"), true}, Case{QStringLiteral("clip_noaudio.mp4"), false}}) {
        SCOPED_TRACE(c.file.toStdString());
        // Each case starts from an empty project on the same builder.
        builder->clear();
        auto a = video(0, 0, 2), old = video(2, 0, 1), c3 = video(3, 0, 1);
        for (const auto& clip : {a, old, c3}) builder->addAsset(clip);
        // Takes the old clip's place and length but starts at source 0.5, so time 2.25 must show
        // source 0.5 + 0.25 = 0.75.
        auto replacement = video(2, 0.5, 1, c.file);
        builder->mainTrackReplaceItemWithItem(old, replacement);
        const auto main = store->mainVideoTrackData()->dataArray();
        ASSERT_EQ(main.size(), 3);
        EXPECT_EQ(main[1], replacement);
        EXPECT_EQ(replacement->trackID(), builder->videoTrack()->trackID());
        EXPECT_EQ(mainStarts(), (QList<double>{0, 2, 3}));
        const Presented picture = presentedAt(composition(), 1, 2.25);
        EXPECT_TRUE(picture.media);
        EXPECT_EQ(picture.file, c.file);
        EXPECT_NEAR(picture.sourceSeconds, 0.75, 0.05);
        // For the file without sound the old clip's audio must be gone from track 2 and silence
        // put in its place, or c3's sound would slip.
        EXPECT_EQ(presentedAt(composition(), 2, 2.25).media, c.sound);
        EXPECT_NEAR(builder->videoTrack()->end().seconds(), 4, 1e-3);
        expectConsistent();
    }
}

TEST_F(BuilderTest, MovesRefileOffTheMainTrackAndLeaveMainClipsChained) {
    auto clip = audio(3, 0, 1), other = audio(12.5, 0, 1);
    builder->addAsset(clip);
    builder->addAsset(other);
    clip->updateStartTime(sec(8));
    EXPECT_EQ(clip->trackID(), 11);
    expectConsistent("same track");
    // The new place, 12 to 13, overlaps the clip at 12.5, so this one is filed on another track.
    clip->updateStartTime(sec(12));  // onto `other`
    EXPECT_EQ(clip->trackID(), 13);
    expectConsistent("new track");

    auto window = pip(0, 0, 1);
    builder->addAsset(window);
    window->updateStartTime(sec(4));
    expectConsistent("pip");

    auto a = video(0, 0, 2);
    builder->addAsset(a);
    builder->addAsset(video(2, 0, 1));
    // A start the user sets on a main clip does not hold, because main clips have no gaps between
    // them. The queued re-chain, run by the drain, puts the clips back at 0 and 2.
    a->updateStartTime(sec(5));
    drain();
    EXPECT_EQ(mainStarts(), (QList<double>{0, 2}));
    expectConsistent("main clip");
}

TEST_F(BuilderTest, ExchangingMainClipsMovesTheirMedia) {
    struct Case {
        int from, to;
        QList<double> durations;  // in the new order
    };
    // With two neighbours, 1 to 0 and 0 to 1 give the same order. Exchanging an item with itself
    // keeps the order but still posts one rebuild.
    for (const Case& c : {Case{1, 0, {1.5, 1, 0.5}}, Case{0, 1, {1.5, 1, 0.5}}, Case{1, 1, {1, 1.5, 0.5}}}) {
        builder->clear();
        auto p = video(0, 0, 1), q = video(1, 0, 1.5), r = video(2.5, 0, 0.5);
        for (const auto& clip : {p, q, r}) builder->addAsset(clip);
        const int posts = updatePlayerPosts;
        builder->mainTrackExchangeItemAtIndexWithIndex(c.from, c.to);
        EXPECT_EQ(updatePlayerPosts, posts + 1);
        QList<double> durations;
        for (const auto& item : store->mainVideoTrackData()->dataArray())
            durations.append(item->timeRange().duration.seconds());
        EXPECT_EQ(durations, c.durations) << c.from << " to " << c.to;
        expectConsistent();
    }
}

TEST_F(BuilderTest, MutedTrackStaysSilentThroughLaterEdits) {
    builder->addAsset(video(0, 0, 2));
    // The ID is that of the main track in the store. The mute takes effect on the input of
    // composition track 2, where the main sound lies.
    builder->setAudioWithTrackIdIsMuted(1, true);
    EXPECT_NEAR(input(2)->volumeAtTime(sec(1)), 0, 1e-6);
    // A clip added while the track is muted must come in silent as well, without taking its own
    // volume.
    builder->addAsset(video(2, 0, 2));
    EXPECT_NEAR(input(2)->volumeAtTime(sec(3)), 0, 1e-6);
    expectConsistent("muted");
    builder->setAudioWithTrackIdIsMuted(1, false);
    EXPECT_NEAR(input(2)->volumeAtTime(sec(1)), 1, 1e-6);
    // The first clip ends at 2, so its end ramp runs from 1.5 to 2 and is halfway down at 1.75.
    // Unmuting has to restore the ramps along with the volume.
    EXPECT_NEAR(input(2)->volumeAtTime(sec(1.75)), 0.5, 1e-3);  // the 0.5 s end ramp is back

    const auto inputs = builder->audioInputParameters();
    const int posts = updatePlayerPosts;
    builder->setAudioWithTrackIdIsMuted(7, true);  // no input 7
    EXPECT_EQ(builder->audioInputParameters(), inputs);
    EXPECT_EQ(updatePlayerPosts, posts);
    // The store does have a track 7, but without an input the call stops early and its flag is not
    // set either.
    EXPECT_FALSE(store->trackWithTrackId(7)->isMuted());
}

TEST_F(BuilderTest, ARecordedMuteWaitsForTheNextRebuild) {
    builder->addAsset(video(0, 0, 2));
    const int posts = updatePlayerPosts;
    // With update false the flag in the store and the builder's input change at once, but no new
    // player is made.
    builder->setAudioWithTrackIdIsMutedWithUpdate(1, true, false);
    EXPECT_EQ(updatePlayerPosts, posts) << "recording alone rebuilds nothing";
    EXPECT_TRUE(store->mainVideoTrackData()->isMuted());
    EXPECT_NEAR(input(2)->volumeAtTime(sec(1)), 0, 1e-6);
    // Compared by pointer: the mix still holds the earlier input object, and the builder already
    // has the new one. updatePlayer brings the two together.
    EXPECT_NE(builder->audioMix()->inputParametersForTrackID(2), input(2)) << "the player's mix is the old one";
    builder->updatePlayer();
    EXPECT_EQ(builder->audioMix()->inputParametersForTrackID(2), input(2));
    expectConsistent("recorded mute");
}

TEST_F(BuilderTest, DetachedSoundIsAppendedToTheDefaultAudioTrackWithItsVolume) {
    builder->addAsset(video(0, 0, 2));
    auto clip = video(2, 0, 2);
    builder->addAsset(clip);
    builder->addAsset(audio(0, 0, 1));
    clip->setVolume(0.5);
    const auto detached = clip->separateAudio();
    ASSERT_NE(detached, nullptr);
    // The sound goes behind the last clip of the audio track, which ends at 1, and not under its
    // picture at 2.
    EXPECT_NEAR(detached->startTime().seconds(), 1, 1e-3);
    EXPECT_EQ(detached->trackID(), 11);
    EXPECT_FALSE(presentedAt(composition(), 2, 3).media);
    // Only the detached clip falls silent on track 2. The clip before it keeps its sound.
    EXPECT_TRUE(presentedAt(composition(), 2, 1).media);
    // The volume set before detaching travels with the sound.
    EXPECT_NEAR(input(11)->volumeAtTime(sec(1.2)), 0.5, 1e-3);
    expectConsistent();
}

TEST_F(BuilderTest, RebuildDropsObserversPostsOnceAndReturnsToThePlayhead) {
    builder->addAsset(video(0, 0, 2));
    auto p = builder->player();
    // Kept by the test so that the old player can still be questioned after the rebuild replaces
    // it.
    const auto oldPlayer = p->avplayer();
    int ticks = 0;
    const auto token = oldPlayer->addPeriodicTimeObserverForInterval(media::Time::make(1, 8),
                                                                     [&](const media::Time&) { ++ticks; });
    // Registers the token with the video player, which lets the rebuild find the observer and
    // remove it from the old player.
    p->addTimeObserver(token);
    p->seekToTime(sec(1.2));
    const int posts = updatePlayerPosts;
    builder->addAsset(video(2, 0, 1));
    EXPECT_EQ(updatePlayerPosts, posts + 1);
    EXPECT_NE(p->avplayer(), oldPlayer);
    EXPECT_TRUE(p->timelineTimeObservers().isEmpty());
    // Removing the token a second time reports false, which shows that the rebuild had already
    // removed it.
    EXPECT_FALSE(oldPlayer->removeTimeObserver(token));  // already gone
    // The new item starts at the playhead of the old one and not at 0.
    EXPECT_NEAR(p->playItem()->currentTime().seconds(), 1.2, 0.01);
}

TEST_F(BuilderTest, RefreshNudgesForwardAndBackAndNeverBelowZero) {
    builder->addAsset(video(0, 0, 2));
    auto p = builder->player();
    p->seekToTime(sec(1));
    // The nudges alternate by 0.005 s forwards and backwards, so repeated refreshes do not drift
    // away from 1.
    const double expected[] = {1.005, 1.0, 1.005};
    for (double t : expected) {
        builder->refreshUI();
        EXPECT_NEAR(p->currentTime().seconds(), t, 1e-4);
    }
    p->seekToTime(media::Time::zero());
    // The last nudge went forward, so the next would go back to -0.005.
    builder->refreshUI();  // would step backward: forward instead at 0
    EXPECT_NEAR(p->currentTime().seconds(), 0.005, 1e-4);
}

TEST_F(BuilderTest, EditModeHidesLayersAndStepsOneFrame) {
    auto a = video(0, 0, 1), b = video(1, 0, 2);
    builder->addAsset(a);
    builder->addAsset(b);
    auto p = builder->player();
    builder->beginEditMainItem(b);
    EXPECT_EQ(p->editItem(), b);
    // b starts at 1, and entering edit mode goes one frame of 1/30 s past that. Leaving it steps
    // one more frame, to 1 + 2/30.
    EXPECT_NEAR(p->currentTime().seconds(), 1 + 1.0 / 30, 0.002);
    builder->endEdit();
    EXPECT_EQ(p->editItem(), nullptr);
    EXPECT_NEAR(p->currentTime().seconds(), 1 + 2.0 / 30, 0.002);
}

TEST_F(BuilderTest, PreviewRatioSetsTheRenderSizeAndRebuilds) {
    const int posts = updatePlayerPosts;
    const int64_t before = builder->preViewRatio();
    // The timeline is empty here, and the new ratio still rebuilds the player at once, with no
    // drain needed before the post is counted.
    builder->setPreViewRatio(1);
    EXPECT_EQ(builder->preViewRatio(), 1);
    EXPECT_EQ(builder->videoComposition()->renderSize(), QSize(360, 640));
    EXPECT_EQ(updatePlayerPosts, posts + 1);
    // Puts back the ratio found at the start. The checks above are not fatal, so this line runs
    // even when one of them fails.
    builder->setPreViewRatio(before);
}
