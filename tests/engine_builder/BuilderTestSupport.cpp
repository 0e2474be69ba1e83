/*
 * Creates timeline items over fixture files, runs a builder under virtual time and checks the
 * finished composition against the items. The tests edit through the builder or the items, let
 * queued and delayed work run with drain and advance, and then call expectConsistent. That check
 * derives the expected media, source times and volumes from the store's items and reads the actual
 * ones through presentedAt and the mix inputs. Builder, store and clock depend on one another, so
 * SetUp and TearDown create and release them in a fixed order.
 */
#include "BuilderTestSupport.h"

#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/core/MainQueue.h"
#include "platform/media/Asset.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace buildertest {

using media::MediaType;

QUrl fixtureUrl(const QString& name) {
    return QUrl::fromLocalFile(testsupport::fixture(name));
}

// The start is the place on the timeline, while from and duration make up the item's range.
// video(3, 0.5, 1.5) lies at 3 to 4.5 and at normal speed plays source 0.5 to 2.
std::shared_ptr<ZQAVVideoItem> video(double start, double from, double duration, const QString& file) {
    return ZQAVVideoItem::create(fixtureUrl(file), range(from, duration), sec(start));
}

// A still has no source offset to choose, so its range starts at 0.
std::shared_ptr<ZQAVPhotoItem> photo(double start, double duration) {
    return ZQAVPhotoItem::create(fixtureUrl(QStringLiteral("picture.png")), range(0, duration), sec(start));
}

std::shared_ptr<ZQAVAudioItem> audio(double start, double from, double duration, const QString& file) {
    return ZQAVAudioItem::create(fixtureUrl(file), range(from, duration), sec(start));
}

std::shared_ptr<ZQAVVideoStackItem> pip(double start, double from, double duration, const QString& file) {
    return ZQAVVideoStackItem::create(fixtureUrl(file), range(from, duration), sec(start));
}

// A missing track, a time outside the track's segments and an empty segment all give the same
// result with media false. A test that must tell them apart has to look at the track itself.
Presented presentedAt(const media::Composition& composition, int trackID, double seconds) {
    Presented presented;
    const auto track = composition.trackWithTrackID(trackID);
    if (!track) return presented;
    const auto segment = track->segmentForTrackTime(sec(seconds));
    // An empty segment stands for a gap, so it is ruled out before its asset is read below.
    if (!segment || segment->isEmpty()) return presented;
    presented.media = true;
    presented.file = QFileInfo(segment->asset->path()).fileName();
    // Uses the segment's own time mapping, so a speed change shows up in the result.
    presented.sourceSeconds = segment->sourceTimeForTargetTime(sec(seconds)).seconds();
    return presented;
}

void BuilderTest::SetUp() {
    // The clock is installed before the builder exists, so every delay the builder asks for runs
    // on virtual time.
    core::MainQueue::setClock(&clock);
    store = std::make_unique<ZQAVTimeLineDataManager>();
    // The builder is handed a reference to the store, so the store is created first and released
    // last.
    builder = ZQAVBuilder::create(*store);
    // Lets edits made on the items themselves, such as updateSpeed or setVolume, reach this
    // builder.
    builder->installAsNoticeReceiver();
    updatePlayerToken = core::NotificationCenter::defaultCenter().addObserver(
        ZQAVBuilder::kUpdatePlayerNotification, [this](const core::Notification& notification) {
            // Checked on every post: the notification arrives on the main thread and carries no
            // object.
            EXPECT_TRUE(core::MainQueue::isMainThread());
            EXPECT_FALSE(notification.object.isValid());
            ++updatePlayerPosts;
        });
}

void BuilderTest::TearDown() {
    // The observer captures this fixture, so it has to go before the fixture does.
    core::NotificationCenter::defaultCenter().removeObserver(updatePlayerToken);
    // Cleared while the builder still exists, so no notice is routed to it once it is released.
    ZQAVBuilderNotices::setProvider({});
    builder.reset();
    store.reset();
    // The clock is a member of the fixture. The queue must drop its pointer to it before the
    // fixture is destroyed.
    core::MainQueue::setClock(nullptr);
}

void BuilderTest::drain() {
    // A step that runs may queue another, so several passes let a short chain finish.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void BuilderTest::advance(double seconds) {
    // Work already queued runs first and can set its delays from the current time. The second
    // drain then runs what came due when the clock moved.
    drain();
    clock.advance(seconds);
    drain();
}

