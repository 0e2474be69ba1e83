// The track store's tracks, the placement of items, the order of the main track and refused edits. The
// store's consistency is checked after every step.
#include "TrackTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"

using namespace tracktest;

namespace {

// Keeps store order, so one comparison checks both which tracks exist and where new ones were put
// in.
QList<int32_t> trackIDs(const ZQAVTimeLineDataManager& store) {
    QList<int32_t> ids;
    for (const auto& track : store.allTracks()) ids << track->trackID();
    return ids;
}

using TrackStore = StoreTest;

}  // namespace

// Default IDs are the odd numbers 1 to 11 and a new track takes the highest ID plus 2, hence the
// 13, 15 and 17 in later tests. The type equals the index only in this default layout.
TEST_F(TrackStore, StartsWithSixEmptyDefaultTracks) {
    const auto tracks = store.allTracks();
    ASSERT_EQ(tracks.size(), 6);
    EXPECT_EQ(tracks, store.defaultTracks());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tracks[i]->trackType(), i);
        EXPECT_EQ(tracks[i]->trackID(), 1 + 2 * i);
        EXPECT_EQ(tracks[i]->count(), 0);
    }
    EXPECT_EQ(store.mainVideoTrackData(), tracks[0]);
    EXPECT_EQ(store.maxTrackId(), 11);
    EXPECT_EQ(store.getAudioTrack(), tracks[5]);
    // Unlike allTracks, this list leaves out tracks that hold no item.
    EXPECT_TRUE(store.tracksArray().isEmpty());
    EXPECT_CONSISTENT(store);
}

TEST_F(TrackStore, OverlappingItemsOpenNewTracksBesideTheirKindAndClearRestoresTheDefaults) {
    auto a = PlainItem::create(0, 4);
    EXPECT_EQ(store.addItem(a, ZQAVTimelineTrackTypeStack)->trackID(), 7);
    EXPECT_EQ(a->trackID(), 7);
    EXPECT_CONSISTENT(store);

    // Covers 2 to 6 s against 0 to 4 s for a, so track 7 has no room. Tracks 1, 3, 5 and 7 fill
    // indexes 0 to 3, which puts the new track at index 4.
    auto b = PlainItem::create(2, 4);  // overlaps a
    auto track13 = store.addItem(b, ZQAVTimelineTrackTypeStack);
    EXPECT_EQ(track13->trackID(), 13);
    EXPECT_EQ(b->trackID(), 13);
    EXPECT_EQ(store.allTracks().indexOf(track13), 4);  // after track 7, before the text track
    EXPECT_CONSISTENT(store);

    // Covers 1 to 5 s and collides on track 7 and on track 13, so both are tried before a third
    // track of this kind opens behind them.
    auto c = PlainItem::create(1, 4);  // overlaps a and b
    auto track15 = store.addItem(c, ZQAVTimelineTrackTypeStack);
    EXPECT_EQ(track15->trackID(), 15);
    EXPECT_EQ(store.allTracks().indexOf(track15), 5);
    EXPECT_CONSISTENT(store);

    // Covers 4 to 5 s, which collides with b and c but only touches a. The search starts again
    // from the first track of the kind, not from the newest one.
    auto d = PlainItem::create(4, 1);  // touches a: fits on track 7 again
    EXPECT_EQ(store.addItem(d, ZQAVTimelineTrackTypeStack)->trackID(), 7);
    EXPECT_EQ(store.trackWithTrackId(7)->dataArray(), (ZQAVTimelineTrack::ItemList{a, d}));
    EXPECT_CONSISTENT(store);

    auto music = PlainItem::create(0, 10);
    auto voice = PlainItem::create(3, 1);
    EXPECT_EQ(store.addItem(music, ZQAVTimelineTrackTypeAudio)->trackID(), 11);
    auto track17 = store.addItem(voice, ZQAVTimelineTrackTypeAudio);
    EXPECT_EQ(track17->trackID(), 17);
    EXPECT_EQ(store.allTracks().last(), track17);  // appended after audio track 11
    // List order follows kind, not ID: 13 and 15 stand beside 7, ahead of text track 9.
    EXPECT_EQ(trackIDs(store), (QList<int32_t>{1, 3, 5, 7, 13, 15, 9, 11, 17}));
    EXPECT_EQ(store.tracksWithType(ZQAVTimelineTrackTypeStack).size(), 3);
    // Nine tracks exist but only 7, 13, 15, 11 and 17 hold items.
    EXPECT_EQ(store.tracksArray().size(), 5);
    EXPECT_CONSISTENT(store);

    // Extra tracks are dropped and numbering starts over, so the second text item below opens
    // track 13 again and not 19.
    store.clear();
    EXPECT_EQ(store.allTracks(), store.defaultTracks());
    for (const auto& track : store.allTracks()) EXPECT_EQ(track->count(), 0);
    EXPECT_CONSISTENT(store);
    EXPECT_EQ(store.addItem(PlainItem::create(0, 2), ZQAVTimelineTrackTypeText)->trackID(), 9);
    EXPECT_EQ(store.addItem(PlainItem::create(1, 2), ZQAVTimelineTrackTypeText)->trackID(), 13);
    EXPECT_CONSISTENT(store);
}

