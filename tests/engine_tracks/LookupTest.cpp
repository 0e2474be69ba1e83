// The per-frame lookup: which tracks answer at a time, which item is current at the boundaries, how the
// main track follows composition track 1, and that answers come from the published snapshot only.
#include "TrackTestSupport.h"

using namespace tracktest;

namespace {

using TrackLookup = StoreTest;

QList<int32_t> idsOf(const QList<ZQAVTrackRecord>& records) {
    QList<int32_t> ids;
    for (const auto& record : records) ids << record.trackID();
    return ids;
}

}  // namespace

TEST(TimeRangeContainTime, BothEndsCountAndInvalidInputIsOutside) {
    const media::TimeRange r = range(2, 3);
    EXPECT_TRUE(ZQAVTimeLineDataManager::timeRangeContainTime(r, sec(2)));
    EXPECT_TRUE(ZQAVTimeLineDataManager::timeRangeContainTime(r, sec(5)));
    EXPECT_TRUE(
        ZQAVTimeLineDataManager::timeRangeContainTime(r, media::Time::make(5, 1)));  // other timescale
    EXPECT_TRUE(ZQAVTimeLineDataManager::timeRangeContainTime(r, sec(3.5)));
    EXPECT_FALSE(ZQAVTimeLineDataManager::timeRangeContainTime(r, sec(5.001)));
    EXPECT_FALSE(ZQAVTimeLineDataManager::timeRangeContainTime(r, sec(1.999)));
    EXPECT_FALSE(ZQAVTimeLineDataManager::timeRangeContainTime(r, media::Time::invalid()));
    EXPECT_FALSE(ZQAVTimeLineDataManager::timeRangeContainTime(media::TimeRange::invalid(), sec(2)));
}

TEST_F(TrackLookup, WhereOneItemEndsAndTheNextBeginsTheFirstIsCurrent) {
    auto a = PlainItem::create(0, 4);
    auto b = PlainItem::create(4, 2);
    store.addItem(a, ZQAVTimelineTrackTypeStack);
    store.addItem(b, ZQAVTimelineTrackTypeStack);

    struct Case {
        double at;
        std::shared_ptr<ZQAVBaseItem> current, next;
    };
    const Case cases[] = {{0, a, b}, {4, a, b}, {4.5, b, nullptr}, {6, b, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const auto records = store.tracksAtTime(sec(c.at));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].trackID(), 7);
        EXPECT_EQ(records[0].trackType(), ZQAVTimelineTrackTypeStack);
        EXPECT_EQ(records[0].currentItem(), c.current);
        EXPECT_EQ(records[0].nextItem(), c.next);
        EXPECT_EQ(store.trackWithTrackId(7)->currentItem(), c.current);  // noted on the track
    }
    EXPECT_TRUE(store.tracksAtTime(sec(6.01)).isEmpty());
}

TEST_F(TrackLookup, AnswersTheTracksWithItemsInStoreOrder) {
    appendClip(3);
    appendClip(3);
    auto title = PlainItem::create(1, 4);
    auto music = PlainItem::create(0, 2);
    store.addItem(title, ZQAVTimelineTrackTypeText);
    store.addItem(music, ZQAVTimelineTrackTypeAudio);
    store.addItem(PlainItem::create(5, 1), ZQAVTimelineTrackTypeFilter);

    EXPECT_EQ(idsOf(store.tracksAtTime(sec(2.5))), (QList<int32_t>{1, 9}));
    EXPECT_EQ(idsOf(store.tracksAtTime(sec(1.5))), (QList<int32_t>{1, 9, 11}));
    const auto records = store.tracksAtTime(sec(5.5));
    EXPECT_EQ(idsOf(records), (QList<int32_t>{1, 3}));
    for (const auto& record : records) EXPECT_TRUE(record.currentItem());
}

