// The audio tracks after edits made elsewhere, through the timeline view and the real builder: a detached
// sound takes the first gap of the first audio track that holds its file, and the engine files it there
// with that track's clips (so the track's mute reaches it); a speed change re-sorts every audio clip
// first-fit onto adjacent audio tracks, and the engine groups them the same way; clips that were silenced
// stay silenced in the project and the engine.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/media/AudioMixInputParameters.h"
#include "platform/media/Composition.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

media::Time seconds(double s) {
    return media::Time::make(int64_t(s * 600), 600);
}

class AudioUpkeepTest : public TrackViewFixture {
  protected:
    void SetUp() override {
        TrackViewFixture::SetUp();
        setUnitZoom();
    }
    static QList<int> audioRows() {
        QList<int> rows;
        for (int i = 0; i < tracks().size(); ++i)
            if (tracks()[i]->trackType() == ZQTrackTypeAudio) rows.append(i);
        return rows;
    }
    // Removes every audio track from the list (without renumbering).
    static void removeAudioTracks() {
        auto& list = tracks();
        for (int i = int(list.size()) - 1; i >= 0; --i)
            if (list[i]->trackType() == ZQTrackTypeAudio) list.removeAt(i);
    }
    // Inserts `count` empty audio tracks right below track `row` and renumbers the list.
    static void insertAudioTracksBelow(int row, int count) {
        for (int i = 1; i <= count; ++i) tracks().insert(row + i, ZQTrackModel::create(ZQTrackTypeAudio, row + i));
        ZQTrackManager::reloadIndex();
    }
    // A silent-enough WAV file of `length` seconds (8 kHz mono keeps it small).
    QString wav(double length) {
        const QString path = tempPath(QStringLiteral("tone_%1.wav").arg(length));
        if (!QFile::exists(path)) writeWav(path, length, 8000, {0.2});
        return path;
    }
    // An audio clip of the whole file at `start`, in the engine and appended to audio track `row`.
    ItemPtr addAudio(int row, double length, double start) {
        auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(wav(length)), seconds(start));
        ZQAVBuilder::sharedInstance().addAsset(item);
        tracks()[row]->trackItems().append(item);
        return item;
    }
    static QList<QList<ItemPtr>> audioLayout() {
        QList<QList<ItemPtr>> layout;
        for (const int row : audioRows()) layout.append(tracks()[row]->trackItems());
        return layout;
    }
    static void resortAfterSpeed(const ItemPtr& item, double speed) {
        ASSERT_TRUE(std::dynamic_pointer_cast<ZQAVAudioItem>(item)->updateSpeed(speed));
        core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditReloadAudio);
    }
    void expectConsistent(const char* step) {
        const auto problem = timelineProblem(*view);
        EXPECT_FALSE(problem) << step << ": " << problem.value_or(QString()).toStdString();
    }
    // An audio clip over [0, duration) of a 4 s file at `start`, in the engine and appended to track `row`.
    ItemPtr addAudioAt(int row, const media::Time& start, const media::Time& duration) {
        auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(wav(4)), media::TimeRange::make(media::Time::zero(), duration),
                                          start);
        ZQAVBuilder::sharedInstance().addAsset(item);
        tracks()[row]->trackItems().append(item);
        return item;
    }
    // A 2 s clip with sound added to the main track, its sound detached as the clip menu does it.
    std::shared_ptr<ZQAVAudioItem> detachNewClipsSound() {
        view->addTrackUrl(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), ZQTrackTypeVideo);
        const auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(tracks().first()->trackItems().last());
        if (!clip) return nullptr;
        const auto sound = clip->separateAudio();
        if (sound)
            core::NotificationCenter::defaultCenter().post(AppNotification::NotifacationSeparateAudio,
                                                           TimelineViews::itemObject(sound));
        return sound;
    }
    // Whether the engine's composition holds media of the clip's engine track at `seconds`.
    static bool engineSoundAt(const ItemPtr& item, double seconds) {
        const auto track = ZQAVBuilder::sharedInstance().composition()->trackWithTrackID(item->trackID());
        const auto segment = track ? track->segmentForTrackTime(media::Time::makeWithSeconds(seconds, 600)) : std::nullopt;
        return segment && !segment->isEmpty();
    }
    // The volume at `seconds` of the mix input that carries the clip's sound.
    static double engineVolumeAt(const ItemPtr& item, double seconds) {
        const auto inputs = ZQAVBuilder::sharedInstance().audioInputWithTrackId(item->trackID());
        return inputs.isEmpty() ? -1.0 : inputs.first()->volumeAtTime(media::Time::makeWithSeconds(seconds, 600));
    }

};

