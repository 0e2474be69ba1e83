// The audio tracks after edits made elsewhere, through the timeline view and the real builder: a detached
// sound takes the first gap of the first audio track that holds its file, and is moved there in the
// engine too; a speed change re-sorts every audio clip first-fit onto adjacent audio tracks; clips that
// were silenced stay silenced in the project and the engine.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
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

};

}  // namespace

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
    auto& list = tracks();
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[i]->trackType() == ZQTrackTypeAudio) list.removeAt(i);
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
    auto& list = tracks();
    const int row = audioRows().value(0, -1);
    ASSERT_GE(row, 0);
    list.insert(row + 1, ZQTrackModel::create(ZQTrackTypeAudio, row + 1));
    list.insert(row + 2, ZQTrackModel::create(ZQTrackTypeAudio, row + 2));
    ZQTrackManager::reloadIndex();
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