TEST_F(TrackStore, FirstTrackOfAKindWithoutTracksNeverGoesBeforeTheMainTrack) {
    auto remover = PlainItem::create(0, 2);
    // No default track has this kind, so even the first item has to open a track, with ID 11 + 2 =
    // 13.
    auto track = store.addItem(remover, ZQAVTimelineTrackTypeWatermarkRemover);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->trackID(), 13);
    // Code that edits the timeline expects the main track in front, whatever kind is added.
    EXPECT_EQ(store.allTracks().first(), store.mainVideoTrackData());
    EXPECT_EQ(store.allTracks().last(), track);  // the highest kind goes last
    EXPECT_CONSISTENT(store);

    // A store set up without filter tracks: the first filter track goes after the main track.
    auto main = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeMain, 1);
    auto audio = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeAudio, 3);
    // Setup replaces the whole track list, and the next ID follows from the new one: the highest
    // is 3, so the filter track gets 5.
    ASSERT_TRUE(store.setupWithTracks({main, audio}));
    auto filters = store.addItem(PlainItem::create(0, 1), ZQAVTimelineTrackTypeFilter);
    EXPECT_EQ(store.allTracks(), (ZQAVTimeLineDataManager::TrackList{main, filters, audio}));
    EXPECT_EQ(filters->trackID(), 5);
    EXPECT_CONSISTENT(store);
}

// A sound of 43115840/14112000 s at 813/600 s ends where the next item starts; summed in floating point
// that end lies a hair past the start, so the items seemed to overlap and the second opened a track.
TEST_F(TrackStore, AnItemStartingExactlyAtItsNeighboursEndSharesItsTrack) {
    // The zero span is a placeholder. Start and duration are then set as exact fractions, about
    // 1.355 s and 3.05526 s, because going through seconds would round them.
    auto first = PlainItem::create(0, 0);
    first->setStartTime(media::Time::make(813, 600));
    first->setTimeRange({media::Time::zero(), media::Time::make(43115840, 14112000)});
    auto second = PlainItem::create(0, 2);
    // The end is computed on the time values themselves, so the second item starts exactly where
    // the first stops, at about 4.41026 s.
    second->setStartTime(first->insertRange().end());
    // Guards the numbers: if the rounded sum did not overshoot, a store that compared
    // floating-point seconds would pass as well and the test would prove nothing.
    ASSERT_GT(first->startTime().seconds() + first->timeRange().duration.seconds(), second->startTime().seconds())
        << "the floating-point sum must overshoot for this case to mean anything";
    const auto track = store.addItem(first, ZQAVTimelineTrackTypeAudio);
    EXPECT_EQ(store.addItem(second, ZQAVTimelineTrackTypeAudio), track);
    EXPECT_EQ(track->dataArray(), (ZQAVTimelineTrack::ItemList{first, second}));
    EXPECT_CONSISTENT(store);
    // The item is already on the track here, so its own place must not count as taken, and
    // touching the neighbour must again not count as an overlap.
    EXPECT_EQ(store.checkSpaceForItem(second), track) << "re-filed in place";
    EXPECT_CONSISTENT(store);
}