TEST_F(TrackLookup, MainTrackFollowsTheSegmentsOfCompositionTrackOne) {
    auto first = appendClip(3);
    auto second = appendClip(2);

    struct Case {
        double at;
        std::shared_ptr<ZQAVBaseItem> current, next;  // current null: the main track is not listed
    };
    const Case cases[] = {
        {0, first, second},      {2.99, first, second},
        {3, second, nullptr},                            // a clip's first instant belongs to that clip
        {4.99, second, nullptr}, {5, nullptr, nullptr},  // the end instant of the timeline: no segment there
        {-1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const auto records = store.tracksAtTime(sec(c.at));
        if (!c.current) {
            EXPECT_TRUE(records.isEmpty());
            continue;
        }
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].trackType(), ZQAVTimelineTrackTypeMain);
        EXPECT_EQ(records[0].currentItem(), c.current);
        EXPECT_EQ(records[0].nextItem(), c.next);
        EXPECT_EQ(store.currentVideoItem(), c.current);
    }
}

TEST_F(TrackLookup, MainClipsOutOfStepWithTheSegmentsStillAnswerAClip) {
    // Clips 0-1, 1-3, 3-5 against two segments 0-4 and 4-5.
    auto c0 = videoClip(0, 1), c1 = videoClip(1, 2), c2 = videoClip(3, 2);
    for (const auto& clip : {c0, c1, c2}) ASSERT_TRUE(store.addAsset(clip));
    ASSERT_EQ(mainStarts(store), (QList<double>{0, 1, 3}));
    layOnTrack1(range(0, 4));
    layOnTrack1(range(4, 1));
    store.publish();

    // Segment 0 names c0, which does not hold 2 s: the first later clip that does is current.
    auto records = store.tracksAtTime(sec(2));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].currentItem(), c1);
    EXPECT_EQ(records[0].nextItem(), c2);
    // Segment 1 names c1, which does not hold 4.5 s, and c2 does.
    records = store.tracksAtTime(sec(4.5));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].currentItem(), c2);
}

TEST_F(TrackLookup, MainTrackIsLeftOutWithoutSegmentsOrWithoutClips) {
    auto clip = appendClip(2);
    store.setVideoTrack(nullptr);
    EXPECT_TRUE(store.tracksAtTime(sec(1)).isEmpty());

    store.setVideoTrack(track1);
    ASSERT_EQ(store.tracksAtTime(sec(1)).size(), 1);
    // Segments still on composition track 1 but no clip on the main track: nothing to draw.
    store.clear();
    EXPECT_TRUE(store.tracksAtTime(sec(1)).isEmpty());
}

TEST_F(TrackLookup, AnswersComeFromTheLastPublishedSnapshot) {
    auto first = appendClip(2);
    const auto before = store.tracksAtTime(sec(1));
    ASSERT_EQ(before.size(), 1);

    // The builder edits composition track 1 without the store: the lookup keeps the published segments.
    auto second = videoClip(0, 2);
    layOnTrack1(range(0, 2));
    EXPECT_EQ(store.tracksAtTime(sec(3)).size(), 0);

    {
        ZQAVTimeLineDataManager::PublishBatch batch(store);
        second->setStartTime(sec(2));
        ASSERT_TRUE(store.addAsset(second));
        store.exchangeItemAtIndex(1, 0);
        store.updateMainTrackItems();
        // Nothing of the edit shows until the batch ends.
        const auto during = store.tracksAtTime(sec(1));
        ASSERT_EQ(during.size(), 1);
        EXPECT_EQ(during[0].currentItem(), first);
        EXPECT_EQ(during[0].nextItem(), nullptr);
    }
    const auto after = store.tracksAtTime(sec(1));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].currentItem(), second);
    EXPECT_EQ(after[0].nextItem(), first);
    // Records handed out earlier are values of their own.
    EXPECT_EQ(before[0].currentItem(), first);
    EXPECT_EQ(before[0].nextItem(), nullptr);
    expectChained(store);
}

