// The main thread edits the track store and composition track 1 — clips added, removed and moved, layer
// items placed, moved and removed, transitions set, everything cleared — while two threads run the
// per-frame lookup as compositors do. Every answer must be whole: each record has its item, the main
// track comes first, no track twice. Run under ThreadSanitizer, any unguarded shared access is reported.
#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <random>
#include <thread>

namespace {

media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}
media::TimeRange range(double start, double duration) {
    return {sec(start), sec(duration)};
}

// An item that is no ZQAVMainItem, so the lookup threads' cast to that type gives null for it and
// they read its range alone.
class LayerItem : public ZQAVBaseItem {
  public:
    static std::shared_ptr<LayerItem> create(double start, double duration) {
        return makeItem<LayerItem>(
            [&](LayerItem& item) { item.initWithAssetURLTimeRange(QUrl(), range(0, duration), sec(start)); });
    }
    QString archivedClassName() const override { return QStringLiteral("LayerItem"); }

  private:
    friend class ZQAVBaseItem;
    LayerItem() = default;
};

// What the lookup threads saw that they must never see.
struct Violations {
    // Both lookup threads add to the same counters, hence the atomics.
    std::atomic<int> missingItem{0}, mainNotFirst{0}, trackTwice{0}, badRange{0};
    int total() const { return missingItem + mainNotFirst + trackTwice + badRange; }
};

// Body of each lookup thread. The seed differs per thread, so the two ask for different sequences
// of times.
void lookUp(ZQAVTimeLineDataManager& store, std::atomic<bool>& stop, std::atomic<int>& lookups,
            Violations& seen, unsigned seed) {
    std::mt19937 random(seed);
    // Covers times before zero and past the content: twelve clips of under 3 s end before 36 s,
    // and layers start before 30 s and last under 6 s.
    std::uniform_real_distribution<double> at(-1.0, 40.0);
    while (!stop.load()) {
        const auto records = store.tracksAtTime(sec(at(random)));
        QSet<int32_t> ids;
        for (int i = 0; i < records.size(); ++i) {
            const ZQAVTrackRecord& record = records[i];
            if (!record.currentItem()) {
                // The checks below read through the item, so a record without one is counted and
                // skipped.
                ++seen.missingItem;
                continue;
            }
            if (record.trackType() == ZQAVTimelineTrackTypeMain && i != 0) ++seen.mainNotFirst;
            if (ids.contains(record.trackID())) ++seen.trackTwice;
            ids.insert(record.trackID());
            // Read the items as the compositor does, while the main thread edits them.
            if (!record.currentItem()->insertRange().isValid()) ++seen.badRange;
            // The results are thrown away; the calls matter because they read clip state that the
            // main thread may be changing.
            if (auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(record.currentItem())) {
                (void)clip->transitionType();
                (void)clip->containTransition();
                (void)clip->nextItem();
            }
        }
        // Counted after the records have been checked, so the total stands for finished lookups.
        ++lookups;
    }
}

// Makes all the edits, from the main thread alone, so its own members need no guarding. It keeps
// track 1 in line with the main clips, and layers_ in line with the layer items the store has
// accepted.
class Editor {
  public:
    explicit Editor(ZQAVTimeLineDataManager& store) : store_(store) {
        source_ = media::Asset::forUrl(testsupport::fixture("clip_noaudio.mp4"));
        track1_ = composition_->addMutableTrackWithMediaType(media::MediaType::Video, 1);
        store_.setVideoTrack(track1_);
    }

    bool ready() const { return source_ != nullptr; }

    void step() {
        // Two draws in ten append a clip and two add a layer, against one each for removing them,
        // so the timeline tends to fill up to its limits. Clearing needs a second draw of one in
        // twenty, about one step in 200, which leaves long stretches with a full store.
        switch (random_() % 10) {
            case 0:
            case 1:
                appendClip();
                break;
            case 2:
                removeClip();
                break;
            case 3:
                moveClip();
                break;
            case 4:
            case 5:
                addLayer();
                break;
            case 6:
                moveLayer();
                break;
            case 7:
                removeLayer();
                break;
            case 8:
                store_.addTransitionOnAllItems(int64_t(random_() % 7));
                break;
            default:
                if (random_() % 20 == 0)
                    clearAll();
                else
                    store_.randomAddFilterOnAllItems();
        }
        (void)store_.currentVideoItem();  // reads the index the lookup threads note
    }

  private:
    double pick(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }

    // Composition track 1 again from the main clips, as the builder keeps it.
    void layTrack1() {
        // The old segments go first, since every clip is laid anew below; an empty track has no
        // range to remove.
        if (track1_->end() > media::Time::zero())
            (void)track1_->removeTimeRange(media::TimeRange::make(media::Time::zero(), track1_->end()));
        const auto video = source_->tracksWithMediaType(media::MediaType::Video).value(0);
        for (const auto& clip : store_.mainVideoTrackData()->dataArray()) {
            const media::TimeRange place = clip->insertRange();
            (void)track1_->insertTimeRange(range(0, 1), source_, video.trackID(), place.start);
            (void)track1_->scaleTimeRange({place.start, sec(1)}, place.duration);
        }
    }