TEST_F(AudioUpkeepTest, ADetachedSoundTakesTheFirstGapThatHoldsItsFile) {
    struct Case {
        double fileSeconds;
        double expectedStart;
        qsizetype expectedIndex;
    };
    for (const Case c : {Case{20, 10, 1}, Case{30, 50, 2}}) {
        SCOPED_TRACE(c.fileSeconds);
        const int row = audioRows().value(0, -1);
        ASSERT_GE(row, 0);
        const ItemPtr early = addAudio(row, 10, 0);
        const ItemPtr late = addAudio(row, 10, 40);
        view->reloadData();

        // As the engine hands it over: filed at the end of its own audio track.
        auto sound = ZQAVAudioItem::create(QUrl::fromLocalFile(wav(c.fileSeconds)), seconds(50));
        ZQAVBuilder::sharedInstance().addAsset(sound);
        core::NotificationCenter::defaultCenter().post(AppNotification::NotifacationSeparateAudio,
                                                       TimelineViews::itemObject(sound));
        const auto& items = tracks()[row]->trackItems();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[c.expectedIndex], sound);
        EXPECT_EQ(sound->startTime(), seconds(c.expectedStart));
        EXPECT_EQ(view->rowAt(row)->trackItem(), tracks()[row]);
        expectConsistent("after the separation");
        for (const auto& item : items) ZQAVBuilder::sharedInstance().removeAsset(item);
        tracks()[row]->trackItems().clear();
        view->reloadData();
    }
}

TEST_F(AudioUpkeepTest, ADetachedSoundWithoutAnAudioTrackGetsOneBelowTheMainTrack) {
    removeAudioTracks();
    ZQTrackManager::reloadIndex();
    view->reloadData();
    auto sound = ZQAVAudioItem::create(QUrl::fromLocalFile(wav(3)), seconds(0));
    ZQAVBuilder::sharedInstance().addAsset(sound);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotifacationSeparateAudio,
                                                   TimelineViews::itemObject(sound));
    ASSERT_EQ(audioRows(), QList<int>{1});
    EXPECT_EQ(tracks()[1]->trackItems(), QList<ItemPtr>{sound});
    EXPECT_EQ(sound->startTime(), seconds(0));
    expectConsistent("a new audio track");
}

