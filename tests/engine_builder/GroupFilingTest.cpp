// Items filed as the application groups them: each group ends on one engine track of its own with its
// media where its items lie, the sound inputs follow (silent on a muted track), and a group the builder
// must refuse changes nothing.
#include "BuilderTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"

using namespace buildertest;

namespace {

using ItemList = ZQAVTimelineTrack::ItemList;

// The audio tracks' items, track by track, as IDs; empty tracks left out.
QList<QList<int32_t>> audioLayout(const ZQAVTimeLineDataManager& store, const ItemList& named) {
    QList<QList<int32_t>> layout;
    for (const auto& track : store.tracksWithType(ZQAVTimelineTrackTypeAudio)) {
        QList<int32_t> ids;
        for (const auto& item : track->dataArray()) ids.append(int32_t(named.indexOf(item)));
        if (!ids.isEmpty()) layout.append(ids);
    }
    return layout;
}

}  // namespace

// As a detach leaves it: the sound appended after the default audio track's last clip, then given a
// place in a gap of that track with the plain setter; filed with the track's clips, its media follows.
TEST_F(BuilderTest, ADetachedSoundFiledWithATracksClipsMovesItsMediaIntoTheGap) {
    builder->addAsset(video(0, 0, 2));
    auto clip = video(2, 0, 2);
    builder->addAsset(clip);
    auto early = audio(0, 0, 1), late = audio(5, 0, 1);
    builder->addAsset(early);
    builder->addAsset(late);
    const auto sound = clip->separateAudio();
    ASSERT_TRUE(sound);
    ASSERT_NEAR(sound->startTime().seconds(), 6, 1e-3);
    expectConsistent("detached");

    sound->setStartTime(sec(1.5));  // the gap between the two clips
    const int posts = updatePlayerPosts;
    EXPECT_TRUE(builder->fileItemsInGroups({{early, sound, late}}));
    EXPECT_EQ(updatePlayerPosts, posts + 1);
    EXPECT_EQ(sound->trackID(), early->trackID());
    EXPECT_EQ(store->trackWithTrackId(early->trackID())->dataArray(), (ItemList{early, sound, late}));
    EXPECT_TRUE(presentedAt(composition(), early->trackID(), 2).media);
    EXPECT_FALSE(presentedAt(composition(), early->trackID(), 6.5).media) << "nothing left where it was";
    EXPECT_FALSE(presentedAt(composition(), 2, 3).media) << "the main sound stays silent over the clip";
    expectConsistent("filed in the gap");
}

// Groups that differ from the engine's tracks: each ends on a track of its own, keeping the track most of
// its clips lie on, and a group whose track holds a clip no group names takes another track.
TEST_F(BuilderTest, GroupsEndOnTracksOfTheirOwn) {
    auto a = audio(0, 0, 1), b = audio(2, 0, 1), c = audio(4, 0, 1), d = audio(0.5, 0, 1);
    for (const auto& item : {a, b, c, d}) builder->addAsset(item);
    const ItemList named{a, b, c, d};
    // First fit: a, b, c share the default track; d overlaps a and gets a track of its own.
    ASSERT_EQ(audioLayout(*store, named), (QList<QList<int32_t>>{{0, 1, 2}, {3}}));
    const int32_t first = a->trackID(), second = d->trackID();

    EXPECT_TRUE(builder->fileItemsInGroups({{a, c}, {d, b}}));
    EXPECT_EQ(audioLayout(*store, named), (QList<QList<int32_t>>{{0, 2}, {3, 1}}));
    EXPECT_EQ(a->trackID(), first) << "the track most of the group's clips lay on";
    EXPECT_EQ(b->trackID(), second);
    EXPECT_FALSE(presentedAt(composition(), first, 2.5).media) << "b's media left the first track";
    expectConsistent("two groups");

    // {c} alone cannot keep a track that also holds a, which no group names: a new track takes it.
    const int32_t highest = store->maxTrackId();
    EXPECT_TRUE(builder->fileItemsInGroups({{c}}));
    EXPECT_EQ(c->trackID(), highest + 2);
    EXPECT_EQ(a->trackID(), first);
    expectConsistent("a track of its own");

    // Back together; the emptied track is taken again by the next group alone.
    EXPECT_TRUE(builder->fileItemsInGroups({{a, c}}));
    EXPECT_EQ(c->trackID(), first);
    EXPECT_TRUE(builder->fileItemsInGroups({{d, b}, {c}}));
    EXPECT_EQ(store->trackWithTrackId(highest + 2)->dataArray(), ItemList{c}) << "the empty track, not a new one";
    expectConsistent("the empty track reused");
}

