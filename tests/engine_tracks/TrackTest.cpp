// One engine track: its current and next item, where a new item fits, the item at a time, refused edits
// and the archive form.
#include "TrackTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrack.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

using namespace tracktest;

namespace {

// Each pair is a start and a duration, not a start and an end: {6, 2} covers 6 to 8 s. Items are
// appended as listed, so spans have to be given in time order.
std::shared_ptr<ZQAVTimelineTrack> trackWith(const QList<std::pair<double, double>>& spans) {
    auto track = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeStack, 7);
    for (const auto& [start, duration] : spans) track->appendAsset(PlainItem::create(start, duration));
    return track;
}

}  // namespace

TEST(TimelineTrack, CurrentAndNextItemFollowTheIndexAndStayInsideTheList) {
    auto track = ZQAVTimelineTrack::create();
    EXPECT_EQ(track->trackID(), 0);
    EXPECT_EQ(track->trackType(), 0);
    EXPECT_EQ(track->currentIndex(), 0);
    // Index 0 is already past the end of an empty list, so the answer is null and not an access
    // out of range.
    EXPECT_EQ(track->currentItem(), nullptr);
    EXPECT_EQ(track->nextItem(), nullptr);

    track = trackWith({{0, 2}, {2, 2}});
    const auto items = track->dataArray();
    EXPECT_EQ(track->currentItem(), items[0]);
    EXPECT_EQ(track->nextItem(), items[1]);
    track->setCurrentIndex(1);
    EXPECT_EQ(track->currentItem(), items[1]);
    EXPECT_EQ(track->nextItem(), nullptr);  // the last item has no next
    track->setCurrentIndex(2);              // equal to the count
    EXPECT_EQ(track->currentItem(), nullptr);
    // The next item is the one at index + 1. From -1 that is item 0, so there is a next item
    // although there is no current one.
    track->setCurrentIndex(-1);
    EXPECT_EQ(track->currentItem(), nullptr);
    EXPECT_EQ(track->nextItem(), items[0]);
}