// The sound of a 2 s clip detached onto a music track: into the gap that holds it, right after music whose
// end is no whole number of timeline units, or onto a new audio track. In each case the engine holds it on
// the track's own engine track, with its media where the timeline shows it.
TEST_F(AudioUpkeepTest, ADetachedSoundLiesOnTheEngineTrackOfTheMusicTrackItJoins) {
    struct Case {
        const char* what;
        QList<std::pair<media::Time, media::Time>> music;  // start, duration
        bool audioTrack;
        qsizetype expectedIndex;
    };
    const Case cases[] = {
        {"into a gap", {{seconds(0), seconds(1)}, {seconds(6), seconds(1)}}, true, 1},
        {"right after the music", {{media::Time::make(813, 600), media::Time::make(43115840, 14112000)}}, true, 1},
        {"no audio track", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeAudioTracks();
        if (c.audioTrack) tracks().insert(1, ZQTrackModel::create(ZQTrackTypeAudio, 1));
        ZQTrackManager::reloadIndex();
        QList<ItemPtr> music;
        for (const auto& [start, duration] : c.music) music.append(addAudioAt(1, start, duration));
        view->reloadData();

        const auto sound = detachNewClipsSound();
        ASSERT_TRUE(sound);
        const int row = audioRows().value(0, -1);
        ASSERT_EQ(row, 1);
        const auto& items = tracks()[row]->trackItems();
        ASSERT_EQ(items.size(), music.size() + 1);
        EXPECT_EQ(items[c.expectedIndex], sound);
        if (!music.isEmpty()) {
            EXPECT_EQ(sound->startTime(), music.first()->insertRange().end());
            EXPECT_EQ(sound->trackID(), music.first()->trackID());
        }
        const double start = sound->startTime().seconds();
        EXPECT_TRUE(engineSoundAt(sound, start + 1)) << "the sound's media where it lies";
        EXPECT_FALSE(engineSoundAt(sound, start + 2.5)) << "nothing after it";
        expectConsistent(c.what);

        for (const auto& track : tracks())
            for (const auto& item : track->trackItems()) ZQAVBuilder::sharedInstance().removeAsset(item);
        for (const auto& track : tracks()) track->trackItems().clear();
        view->reloadData();
        drain();
    }
}

// A muted music track whose clips the engine holds on another track than the default one: the detached
// sound joins that engine track and is silent there, and the other audio track's clip is left alone.
TEST_F(AudioUpkeepTest, ADetachedSoundJoiningAMutedTrackIsSilentInTheEngine) {
    const int row = audioRows().value(0, -1);
    ASSERT_GE(row, 0);
    insertAudioTracksBelow(row, 1);
    // Added first, the second track's clip takes the engine's default audio track; the music, which
    // overlaps it, another one.
    const ItemPtr other = addAudioAt(row + 1, seconds(0), seconds(3));
    const ItemPtr music = addAudioAt(row, seconds(0), seconds(3));
    ASSERT_NE(music->trackID(), other->trackID());
    view->reloadData();
    view->headerAt(row)->checkMusicBtn();
    ASSERT_TRUE(tracks()[row]->Mute());
    expectConsistent("muted");

    const auto sound = detachNewClipsSound();
    ASSERT_TRUE(sound);
    EXPECT_EQ(tracks()[row]->trackItems(), (QList<ItemPtr>{music, sound}));
    EXPECT_EQ(sound->trackID(), music->trackID());
    EXPECT_EQ(tracks()[row + 1]->trackItems(), QList<ItemPtr>{other});
    EXPECT_EQ(ZQAVTimeLineDataManager::sharedManager().trackWithTrackId(other->trackID())->dataArray(),
              QList<ItemPtr>{other});
    EXPECT_TRUE(engineSoundAt(sound, 4));
    EXPECT_NEAR(engineVolumeAt(sound, 4), 0.0, 1e-3) << "the muted track's sound";
    EXPECT_NEAR(engineVolumeAt(other, 1), 1.0, 1e-3) << "the other track stays audible";
    expectConsistent("detached onto the muted track");
}

TEST_F(AudioUpkeepTest, ASlowedClipAndTheClipsItNowOverlapsGoOntoAdjacentTracks) {
    const int row = audioRows().value(0, -1);
    ASSERT_GE(row, 0);
    const ItemPtr a = addAudio(row, 10, 0);
    const ItemPtr b = addAudio(row, 10, 10);
    const ItemPtr c = addAudio(row, 10, 25);
    view->reloadData();
    expectConsistent("three clips");

    resortAfterSpeed(a, 0.5);  // now 0 to 20 s: over the second clip, short of the third
    EXPECT_NEAR(a->insertRange().end().seconds(), 20, 0.01);
    EXPECT_EQ(audioLayout(), (QList<QList<ItemPtr>>{{a, c}, {b}}));
    const QList<int> rows = audioRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], rows[0] + 1);
    expectConsistent("re-sorted onto two tracks");
}