TEST_F(TrackStore, CheckSpaceMovesAnItemThatNowOverlapsAndKeepsOneThatStillFits) {
    auto a = PlainItem::create(0, 2);
    auto b = PlainItem::create(3, 2);
    store.addItem(a, ZQAVTimelineTrackTypeText);
    store.addItem(b, ZQAVTimelineTrackTypeText);

    // The setter does not go through the store, so b, now at 1 to 3 s, stays filed on track 9 over
    // a until checkSpaceForItem files it anew.
    b->setStartTime(sec(1));  // now overlaps a
    // nullopt stands for a consistent store, so this expects the overlap to be reported before it
    // is repaired.
    EXPECT_FALSE(store.checkConsistency() == std::nullopt);
    auto moved = store.checkSpaceForItem(b);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->trackID(), 13);
    EXPECT_EQ(b->trackID(), 13);
    EXPECT_EQ(store.trackWithTrackId(9)->dataArray(), (ZQAVTimelineTrack::ItemList{a}));
    EXPECT_CONSISTENT(store);

    // b has left track 9, so a can move to 6 to 8 s without meeting anything and keeps its track.
    a->setStartTime(sec(6));  // still alone on its track
    EXPECT_EQ(store.checkSpaceForItem(a)->trackID(), 9);
    // Added after a but earlier in time, so the store has to insert it in front and not append it.
    auto c = PlainItem::create(0, 1);
    store.addItem(c, ZQAVTimelineTrackTypeText);
    EXPECT_EQ(store.trackWithTrackId(9)->dataArray(), (ZQAVTimelineTrack::ItemList{c, a}));  // in time order
    EXPECT_CONSISTENT(store);
}