std::shared_ptr<media::AudioMixInputParameters> BuilderTest::input(int trackID) const {
    const auto inputs = builder->audioInputWithTrackId(trackID);
    // Gives null when the builder has no input for the track, so callers that are not sure of one
    // test it first.
    return inputs.isEmpty() ? nullptr : inputs.first();
}

// Lists the starts in store order. The tests compare the list exactly, without a tolerance, so
// their times should be exact at timescale 600.
QList<double> BuilderTest::mainStarts() const {
    QList<double> starts;
    for (const auto& item : store->mainVideoTrackData()->dataArray())
        starts.append(item->startTime().seconds());
    return starts;
}

namespace {

// In seconds; six ticks at the timescale of 600 that sec uses.
constexpr double kTolerance = 0.01;
// Fractions of an item's length. They keep away from both ends, where rounding could land on the
// neighbour. A 2 s clip is probed at 0.2, 1.0 and 1.8 s.
const double kSamples[] = {0.1, 0.5, 0.9};

// Text for failure messages only: each piece as its start, ramp end, start volume and end volume.
std::string describeCurve(const media::AudioMixInputParameters& input) {
    std::string text;
    for (const auto& piece : input.volumeCurve())
        text += " [" + std::to_string(piece.start.seconds()) + "-" + std::to_string(piece.rampEnd.seconds()) +
                " " + std::to_string(piece.startVolume) + ">" + std::to_string(piece.endVolume) + "]";
    return text;
}

// Failure text for the main track. A 2 s clip with detached sound followed by a 4 s photo reads "
// v0+2s p2+4".
QString describeMain(const ZQAVTimeLineDataManager& store) {
    QString text;
    for (const auto& item : store.mainVideoTrackData()->dataArray()) {
        auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(item);
        text += QStringLiteral(" %1%2+%3%4")
                    .arg(clip ? "v" : "p")
                    .arg(item->startTime().seconds())
                    .arg(item->timeRange().duration.seconds())
                    .arg(clip && clip->isSeparatedAudio() ? "s" : "");
    }
    return text;
}

bool hasTrack(const std::shared_ptr<ZQAVBaseItem>& item, MediaType type) {
    // An item without an asset counts as having no media of either type.
    return item->asset() && !item->asset()->tracksWithMediaType(type).isEmpty();
}

// Items of other types, such as photos, count as speed 1.
double speedOf(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (auto v = std::dynamic_pointer_cast<ZQAVVideoItem>(item)) return v->speed();
    if (auto s = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) return s->speed();
    if (auto a = std::dynamic_pointer_cast<ZQAVAudioItem>(item)) return a->speed();
    return 1.0;
}

// The item's media on composition track `trackID` where the item lies, or nothing at all.
void expectItemMedia(const media::Composition& composition, int trackID,
                     const std::shared_ptr<ZQAVBaseItem>& item, bool withMedia, const QString& what) {
    const double start = item->startTime().seconds();
    const double duration = item->timeRange().duration.seconds();
    const double from = item->timeRange().start.seconds();
    const QString file = QFileInfo(item->assetUrl().toLocalFile()).fileName();
    for (double fraction : kSamples) {
        const double t = start + fraction * duration;
        const Presented presented = presentedAt(composition, trackID, t);
        // A fatal failure leaves only this helper and the caller carries on, so its later checks
        // may report more failures.
        ASSERT_EQ(presented.media, withMedia) << what.toStdString() << " on track " << trackID << " at " << t;
        if (!withMedia) continue;
        EXPECT_EQ(presented.file, file) << what.toStdString() << " at " << t;
        // The range is in timeline seconds, hence the speed factor. With from 1, a duration of 4
        // and speed 2, the middle sample expects (1 + 2) * 2 = 6.
        EXPECT_NEAR(presented.sourceSeconds, (from + fraction * duration) * speedOf(item), kTolerance)
            << what.toStdString() << " on track " << trackID << " at " << t;
    }
}

void expectGapsEmpty(const media::Composition& composition, int trackID,
                     const ZQAVTimelineTrack::ItemList& items) {
    double end = 0;
    for (const auto& item : items) {
        const double start = item->startTime().seconds();
        // Very short gaps are skipped because their midpoint lies too close to the media on either
        // side. Longer ones are probed once in the middle: items at 2 to 6 and 10 to 11 give
        // probes at 1 and 8.
        if (start - end > 0.05) {
            EXPECT_FALSE(presentedAt(composition, trackID, (start + end) / 2).media)
                << "media in the gap " << end << "-" << start << " of track " << trackID;
        }
        // Keeps the furthest end so far, which needs the items in order of start. Nothing behind
        // the last item is probed.
        end = std::max(end, start + item->timeRange().duration.seconds());
    }
}

}  // namespace