TEST_F(AudioUpkeepTest, ClipsSpreadOverThreeTracksWithoutOverlapEndUpOnOne) {
    const int row = audioRows().value(0, -1);
    ASSERT_GE(row, 0);
    insertAudioTracksBelow(row, 2);
    const ItemPtr late = addAudio(row, 5, 20);
    const ItemPtr early = addAudio(row + 1, 5, 0);
    const ItemPtr middle = addAudio(row + 2, 5, 10);
    view->reloadData();

    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditReloadAudio);
    EXPECT_EQ(audioLayout(), (QList<QList<ItemPtr>>{{early, middle, late}}));
    EXPECT_EQ(audioRows(), QList<int>{row});
    expectConsistent("one track");
}

TEST_F(AudioUpkeepTest, AMutedTracksClipsStayMutedWhenTheyReSortOntoTwoTracks) {
    const int row = audioRows().value(0, -1);
    ASSERT_GE(row, 0);
    const ItemPtr a = addAudio(row, 10, 0);
    const ItemPtr b = addAudio(row, 10, 10);
    view->reloadData();
    view->headerAt(row)->checkMusicBtn();  // the user mutes the track
    ASSERT_TRUE(tracks()[row]->Mute());
    expectConsistent("muted");

    resortAfterSpeed(a, 0.5);
    ASSERT_EQ(audioLayout(), (QList<QList<ItemPtr>>{{a}, {b}}));
    auto& store = ZQAVTimeLineDataManager::sharedManager();
    for (const int r : audioRows()) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(tracks()[r]->Mute());
        EXPECT_TRUE(view->headerAt(r)->musicBtn()->state());
        const auto engineTrack = store.trackWithTrackId(tracks()[r]->trackItems().first()->trackID());
        ASSERT_TRUE(engineTrack);
        EXPECT_TRUE(engineTrack->isMuted());
    }
    expectConsistent("both muted");

    // Back on one track with an audible one: the track follows its first clip's former track.
    view->headerAt(audioRows()[1])->checkMusicBtn();
    ASSERT_FALSE(tracks()[audioRows()[1]]->Mute());
    resortAfterSpeed(a, 1.0);
    ASSERT_EQ(audioLayout(), (QList<QList<ItemPtr>>{{a, b}}));
    EXPECT_TRUE(tracks()[audioRows()[0]]->Mute());
    expectConsistent("back on one track");
}

// After a re-sort the engine groups the clips as the new tracks do, so each track's mute silences exactly
// its own clips. Slowed, b overlaps c: the engine moves b alone, while the re-sort puts b with a on a
// muted track (b was the first clip of a muted one) and c on an audible track of its own.
TEST_F(AudioUpkeepTest, AfterAReSortEachTracksMuteReachesExactlyItsClips) {
    const int row = audioRows().value(0, -1);
    ASSERT_GE(row, 0);
    insertAudioTracksBelow(row, 1);
    const ItemPtr a = addAudio(row, 10, 0);
    const ItemPtr c = addAudio(row, 10, 25);
    const ItemPtr b = addAudio(row + 1, 8, 12);
    ASSERT_TRUE(ZQAVBuilder::sharedInstance().fileItemsInGroups({{a, c}, {b}}));
    view->reloadData();
    view->headerAt(row + 1)->checkMusicBtn();
    ASSERT_TRUE(tracks()[row + 1]->Mute());
    expectConsistent("set up");

    resortAfterSpeed(b, 0.5);  // 12 to 28 s: over c
    ASSERT_EQ(audioLayout(), (QList<QList<ItemPtr>>{{a, b}, {c}}));
    const QList<int> rows = audioRows();
    EXPECT_TRUE(tracks()[rows[0]]->Mute());
    EXPECT_FALSE(tracks()[rows[1]]->Mute());
    EXPECT_EQ(b->trackID(), a->trackID());
    EXPECT_NE(c->trackID(), a->trackID());
    EXPECT_NEAR(engineVolumeAt(a, 5), 0.0, 1e-3);
    EXPECT_NEAR(engineVolumeAt(b, 15), 0.0, 1e-3);
    EXPECT_NEAR(engineVolumeAt(c, 30), 1.0, 1e-3) << "the audible track's clip";
    EXPECT_TRUE(engineSoundAt(b, 15));
    EXPECT_TRUE(engineSoundAt(c, 30));
    expectConsistent("re-sorted");
}

}  // namespace