// A clip filed onto a muted track goes silent there, and the track it left is built again without it.
TEST_F(BuilderTest, AClipFiledOntoAMutedTrackIsSilent) {
    auto a = audio(0, 0, 1), b = audio(0.5, 0, 1), c = audio(3, 0, 1);
    for (const auto& item : {a, b, c}) builder->addAsset(item);
    ASSERT_NE(a->trackID(), b->trackID());
    ASSERT_EQ(c->trackID(), a->trackID());
    builder->setAudioWithTrackIdIsMuted(b->trackID(), true);
    ASSERT_NEAR(input(b->trackID())->volumeAtTime(sec(1)), 0.0, 1e-3);
    ASSERT_NEAR(input(a->trackID())->volumeAtTime(sec(3.5)), 1.0, 1e-3);

    EXPECT_TRUE(builder->fileItemsInGroups({{a}, {b, c}}));
    EXPECT_EQ(c->trackID(), b->trackID());
    EXPECT_NEAR(input(c->trackID())->volumeAtTime(sec(3.5)), 0.0, 1e-3) << "silent on the muted track";
    EXPECT_TRUE(presentedAt(composition(), c->trackID(), 3.5).media);
    EXPECT_FALSE(presentedAt(composition(), a->trackID(), 3.5).media);
    expectConsistent("onto the muted track");
}

// Layers have no media to move: items that only swapped places are put back in start order.
TEST_F(BuilderTest, LayersThatSwappedPlacesAreFiledInStartOrder) {
    auto first = ZQAVOverLayerItem::create(QStringLiteral("ss"), sec(0));
    auto second = ZQAVOverLayerItem::create(QStringLiteral("ss"), sec(10));
    for (const auto& item : {first, second}) {
        item->setTimeRange(range(0, 4));
        builder->addAsset(item);
    }
    drain();
    ASSERT_EQ(first->trackID(), second->trackID());
    first->setStartTime(sec(10));
    second->setStartTime(sec(0));
    EXPECT_TRUE(builder->fileItemsInGroups({{first, second}}));
    EXPECT_EQ(store->trackWithTrackId(first->trackID())->dataArray(), (ItemList{second, first}));
    expectConsistent("swapped");
}

// Refused groups leave their items, their media and the inputs as they were; the others are filed.
TEST_F(BuilderTest, AGroupTheBuilderMustRefuseChangesNothing) {
    auto main = video(0, 0, 2);
    builder->addAsset(main);
    auto a = audio(0, 0, 1), b = audio(0.5, 0, 1), c = audio(3, 0, 1);
    for (const auto& item : {a, b, c}) builder->addAsset(item);
    auto stray = audio(6, 0, 1);  // never added
    auto stack = pip(5, 0, 1);
    builder->addAsset(stack);
    const ItemList named{a, b, c};
    const auto before = audioLayout(*store, named);
    struct Case {
        const char* what;
        QList<ItemList> groups;
    };
    const Case cases[] = {
        {"overlapping clips", {{a, b}}},
        {"a main clip", {{a, main}}},
        {"a clip the store does not hold", {{a, stray}}},
        {"two track types", {{c, stack}}},
        {"a clip in two groups", {{a, c}, {a}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const int posts = updatePlayerPosts;
        EXPECT_FALSE(builder->fileItemsInGroups(each.groups));
        EXPECT_EQ(audioLayout(*store, named), before);
        EXPECT_EQ(updatePlayerPosts, posts);
        expectConsistent(each.what);
    }
    // Beside a refused group, a good one is filed.
    EXPECT_FALSE(builder->fileItemsInGroups({{a, b}, {b, c}}));
    EXPECT_EQ(c->trackID(), b->trackID());
    expectConsistent("one of two filed");
}