void BuilderTest::expectConsistent(const char* step) {
    SCOPED_TRACE(step);
    const auto problem = store->checkConsistency();
    // The later checks take the store's items as the truth, so they are pointless when the store
    // contradicts itself.
    ASSERT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
    auto& comp = composition();

    // The main track: clips end to end from 0; track 1 the picture (or black under photos), track 2 the
    // sound or silence, both as long as the clips.
    double chained = 0;
    const bool mainMuted = store->mainVideoTrackData()->isMuted();
    for (const auto& item : store->mainVideoTrackData()->dataArray()) {
        // The expected start is summed from the durations and not taken from the previous start,
        // so one misplaced clip does not shift what is expected of the next.
        EXPECT_NEAR(item->startTime().seconds(), chained, kTolerance) << "main clip start";
        const double duration = item->timeRange().duration.seconds();
        if (auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(item)) {
            // A clip whose file has no picture must leave its stretch of track 1 empty, which the
            // same call checks.
            expectItemMedia(comp, 1, item, hasTrack(item, MediaType::Video), QStringLiteral("main picture"));
            const bool sound =
                !clip->isSeparatedAudio() && clip->containAudio() && hasTrack(item, MediaType::Audio);
            expectItemMedia(comp, 2, item, sound, QStringLiteral("main sound"));
            // The volume is read 0.1 s into the clip, so a fade-in would falsify it. The minimum
            // length keeps that point ahead of a 0.5 s ramp at the end, which starts after 0.3 s
            // here.
            if (sound && clip->fadeIn() == 0 && duration > 0.8 && input(2)) {
                const double expected = mainMuted ? 0.0 : clip->volume();
                EXPECT_NEAR(input(2)->volumeAtTime(sec(chained + 0.1)), expected, 1e-3)
                    << "main clip volume at " << chained << describeCurve(*input(2)) << " / "
                    << describeMain(*store).toStdString();
            }
        } else {
            const Presented picture = presentedAt(comp, 1, chained + duration / 2);
            EXPECT_TRUE(picture.media && picture.file == QStringLiteral("black.mov")) << "photo over black";
            EXPECT_FALSE(presentedAt(comp, 2, chained + duration / 2).media) << "photo silence";
        }
        chained += duration;
    }
    EXPECT_NEAR(builder->videoTrack()->end().seconds(), chained, kTolerance) << "track 1 length";
    // Track 2 may be absent, for instance when no main clip has been added, and is then not
    // measured.
    if (auto sound = comp.trackWithTrackID(2)) {
        EXPECT_NEAR(sound->end().seconds(), chained, kTolerance);
    }

    // Other tracks: media exactly where the items lie, nothing in the gaps.
    for (const auto& track : store->allTracks()) {
        const auto items = track->dataArray();
        const int id = track->trackID();
        if (track->trackType() == ZQAVTimelineTrackTypeAudio) {
            for (const auto& item : items) {
                expectItemMedia(comp, id, item, hasTrack(item, MediaType::Audio),
                                QStringLiteral("audio clip"));
                auto clip = std::dynamic_pointer_cast<ZQAVAudioItem>(item);
                if (clip && clip->fadeIn() == 0 && clip->timeRange().duration.seconds() > 0.8 && input(id)) {
                    // A muted track overrides the clip's own volume, which the item keeps.
                    const double expected = track->isMuted() ? 0.0 : clip->volume();
                    EXPECT_NEAR(input(id)->volumeAtTime(sec(clip->startTime().seconds() + 0.1)), expected,
                                1e-3)
                        << "audio clip volume on track " << id;
                }
            }
            expectGapsEmpty(comp, id, items);
        } else if (track->trackType() == ZQAVTimelineTrackTypeStack) {
            // Stack tracks can also hold items without composition media, such as photo layers.
            // Only the windows are collected, so the time under such an item is treated as a gap.
            ZQAVTimelineTrack::ItemList videos;
            for (const auto& item : items) {
                if (!std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) continue;
                videos.append(item);
                expectItemMedia(comp, id, item, hasTrack(item, MediaType::Video),
                                QStringLiteral("pip picture"));
                // The window's sound lies on the track after its picture and follows the same
                // times. A file without sound must leave that stretch empty.
                expectItemMedia(comp, id + 1, item, hasTrack(item, MediaType::Audio),
                                QStringLiteral("pip sound"));
            }
            expectGapsEmpty(comp, id, videos);
            expectGapsEmpty(comp, id + 1, videos);
        }
    }
}

}  // namespace buildertest
