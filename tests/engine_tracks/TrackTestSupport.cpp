/*
 * Builds timeline items without files and keeps a composition track in step with a store's main
 * track for the track tests. The source asset is loaded once per suite and shared, while SetUp
 * attaches a new composition track to each test's own store. Clips get their segments through
 * layOnTrack1, called for one clip by appendClip and for the whole main track by mirrorMainTrack.
 * The remaining functions only read the store, turning it into text, start times or expectations.
 */
#include "TrackTestSupport.h"

#include "TestSupport.h"
#include "platform/media/Asset.h"

#include <QStringList>

namespace tracktest {

std::shared_ptr<const media::Asset> StoreTest::source;

std::shared_ptr<PlainItem> PlainItem::create(double start, double duration, const QString& name) {
    auto item = makeItem<PlainItem>(
        [&](PlainItem& made) { made.initWithAssetURLTimeRange(QUrl(), range(0, duration), sec(start)); });
    item->name = name;
    return item;
}

std::shared_ptr<ZQAVVideoItem> videoClip(double start, double duration) {
    auto clip = ZQAVVideoItem::create(QUrl(), range(0, duration), sec(start));
    clip->setTrackID(1);
    return clip;
}

std::shared_ptr<ZQAVPhotoItem> photoClip(double start, double duration) {
    auto clip = ZQAVPhotoItem::create(QUrl(), range(0, duration), sec(start));
    clip->setTrackID(1);
    return clip;
}

QString describe(const ZQAVTimeLineDataManager& store) {
    QStringList tracks;
    for (const auto& track : store.allTracks()) {
        QStringList items;
        // The address stands for identity, so swapping an item for an equal one still changes the
        // text.
        for (const auto& item : track->dataArray())
            items << QStringLiteral("%1@%2+%3#%4")
                         .arg(quintptr(item.get()), 0, 16)
                         .arg(item->startTime().seconds())
                         .arg(item->timeRange().duration.seconds())
                         .arg(item->trackID());
        tracks
            << QStringLiteral("%1:%2[%3]").arg(track->trackID()).arg(track->trackType()).arg(items.join(' '));
    }
    return tracks.join(' ');
}

QList<double> mainStarts(const ZQAVTimeLineDataManager& store) {
    QList<double> starts;
    for (const auto& clip : store.mainVideoTrackData()->dataArray()) starts << clip->startTime().seconds();
    return starts;
}

void expectChained(const ZQAVTimeLineDataManager& store) {
    EXPECT_CONSISTENT(store);
    media::Time running = media::Time::zero();
    for (const auto& clip : store.mainVideoTrackData()->dataArray()) {
        EXPECT_EQ(clip->startTime(), running);
        // The next start is counted from this clip's own start, not from a total of durations, so
        // one gap is reported once and not again for every later clip.
        running = clip->startTime() + clip->timeRange().duration;
    }
}

void StoreTest::SetUp() {
    track1 = composition->addMutableTrackWithMediaType(media::MediaType::Video, 1);
    store.setVideoTrack(track1);
}

void StoreTest::SetUpTestSuite() {
    source = media::Asset::forUrl(testsupport::fixture("clip_noaudio.mp4"));
}

void StoreTest::TearDownTestSuite() {
    source.reset();
}

void StoreTest::layOnTrack1(const media::TimeRange& place) {
    ASSERT_TRUE(source);
    const auto video = source->tracksWithMediaType(media::MediaType::Video).value(0);
    const media::TimeRange oneSecond = range(0, 1);
    // One second of source goes in and is then stretched: for a place from 2 s lasting 3 s, the
    // segment covers 2 to 3 s first and 2 to 5 s after scaling. A returned value means an error.
    ASSERT_FALSE(track1->insertTimeRange(oneSecond, source, video.trackID(), place.start).has_value());
    ASSERT_FALSE(track1->scaleTimeRange({place.start, oneSecond.duration}, place.duration).has_value());
}

void StoreTest::mirrorMainTrack() {
    if (const media::Time end = track1->end(); end > media::Time::zero()) {
        ASSERT_FALSE(track1->removeTimeRange(media::TimeRange::make(media::Time::zero(), end)).has_value());
    }
    for (const auto& clip : store.mainVideoTrackData()->dataArray()) layOnTrack1(clip->insertRange());
    store.publish();
}

std::shared_ptr<ZQAVVideoItem> StoreTest::appendClip(double duration) {
    // The last clip in the list decides the end; with no clips the new one starts at 0.
    double end = 0;
    for (const auto& clip : store.mainVideoTrackData()->dataArray())
        end = clip->startTime().seconds() + clip->timeRange().duration.seconds();
    auto clip = videoClip(end, duration);
    // The batch lives until the function returns, so it spans both the store edit and the segment
    // laid for it.
    ZQAVTimeLineDataManager::PublishBatch batch(store);
    EXPECT_TRUE(store.addAsset(clip));
    layOnTrack1(clip->insertRange());
    return clip;
}

}  // namespace tracktest
