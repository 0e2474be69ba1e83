// Transitions and filters that the store sets on main clips, one by one and in bulk.
#include "TrackTestSupport.h"

#include <QSet>

using namespace tracktest;

namespace {

// Adds a bulk clip builder to the store fixture. The tests compare the returned list with the main
// track index by index, so position i in the list must stay position i on the track.
class TrackEffects : public StoreTest {
  protected:
    // Each clip lasts one second, so on an empty track clip i runs from i to i + 1 seconds and a
    // lookup at 1.5 s lands on clip 1.
    QList<std::shared_ptr<ZQAVVideoItem>> appendClips(int count) {
        QList<std::shared_ptr<ZQAVVideoItem>> clips;
        for (int i = 0; i < count; ++i) clips << appendClip(1);
        return clips;
    }
};

// Takes the list by value so the dealt order in the caller stays as it was. Comparing a sorted
// deal with a code table works only while the table itself is in ascending order.
QList<int64_t> sorted(QList<int64_t> codes) {
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace

TEST_F(TrackEffects, TransitionOnItemLinksTheFollowingClipExceptForTheLast) {
    const auto clips = appendClips(3);
    const auto earlier = videoClip(0, 1);
    // Planting a link the store would not make lets the later check tell "left alone" apart from
    // "reset to null".
    clips[2]->setNextItem(earlier);

    store.addTransitionOnItem(clips[1], 0);  // type 0 on a middle clip
    EXPECT_EQ(clips[1]->transitionType(), 0);
    EXPECT_FALSE(clips[1]->containTransition());
    EXPECT_EQ(clips[1]->nextItem(), clips[2]);

    store.addTransitionOnItem(clips[2], 103);  // the last clip keeps its nextItem
    EXPECT_EQ(clips[2]->transitionType(), 103);
    EXPECT_TRUE(clips[2]->containTransition());
    EXPECT_EQ(clips[2]->nextItem(), earlier);

    const auto elsewhere = videoClip(0, 1);  // not on the main track: no link
    store.addTransitionOnItem(elsewhere, 2);
    EXPECT_TRUE(elsewhere->containTransition());
    EXPECT_EQ(elsewhere->nextItem(), nullptr);
}

TEST_F(TrackEffects, TransitionOnTheCurrentClipUsesTheLastLookup) {
    const auto clips = appendClips(3);
    // The lookup is part of the setup: it notes the current clip, and addTransition below takes no
    // clip argument but works on the noted one.
    ASSERT_EQ(store.tracksAtTime(sec(1.5)).size(), 1);
    EXPECT_EQ(store.currentVideoItem(), clips[1]);
    EXPECT_TRUE(store.addTransition(0));
    EXPECT_EQ(clips[1]->transitionType(), 0);
    EXPECT_TRUE(clips[1]->containTransition());  // set even for type 0 on this road
    EXPECT_EQ(clips[1]->nextItem(), clips[2]);

    // Type comes first and index second. Clip 0 changes although the last lookup noted clip 1, so
    // this call does not depend on the lookup.
    EXPECT_TRUE(store.addTransitionAtIndex(120, 0));
    EXPECT_EQ(clips[0]->transitionType(), 120);
    EXPECT_EQ(clips[0]->nextItem(), clips[1]);

    // Clearing must also forget the noted clip, otherwise the next call would still change a clip
    // that has left the timeline.
    store.clear();
    EXPECT_FALSE(store.addTransition(1));  // no current clip
}

TEST_F(TrackEffects, TransitionOnAllItemsSkipsTheLastClip) {
    const auto clips = appendClips(4);
    // Four clips have three joins, so clips 0 to 2 get the transition and clip 3, with nothing
    // after it, keeps type 0.
    store.addTransitionOnAllItems(105);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clips[i]->transitionType(), 105);
        EXPECT_TRUE(clips[i]->useAllTransition());
        EXPECT_TRUE(clips[i]->containTransition());
        EXPECT_EQ(clips[i]->nextItem(), clips[i + 1]);
    }
    EXPECT_EQ(clips[3]->transitionType(), 0);
    EXPECT_FALSE(clips[3]->useAllTransition());

    store.addTransitionOnAllItemsWithDuration(3, 1.5);
    EXPECT_EQ(clips[0]->transitionType(), 3);
    EXPECT_DOUBLE_EQ(clips[0]->transitionDuration(), 1.5);
    EXPECT_TRUE(clips[0]->containTransition());