TEST(TimelineTrack, HaveSpaceForTheItemFindsTheGapOrRefusesAnOverlap) {
    // expected is the index at which the item should be inserted, or -1 where it would overlap.
    struct Case {
        const char* what;
        QList<std::pair<double, double>> existing;
        double start, duration;
        int64_t expected;
    };
    // With items at 0 to 4 and 6 to 8 s, a two-second item at 4 ends exactly at 6 and fits at
    // index 1. At 7.5 it would run to 9.5 and cut into the last item, giving -1.
    const Case cases[] = {
        {"empty track", {}, 3, 1, 0},
        {"the gap between two items, touching both", {{0, 4}, {6, 2}}, 4, 2, 1},
        {"after the last item", {{0, 4}, {6, 2}}, 8, 1, 2},
        {"overlapping the first item", {{0, 4}, {6, 2}}, 3, 2, -1},
        {"overlapping the last item", {{0, 4}, {6, 2}}, 7.5, 2, -1},
        {"in front of the first item, touching it", {{1, 2}}, 0, 1, 0},
        {"past a gap after the last item", {{0, 1}}, 5, 1, 1},
        {"covering an item entirely", {{2, 1}}, 1, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto track = trackWith(c.existing);
        EXPECT_EQ(track->haveSpaceForTheItem(PlainItem::create(c.start, c.duration)), c.expected);
    }
}

// An item answers from its start up to but not including its end, unlike timeRangeContainTime,
// where both ends count. Items that touch therefore never both claim the same instant.
TEST(TimelineTrack, ItemFromTrackTimeIncludesTheStartAndExcludesTheEnd) {
    auto track = trackWith({{0, 2}, {4, 2}});
    const auto items = track->dataArray();
    EXPECT_EQ(track->itemFromTrackTime(sec(0)), items[0]);
    EXPECT_EQ(track->itemFromTrackTime(sec(1.999)), items[0]);
    EXPECT_EQ(track->itemFromTrackTime(sec(2)), nullptr);  // the end, followed by a gap
    EXPECT_EQ(track->itemFromTrackTime(sec(4)), items[1]);
    EXPECT_EQ(track->itemFromTrackTime(sec(6)), nullptr);
    EXPECT_EQ(track->itemFromTrackTime(media::Time::invalid()), nullptr);
}

TEST(TimelineTrack, RefusedInsertionsChangeNothing) {
    auto track = trackWith({{0, 1}, {1, 1}});
    // A copy of the list, so it keeps the old contents to compare with after the refused calls.
    const auto before = track->dataArray();
    // With two items, 0 to 2 are valid insertion points and 3 is the first one refused.
    EXPECT_FALSE(track->insertAsset(PlainItem::create(5, 1), 3));
    EXPECT_FALSE(track->insertAsset(PlainItem::create(5, 1), -1));
    EXPECT_FALSE(track->insertAsset(nullptr, 0));
    EXPECT_FALSE(track->appendAsset(nullptr));
    // Removal goes by identity: this new item has the same span as the first one on the track but
    // is a different object, so nothing is taken off.
    EXPECT_FALSE(track->removeAsset(PlainItem::create(0, 1)));
    EXPECT_EQ(track->dataArray(), before);

    auto item = PlainItem::create(5, 1);
    EXPECT_TRUE(track->insertAsset(item, 2));  // at the count: appended
    EXPECT_EQ(track->dataArray().last(), item);
    track->removeAllObjects();
    EXPECT_EQ(track->count(), 0);
}

TEST(TimelineTrack, ArchiveKeepsItemsIdAndTypeButNotTheLookupState) {
    auto track = ZQAVTimelineTrack::create(ZQAVTimelineTrackTypeText, 9);
    auto first = ZQAVAudioItem::create(QUrl(), range(0, 2), sec(1));
    auto second = ZQAVAudioItem::create(QUrl(), range(0, 3), sec(5));
    track->appendAsset(first);
    track->appendAsset(second);
    // Index and mute get values other than their defaults, so finding 0 and false after decoding
    // shows that neither was carried over.
    track->setCurrentIndex(1);
    track->setIsMuted(true);

    const core::ArchivingResult archived =
        core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(track));
    ASSERT_TRUE(archived.ok()) << archived.error.message.toStdString();
    const core::UnarchivingResult read = core::KeyedUnarchiver::unarchive(archived.data);
    ASSERT_TRUE(read.ok()) << read.error.message.toStdString();
    const auto decoded = core::objectFromVariant<ZQAVTimelineTrack>(read.root);
    // Stops the test here if the root is not a track, since the checks below dereference it.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->trackID(), 9);
    EXPECT_EQ(decoded->trackType(), ZQAVTimelineTrackTypeText);
    EXPECT_EQ(decoded->currentIndex(), 0);
    EXPECT_FALSE(decoded->isMuted());
    ASSERT_EQ(decoded->count(), 2);
    EXPECT_EQ(decoded->dataArray()[0]->startTime(), sec(1));
    EXPECT_EQ(decoded->dataArray()[1]->startTime(), sec(5));
    EXPECT_EQ(decoded->dataArray()[1]->timeRange().duration, sec(3));
}

namespace {

// Writes what a damaged track archive would hold: a "trackItems" list with something that is no item.
class ForgedTrack : public core::Codable {
  public:
    // Borrowing the real track's class name makes the unarchiver hand this data to the track's own
    // decoding.
    QString archivedClassName() const override { return QStringLiteral("ZQAVTimelineTrack"); }
    // Uses the keys the track itself reads, so the item list is what the decoder has to object to
    // and not a missing or misnamed entry.
    void encode(core::KeyedArchiver& coder) const override {
        coder.encodeObject(items, ZQAVTimelineTrack::kTrackItemsKey);
        coder.encodeInteger(9, ZQAVTimelineTrack::kTrackIDKey);
    }
    // A variant and not a list, so that a test can also store a value that is no list at all.
    QVariant items;
};

}  // namespace

TEST(TimelineTrack, ArchiveWithForeignEntriesIsRefusedWithAnError) {
    // Two kinds of damage: a proper list whose entry is not an item, and a plain string where the
    // list should be.
    const QVariant forged[] = {QVariantList{QStringLiteral("not an item")},
                               QVariant(QStringLiteral("a string"))};
    for (const QVariant& items : forged) {
        auto track = std::make_shared<ForgedTrack>();
        track->items = items;
        const auto archived = core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(track));
        // Writing has to succeed, otherwise the failure below could come from the archiver and say
        // nothing about decoding.
        ASSERT_TRUE(archived.ok());
        const auto read = core::KeyedUnarchiver::unarchive(archived.data);
        EXPECT_FALSE(read.ok());
        // The whole read fails with an error the caller can see; the track does not come back with
        // the foreign entries silently dropped.
        EXPECT_EQ(read.error.code, int(core::ArchiveErrorCode::BadObject));
    }
}