TEST_F(TrackLookup, AnItemMovedWithoutTheStoreShowsAtTheNextPublish) {
    auto title = PlainItem::create(0, 2);
    store.addItem(title, ZQAVTimelineTrackTypeText);
    title->setStartTime(sec(5));
    EXPECT_EQ(store.tracksAtTime(sec(1)).size(), 1);  // the published place
    store.checkSpaceForItem(title);
    EXPECT_TRUE(store.tracksAtTime(sec(1)).isEmpty());
    EXPECT_EQ(store.tracksAtTime(sec(6)).size(), 1);
}

TEST_F(TrackLookup, FrozenCopyAnswersAsTheTimelineWasWhenItWasTaken) {
    const auto first = appendClip(2);
    const auto second = appendClip(3);
    store.addTransitionOnItem(first, 101);
    first->setSaturation(0.25);
    first->setGlTransition(reinterpret_cast<ZQOpenglHandle>(0x1));  // the live clip's own handle
    auto filter = PlainItem::create(1, 2, "filter");
    store.addItem(filter, ZQAVTimelineTrackTypeFilter);

    auto frozenTrack1 = composition->copy()->trackWithTrackID(1);
    const auto frozen = store.frozenCopy(frozenTrack1);
    ASSERT_NE(frozen, nullptr);
    ASSERT_EQ(frozen->allTracks().size(), store.allTracks().size());
    for (int i = 0; i < store.allTracks().size(); ++i) {
        EXPECT_EQ(frozen->allTracks()[i]->trackID(), store.allTracks()[i]->trackID());
        EXPECT_EQ(frozen->allTracks()[i]->count(), store.allTracks()[i]->count());
    }
    EXPECT_CONSISTENT(*frozen);

    // Edits after the copy: colour, transition, a trim, a removal and a new track's item.
    first->setSaturation(1.0);
    first->setGlTransition(nullptr);
    store.addTransitionOnItem(first, 0);
    ASSERT_TRUE(store.removeAsset(second));
    store.updateMainTrackItems();
    mirrorMainTrack();
    store.addItem(PlainItem::create(0, 9), ZQAVTimelineTrackTypeFilter);

    struct Case {
        double at;
        int mainIndex;  // the frozen main clip current then
    };
    for (const Case& c : {Case{1.0, 0}, Case{3.0, 1}, Case{4.5, 1}}) {
        SCOPED_TRACE(c.at);
        const auto records = frozen->tracksAtTime(sec(c.at));
        ASSERT_FALSE(records.isEmpty());
        EXPECT_EQ(records[0].trackType(), ZQAVTimelineTrackTypeMain);
        EXPECT_EQ(records[0].currentIndex(), c.mainIndex);
        const auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(records[0].currentItem());
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(clip, first);
        EXPECT_NE(clip, second);
        EXPECT_EQ(clip->trackID(), 1);
        if (c.mainIndex == 0) {
            EXPECT_DOUBLE_EQ(clip->saturation(), 0.25);
            EXPECT_TRUE(clip->containTransition());
            EXPECT_EQ(clip->transitionType(), 101);
            EXPECT_EQ(clip->glTransition(), nullptr);  // never the live clip's handle
            EXPECT_NE(records[0].nextItem(), nullptr);
        } else {
            EXPECT_EQ(clip->startTime(), sec(2));
            EXPECT_EQ(clip->timeRange(), range(0, 3));
        }
        // The filter item as it was; the one added later is not there.
        int filters = 0;
        for (const auto& record : records) filters += record.trackType() == ZQAVTimelineTrackTypeFilter;
        EXPECT_EQ(filters, c.at >= 1 && c.at <= 3 ? 1 : 0);
    }
    // The live store answers the edited timeline: nothing on the main track after 2 s.
    for (const auto& record : store.tracksAtTime(sec(3.0)))
        EXPECT_NE(record.trackType(), ZQAVTimelineTrackTypeMain);
}