    void appendClip() {
        // The limit keeps the main track within the times the lookup threads ask for.
        if (store_.mainVideoTrackData()->count() >= 12) return;
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        // The new clip starts where track 1 ends, which is the end of the main clips only because
        // the other edits of the main track update track 1 too.
        auto clip = ZQAVVideoItem::create(QUrl(), range(0, pick(0.5, 3)), track1_->end());
        clip->setTrackID(1);
        // The store takes the clip before track 1 is laid again, because layTrack1 reads the clips
        // from the store.
        store_.addAsset(clip);
        layTrack1();
    }

    void removeClip() {
        const int64_t count = store_.mainVideoTrackData()->count();
        if (count == 0) return;
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        // The clip's range locates the segment to cut, so the cut is made before the store edits,
        // while the range is still the one the segment was laid at.
        const auto clip = store_.getMainTrackItemAtIndex(int64_t(random_() % uint64_t(count)));
        (void)track1_->removeTimeRange(clip->insertRange());
        store_.removeAsset(clip);
        store_.updateMainTrackItems();
    }

    void moveClip() {
        const int64_t count = store_.mainVideoTrackData()->count();
        if (count < 2) return;
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        const int64_t from = int64_t(random_() % uint64_t(count));
        // Swaps neighbours: 3 goes with 2, and 0, which has nothing before it, with 1. This is why
        // at least two clips are needed.
        store_.exchangeItemAtIndex(from, from == 0 ? 1 : from - 1);
        store_.updateMainTrackItems();
        // Comes after the store has updated its items, as the segments are laid from the clips'
        // ranges.
        layTrack1();
    }

    void addLayer() {
        if (layers_.size() >= 30) return;
        auto item = LayerItem::create(pick(0, 30), pick(0.5, 6));
        // Asks for a track index from 1 to 5. A refused item is not kept, so later moves and
        // removals pick only from items the store took.
        if (store_.addItem(item, int64_t(1 + random_() % 5))) layers_.append(item);
    }

    void moveLayer() {
        if (layers_.isEmpty()) return;
        const auto& item = layers_.at(qsizetype(random_() % uint64_t(layers_.size())));
        // The start changes on the item itself while it is in the store, so a lookup may be
        // reading its range at that moment; the store is asked to check the space afterwards.
        item->setStartTime(sec(pick(0, 30)));
        store_.checkSpaceForItem(item);
    }

    void removeLayer() {
        if (layers_.isEmpty()) return;
        // Taken out by value, so the item stays alive while the store drops it.
        const auto item = layers_.takeAt(qsizetype(random_() % uint64_t(layers_.size())));
        store_.removeAsset(item);
    }

    void clearAll() {
        ZQAVTimeLineDataManager::PublishBatch batch(store_);
        store_.clear();
        // The layers are forgotten together with the store's content, or later steps would move
        // and remove items the store no longer holds.
        layers_.clear();
        layTrack1();
    }

    ZQAVTimeLineDataManager& store_;
    std::shared_ptr<const media::Asset> source_;
    std::shared_ptr<media::Composition> composition_ = media::Composition::create();
    std::shared_ptr<media::CompositionTrack> track1_;
    QList<std::shared_ptr<LayerItem>> layers_;
    std::mt19937 random_{20240611};
};

}  // namespace

TEST(TrackLookupStress, LookupsDuringEditsAlwaysAnswerWholeRecords) {
    ZQAVTimeLineDataManager store;
    Editor editor(store);
    // Checked before the threads start, because a failed assertion returns from the test at once.
    ASSERT_TRUE(editor.ready());

    std::atomic<bool> stop{false};
    std::atomic<int> lookups{0};
    Violations seen;
    std::thread first(lookUp, std::ref(store), std::ref(stop), std::ref(lookups), std::ref(seen), 1u);
    std::thread second(lookUp, std::ref(store), std::ref(stop), std::ref(lookups), std::ref(seen), 2u);

    // The edits begin once both threads are looking up, and go on until each thread has done many lookups.
    while (lookups.load() < 2) std::this_thread::yield();
    std::optional<QString> problem;
    // Runs at least 3000 steps, and longer if the two threads together have not reached 2000
    // lookups. The cap of 200000 ends the loop if lookups stall, and a consistency problem ends it
    // early.
    for (int steps = 0; (steps < 3000 || lookups.load() < 2000) && steps < 200000 && !problem; ++steps) {
        editor.step();
        if (steps % 50 == 0) problem = store.checkConsistency();
    }
    // An expectation and not an assertion: returning here would destroy threads not yet joined,
    // which ends the process.
    EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
    stop = true;
    first.join();
    second.join();

    // Read after both joins, so the counters no longer change.
    EXPECT_GE(lookups.load(), 2000);
    EXPECT_EQ(seen.missingItem.load(), 0);
    EXPECT_EQ(seen.mainNotFirst.load(), 0);
    EXPECT_EQ(seen.trackTwice.load(), 0);
    EXPECT_EQ(seen.badRange.load(), 0);
    problem = store.checkConsistency();
    EXPECT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
}