TEST_F(TrackStore, RefusedEditsChangeNothing) {
    auto placed = PlainItem::create(0, 2);
    store.addItem(placed, ZQAVTimelineTrackTypeStack);
    // Two main clips make 0 and 1 the valid indexes: 2 is the first index past the end, and index
    // 1 names the last clip in the transition case.
    appendClip(3);
    appendClip(2);
    // Taken once, before any attempt. Each refusal is compared with this same text, so a change
    // left behind by one shows up at once and in the cases after it.
    const QString before = describe(store);
    // Track 7 exists but does not hold this item. A refusal therefore has to come from looking at
    // the track's contents, not from the ID alone.
    auto stranger = PlainItem::create(0, 1);
    stranger->setTrackID(7);

    struct Refusal {
        const char* what;
        std::function<bool()> attempt;  // answers whether the store accepted
    };
    const Refusal refusals[] = {
        {"addItem without an item", [&] { return store.addItem(nullptr, 3) != nullptr; }},
        {"addItem of the main type", [&] { return store.addItem(PlainItem::create(9, 1), 0) != nullptr; }},
        {"addItem of an unknown type", [&] { return store.addItem(PlainItem::create(9, 1), 7) != nullptr; }},
        {"addItem of an item already placed", [&] { return store.addItem(placed, 4) != nullptr; }},
        {"addAsset of an item of no filed kind", [&] { return store.addAsset(PlainItem::create(9, 1)); }},
        {"addAsset of a clip already on the main track",
         [&] { return store.addAsset(store.getMainTrackItemAtIndex(0)); }},
        {"checkSpace of an item its track does not hold",
         [&] { return store.checkSpaceForItem(stranger) != nullptr; }},
        {"checkSpace of a main clip",
         [&] { return store.checkSpaceForItem(store.getMainTrackItemAtIndex(0)) != nullptr; }},
        {"removeAsset of an item its track does not hold", [&] { return store.removeAsset(stranger); }},
        {"exchange from past the end", [&] { return store.exchangeItemAtIndex(2, 0); }},
        {"exchange to past the end", [&] { return store.exchangeItemAtIndex(0, 2); }},
        {"exchange from a negative index", [&] { return store.exchangeItemAtIndex(-1, 0); }},
        {"removing the main track", [&] { return store.removeTrackWithTrackId(1); }},
        {"removing an unknown track", [&] { return store.removeTrackWithTrackId(99); }},
        {"setup with no tracks", [&] { return store.setupWithTracks({}); }},
        {"setup with a null track",
         [&] {
             return store.setupWithTracks({store.mainVideoTrackData(), nullptr});
         }},
        {"setup with one ID twice",
         [&] {
             // Both tracks carry ID 1, which would leave items and lookups that go by track ID
             // with two possible targets.
             return store.setupWithTracks({ZQAVTimelineTrack::create(0, 1), ZQAVTimelineTrack::create(3, 1)});
         }},
        {"transition at the last clip", [&] { return store.addTransitionAtIndex(1, 1); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.attempt());
        EXPECT_EQ(describe(store), before);
        EXPECT_CONSISTENT(store);
    }
}

TEST_F(TrackStore, MainClipsGoAfterTheClipHoldingTheirStartAndAreChained) {
    auto three = appendClip(3);
    auto two = appendClip(2);
    expectChained(store);
    // Both ends of a clip count as holding a time, so 3 s belongs to the first clip (0 to 3) and
    // the second (3 to 5). The first match decides, which puts this clip between them.
    auto one = videoClip(3, 1);  // starts where the first clip ends
    ASSERT_TRUE(store.addAsset(one));
    EXPECT_EQ(store.mainVideoTrackData()->dataArray(), (ZQAVTimelineTrack::ItemList{three, one, two}));
    // Adding also re-chains: the two-second clip moves from 3 to 4 s to make room for the new
    // one-second clip.
    EXPECT_EQ(mainStarts(store), (QList<double>{0, 3, 4}));
    expectChained(store);

    auto atEnd = videoClip(6, 1);  // the end of the last clip: appended
    ASSERT_TRUE(store.addAsset(atEnd));
    EXPECT_EQ(store.mainVideoTrackData()->dataArray().last(), atEnd);
    auto beyond = photoClip(100, 2);  // held by no clip: goes first
    ASSERT_TRUE(store.addAsset(beyond));
    EXPECT_EQ(store.getMainTrackItemAtIndex(0), beyond);
    // The two-second photo in front shifts everything: clips of 2, 3, 1, 2 and 1 seconds start at
    // 0, 2, 5, 6 and 8.
    EXPECT_EQ(mainStarts(store), (QList<double>{0, 2, 5, 6, 8}));
    expectChained(store);

    EXPECT_EQ(store.allPhotosOnMainTrack(), (QList<std::shared_ptr<ZQAVPhotoItem>>{beyond}));
    EXPECT_EQ(store.indexOfItem(three), 1);
    // A clip that is not on the main track gives kNotFound, while an item of another kind gives 0.
    // An answer of 0 alone does not prove that the item is the first main clip.
    EXPECT_EQ(store.indexOfItem(videoClip(0, 1)), ZQAVTimeLineDataManager::kNotFound);
    EXPECT_EQ(store.indexOfItem(PlainItem::create(0, 1)), 0);
    EXPECT_EQ(store.getMainTrackItemAtIndex(5), nullptr);
    EXPECT_EQ(store.getMainTrackItemAtIndex(-1), nullptr);
}

TEST_F(TrackStore, AddAssetFilesLayerItemsByClassAndRefusesOtherKinds) {
    // Runs from 1 to 3 s. The sticker runs from 2 to 4 s and belongs to the same kind of track, so
    // it cannot share track 7 and opens 13, while the caption goes to text track 9.
    auto pip = ZQAVVideoStackItem::create(QUrl(), range(0, 2), sec(1));
    auto sticker = ZQAVPhotoLayerItem::create(QUrl(), range(0, 2), sec(2));  // overlaps the video
    auto caption = ZQAVTextLayerItem::create(QStringLiteral("Hello"), 24, sec(0));
    ASSERT_TRUE(pip && sticker && caption);
    EXPECT_TRUE(store.addAsset(pip));
    EXPECT_EQ(pip->trackID(), 7);
    EXPECT_TRUE(store.addAsset(sticker));
    EXPECT_EQ(sticker->trackID(), 13);
    EXPECT_TRUE(store.addAsset(caption));
    EXPECT_EQ(caption->trackID(), 9);
    EXPECT_EQ(store.mainVideoTrackData()->count(), 0);
    EXPECT_CONSISTENT(store);

    const QString before = describe(store);
    // Overlay and filter items have no place in addAsset's sorting by class. It answers false and
    // must leave no half-made track behind.
    EXPECT_FALSE(store.addAsset(ZQAVOverLayerItem::create(QStringLiteral("rain"), sec(0))));
    EXPECT_FALSE(store.addAsset(ZQAVFilterItem::create(QStringLiteral("mono"), 3, sec(0))));
    EXPECT_EQ(describe(store), before);
}

TEST_F(TrackStore, ExchangeMovesOneClipAndRechainingFollows) {
    // order lists the original clip indexes in their expected new sequence.
    struct Case {
        int clips;
        int64_t from, to;
        QList<int> order;
    };
    // The clip is taken out and put back at the target index; it does not swap places. Moving 0 to
    // 2 among four clips leaves 1, 2, 3 and then gives 1, 2, 0, 3, where a swap would give 2, 1,
    // 0, 3.
    const Case cases[] = {
        {3, 2, 0, {2, 0, 1}}, {4, 0, 2, {1, 2, 0, 3}}, {3, 1, 0, {1, 0, 2}},
        {3, 0, 1, {1, 0, 2}}, {3, 1, 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        store.clear();
        QList<std::shared_ptr<ZQAVVideoItem>> clips;
        // Lengths of 1, 2, 3 and 4 seconds all differ, so start times left over from the old order
        // cannot pass as chained.
        for (int i = 0; i < c.clips; ++i) clips << appendClip(i + 1);
        ASSERT_TRUE(store.exchangeItemAtIndex(c.from, c.to));
        // Checked before re-chaining as well, because the store has to hold together between the
        // two calls.
        EXPECT_CONSISTENT(store);
        store.updateMainTrackItems();
        ZQAVTimelineTrack::ItemList expected;
        for (int index : c.order) expected << clips[index];
        EXPECT_EQ(store.mainVideoTrackData()->dataArray(), expected);
        expectChained(store);
    }
}

TEST_F(TrackStore, RechainingRepairsStartsThatAreNotNumbers) {
    auto first = appendClip(2);
    auto second = appendClip(3);
    // Re-chaining must build starts from clip order and durations alone. With an invalid start and
    // a stray 10 s, the result is still 0 and 0 + 2 = 2.
    first->setStartTime(media::Time::invalid());
    second->setStartTime(sec(10));
    store.updateMainTrackItems();
    EXPECT_EQ(mainStarts(store), (QList<double>{0, 2}));
    expectChained(store);
}

TEST_F(TrackStore, RemoveTakesTheItemOffTheTrackOfItsIdOnly) {
    auto clip = appendClip(2);
    auto later = appendClip(3);
    auto text = PlainItem::create(0, 1);
    store.addItem(text, ZQAVTimelineTrackTypeText);

    EXPECT_TRUE(store.removeAsset(text));
    EXPECT_EQ(store.trackWithTrackId(9)->count(), 0);
    EXPECT_TRUE(store.removeAsset(clip));
    EXPECT_CONSISTENT(store);
    // The remaining clip keeps its start at 2 s with a gap before it, so callers that remove a
    // main clip have to call updateMainTrackItems themselves.
    EXPECT_EQ(mainStarts(store), (QList<double>{2}));  // not re-chained by the removal
    store.updateMainTrackItems();
    expectChained(store);

    // Removal finds the track through the item's own ID. With 42 the clip is not found even though
    // it still sits on the main track, and the count stays 1.
    later->setTrackID(42);  // no such track: nothing happens
    EXPECT_FALSE(store.removeAsset(later));
    EXPECT_EQ(store.mainVideoTrackData()->count(), 1);
}

TEST_F(TrackStore, TrackOperationsMuteRemoveAndSetUp) {
    store.mutedTrackWithTrackId(11, true);
    EXPECT_TRUE(store.getAudioTrack()->isMuted());
    store.mutedTrackWithTrackId(99, true);  // no such track: nothing

    // Only the main track is protected from removal. Without track 11 the highest ID falls to 9
    // and there is no audio track to answer.
    EXPECT_TRUE(store.removeTrackWithTrackId(11));
    EXPECT_EQ(store.getAudioTrack(), nullptr);
    EXPECT_EQ(store.maxTrackId(), 9);
    EXPECT_CONSISTENT(store);

    auto main = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeMain, 1);
    auto text = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeText, 21);
    // The highest ID comes from the IDs present, not from the number of tracks: two tracks here,
    // yet 21.
    ASSERT_TRUE(store.setupWithTracks({main, text}));
    EXPECT_EQ(store.mainVideoTrackData(), main);
    EXPECT_EQ(store.maxTrackId(), 21);
    EXPECT_CONSISTENT(store);

    // Audio track 11 returns although it was removed and the list replaced since, and it still has
    // the mute flag set at the start.
    store.clear();  // back to the defaults, the mute state kept
    EXPECT_EQ(store.allTracks(), store.defaultTracks());
    EXPECT_EQ(store.mainVideoTrackData(), store.defaultTracks().first());
    EXPECT_TRUE(store.getAudioTrack()->isMuted());
    EXPECT_CONSISTENT(store);
}

TEST(TrackStoreSingleton, SharedManagerIsOneStore) {
    EXPECT_EQ(&ZQAVTimeLineDataManager::sharedManager(), &ZQAVTimeLineDataManager::sharedManager());
    // One store serves the whole process, so this count holds only if every test that adds tracks
    // to it also clears them.
    EXPECT_EQ(ZQAVTimeLineDataManager::sharedManager().allTracks().size(), 6);
    EXPECT_CONSISTENT(ZQAVTimeLineDataManager::sharedManager());
}