    // Both flags go back to false, but the nextItem links stay. addTransition with type 0 differs:
    // it leaves containTransition set.
    store.addTransitionOnAllItemsWithDuration(0, 1.5);  // type 0 takes the transitions off again
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clips[i]->transitionType(), 0);
        EXPECT_FALSE(clips[i]->containTransition());
        EXPECT_FALSE(clips[i]->useAllTransition());
        EXPECT_EQ(clips[i]->nextItem(), clips[i + 1]);
    }
}

TEST_F(TrackEffects, RandomTransitionsDealEveryCodeOnceBeforeRepeating) {
    // Seventy clips give 69 joins: all 65 codes are dealt once and the first four come round
    // again.
    const auto clips = appendClips(70);
    store.randomwAddTransitionsOnAllItems();
    QList<int64_t> dealt;
    for (int i = 0; i < 65; ++i) dealt << clips[i]->transitionType();
    // Sorting removes the random order from the comparison; equality then means no code is missing
    // and none was dealt twice.
    EXPECT_EQ(sorted(dealt), ZQAVTimeLineDataManager::transitionCodes());
    EXPECT_EQ(ZQAVTimeLineDataManager::transitionCodes().size(), 65);
    // Clips 65 to 68 must match clips 0 to 3, so the second round reuses the same order instead of
    // shuffling anew.
    for (int i = 0; i + 65 < 69; ++i) EXPECT_EQ(clips[i + 65]->transitionType(), clips[i]->transitionType());
    for (int i = 0; i < 69; ++i) {
        EXPECT_TRUE(clips[i]->containTransition());
        EXPECT_FALSE(clips[i]->useAllTransition());
        EXPECT_EQ(clips[i]->nextItem(), clips[i + 1]);
    }
    EXPECT_EQ(clips[69]->transitionType(), 0);
    EXPECT_FALSE(clips[69]->containTransition());
}

TEST_F(TrackEffects, RandomFiltersRepeatEvery54Clips) {
    // A filter needs no following clip, so all 60 get one: 54 different codes, then clips 54 to 59
    // repeat clips 0 to 5.
    const auto clips = appendClips(60);
    store.randomAddFilterOnAllItems();
    QList<int64_t> dealt;
    for (int i = 0; i < 54; ++i) dealt << clips[i]->filterType();
    EXPECT_EQ(sorted(dealt), ZQAVTimeLineDataManager::filterCodes());
    EXPECT_EQ(ZQAVTimeLineDataManager::filterCodes().size(), 54);
    for (int i = 0; i + 54 < 60; ++i) EXPECT_EQ(clips[i + 54]->filterType(), clips[i]->filterType());
    for (const auto& clip : clips) EXPECT_FALSE(clip->useAllFilter());
}

TEST_F(TrackEffects, FiltersOnAllClipsByCodeOrByImageName) {
    const auto clips = appendClips(3);
    store.addFilterOnAllItemsWithType(7);
    for (const auto& clip : clips) {
        EXPECT_EQ(clip->filterType(), 7);
        EXPECT_TRUE(clip->useAllFilter());
    }
    // A given image name wins over the code: the 9 is not stored and the type drops to 0,
    // replacing the 7 set before. Without a name, as in the call further down, the code is stored
    // and the old name goes.
    store.addFilterOnAllItemsWithTypeWithImageName(9, QStringLiteral("lut_warm"));
    for (const auto& clip : clips) {
        EXPECT_EQ(clip->filterName(), QStringLiteral("lut_warm"));
        EXPECT_EQ(clip->filterType(), 0);
    }
    store.addFilterOnAllItemsWithTypeWithImageName(110, QString());
    for (const auto& clip : clips) {
        EXPECT_EQ(clip->filterType(), 110);
        EXPECT_TRUE(clip->filterName().isEmpty());
    }

    // Raises the remaining flags first so that removeAllselected has something to clear. The bulk
    // transition skips the last clip, whose transition flag is therefore false already.
    for (const auto& clip : clips) clip->setAllUserAdjust(true);
    store.addTransitionOnAllItems(2);
    store.removeAllselected();
    for (const auto& clip : clips) {
        EXPECT_FALSE(clip->useAllFilter());
        EXPECT_FALSE(clip->useAllTransition());
        EXPECT_FALSE(clip->allUserAdjust());
    }
}
