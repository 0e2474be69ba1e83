// An edit session on a display with the real builder and fixture media: adds on every row, drops, moves,
// trims, splits, copies, pastes, deletes, a detached sound, speed changes and a mute, with the timeline's
// consistency check (the engine store's check, rows showing their tracks, no overlapping clips on a track,
// each main and audio track's mute equal to the engine's) after every step. The timeline that results,
// with a clip on every kind of row, is drawn, checked at a few pixels and saved under the renders folder.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQAudioTrackTableCellView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQImageTrackTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackPreviewView.h"
#include "app/timeline/ZQWordTrackTableCellView.h"

#include <QDir>

#include <QFile>
#include <QImage>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

class EditScriptDisplayTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        ZQTrackManager::trackManager().reloadData();  // main, picture in picture, text, audio
        view = std::make_unique<ZQTrackView>();
        view->resize(1100, 560);
        view->show();
        drain();
        advance(0.3);
        view->setTimeScale(1.0);
        drain();
        for (const char* name : {"clip_av.mp4", "picture.png"}) {
            const QString path = tempPath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(testsupport::fixture(QString::fromLatin1(name)), path));
        }
        writeWav(tempPath(QStringLiteral("sound.wav")), 3.0, 8000, {0.3});
    }
    void TearDown() override {
        view.reset();
        drainAndDelete();
        TimelineFixture::TearDown();
    }
    static ZQTrackManager::TrackList& tracks() { return ZQTrackManager::trackManager().tracklists(); }
    static int firstRowOf(uint32_t type) {
        for (int i = 0; i < tracks().size(); ++i)
            if (tracks()[i]->trackType() == type) return i;
        return -1;
    }
    static void post(const QString& name, const QVariantMap& info = {}, const QVariant& object = {}) {
        core::NotificationCenter::defaultCenter().post(name, object, info);
    }
    void add(const QVariantMap& resource) {
        post(AppNotification::NotificationAddToTrack, resource);
        advance(1.0);
        drainAndDelete();
    }
    template <typename Row>
    Row* row(uint32_t type) const {
        return qobject_cast<Row*>(view->rowAt(firstRowOf(type)));
    }
    void settle() {
        advance(1.0);
        drainAndDelete();
    }
    // The clip `clip` of row `type`, as the row shows it now.
    ZQBasicTrackView* clipView(uint32_t type, int clip) const {
        auto* clipRow = qobject_cast<ZQClipRowCellView*>(view->rowAt(firstRowOf(type)));
        return clipRow && clip < clipRow->trackItems().size() ? clipRow->trackItems()[clip].data() : nullptr;
    }
    // A clip of row `type` dragged with the mouse by `d` points: kind 1 by its body (a move), 3 by its
    // right edge (a trim, on the clip chosen with a click first).
    void drag(uint32_t type, int clip, unsigned kind, double d) {
        ASSERT_TRUE(clipView(type, clip));
        if (kind == 3) {
            QWidget* handle = clipView(type, clip)->dragView();
            QTest::mouseClick(handle, Qt::LeftButton, {}, handle->rect().center());
            settle();
        }
        ASSERT_NO_FATAL_FAILURE(
            dragClip(clipView(type, clip), kind == 3 ? ClipEdge::right : ClipEdge::body, d, 2));
        settle();
    }
    void check(const char* step) {
        const auto problem = timelineProblem(*view);
        EXPECT_FALSE(problem) << "after " << step << ": " << problem.value_or(QString()).toStdString();
    }
    QString media(const char* name) const { return tempPath(QString::fromLatin1(name)); }

    std::unique_ptr<ZQTrackView> view;
};

TEST_F(EditScriptDisplayTest, EveryStepKeepsTheTimelineConsistentAndEveryRowKindIsDrawn) {
    auto& builder = ZQAVBuilder::sharedInstance();
    check("opening");

    // Adds on every row.
    add(ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, media("clip_av.mp4")));
    add(ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, media("clip_av.mp4")));
    check("two main clips");
    add(ZQTrackResourceInfo::withPath(ZQTrackTypePictureInPicture, media("picture.png")));
    check("a picture layer");
    add(ZQTrackResourceInfo::withIndex(ZQTrackTypeText, 0));
    add(ZQTrackResourceInfo::withIndex(ZQTrackTypeFilter, 0));
    add(ZQTrackResourceInfo::withIndex(ZQTrackTypeOverlay, 1));
    check("text, filter and overlay");
    add(ZQTrackResourceInfo::withPath(ZQTrackTypeAudio, media("sound.wav")));
    check("a sound");

    // Drops: a picture-in-picture video after the picture, a sound where the first one lies.
    auto* pip = row<ZQImageTrackTableCellView>(ZQTrackTypePictureInPicture);
    ASSERT_TRUE(pip);
    pip->dragWithList({media("clip_av.mp4")}, QPointF(200, 10));
    pip->addFileList({media("clip_av.mp4")}, QPointF(200, 10));
    settle();
    check("a picture-in-picture video");
    auto* audio = row<ZQAudioTrackTableCellView>(ZQTrackTypeAudio);
    ASSERT_TRUE(audio);
    audio->dragWithList({media("sound.wav")}, QPointF(30, 10));
    audio->addFileList({media("sound.wav")}, QPointF(30, 10));
    settle();
    check("a sound dropped over another");

    // Moves and trims through the drag machinery.
    drag(ZQTrackTypeOverlay, 0, 1, 60);
    check("an overlay moved");
    drag(ZQTrackTypeText, 0, 3, 24);
    check("a text trimmed at its end");
    drag(ZQTrackTypePictureInPicture, 0, 1, 240);
    check("a picture moved onto the video");

    // Splits at the playhead: a main clip and, by the toolbar, the marked filter.
    view->parkPlayheads(1.0f);
    view->basicTrackViewaCut(view->rowAt(0), tracks().first()->trackItems().first());
    settle();
    check("a main clip split");
    ASSERT_EQ(tracks().first()->trackItems().size(), 3);
    const auto filters = tracks()[firstRowOf(ZQTrackTypeFilter)];
    for (const auto& track : tracks())
        for (const auto& item : track->trackItems()) item->setSelected(false);
    filters->trackItems().first()->setSelected(true);
    view->reloadData();
    view->parkPlayheads(2.0f);
    post(AppNotification::KNtificationTrimItemSelected);
    settle();
    check("the toolbar split");
    ASSERT_EQ(filters->trackItems().size(), 2);

    // Copy and paste: an overlay from its row's menu, a main clip from the main menu.
    auto* overlays = row<ZQWordTrackTableCellView>(ZQTrackTypeOverlay);
    ASSERT_TRUE(overlays);
    ASSERT_TRUE(chooseFromClipMenu(overlays->trackItems().first(), ZQClipRowCellView::kCopy));
    ASSERT_TRUE(chooseFromClipMenu(overlays->trackItems().first(), ZQClipRowCellView::kPaste));
    settle();
    check("an overlay pasted");
    view->setSelectedItem(tracks().first()->trackItems().last());
    post(AppNotification::NotificationTrackCopy);
    post(AppNotification::NotificationTrackPaste);
    settle();
    check("a main clip pasted");
    ASSERT_EQ(tracks().first()->trackItems().size(), 4);

    // A delete from a clip's menu.
    auto* filterRow = row<ZQWordTrackTableCellView>(ZQTrackTypeFilter);
    ASSERT_TRUE(filterRow);
    ASSERT_TRUE(chooseFromClipMenu(filterRow->trackItems().last(), ZQClipRowCellView::kDelete));
    settle();
    check("a filter deleted");

    // The second main clip's sound detached onto the audio tracks.
    const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(tracks().first()->trackItems()[2]);
    ASSERT_TRUE(video);
    const auto sound = video->separateAudio();
    ASSERT_TRUE(sound);
    post(AppNotification::NotifacationSeparateAudio, {}, TimelineViews::itemObject(sound));
    settle();
    check("a sound detached");
    EXPECT_TRUE(tracks()[firstRowOf(ZQTrackTypeAudio)]->trackItems().contains(sound));

    // The first audio track muted, then an audio speed change re-sorts the audio tracks.
    view->headerAt(firstRowOf(ZQTrackTypeAudio))->checkMusicBtn();
    check("an audio track muted");
    const auto slowed = std::dynamic_pointer_cast<ZQAVAudioItem>(
        tracks()[firstRowOf(ZQTrackTypeAudio)]->trackItems().first());
    ASSERT_TRUE(slowed);
    ASSERT_TRUE(slowed->updateSpeed(0.5));
    post(AppNotification::KNotificationEditReloadAudio);
    settle();
    check("an audio speed change");
    ASSERT_TRUE(
        std::dynamic_pointer_cast<ZQAVVideoItem>(tracks().first()->trackItems()[1])->updateSpeed(2.0));
    post(AppNotification::KNotificationEditReloadVideo);
    settle();
    check("a video speed change");
    builder.refreshUI();

    // Every kind of row, each with a clip, drawn.
    view->setTimeScale(0.5);  // 24 points a second
    view->reloadData();
    settle();
    check("a zoom step");
    // The picture-in-picture video's thumbnail tiles arrive from the thumbnail cache's workers.
    auto* pipRow = row<ZQImageTrackTableCellView>(ZQTrackTypePictureInPicture);
    ASSERT_TRUE(pipRow);
    ZQVideoTrackPreviewView* pipVideo = nullptr;
    for (const auto& clip : pipRow->trackItems())
        if (auto* v = qobject_cast<ZQVideoTrackPreviewView*>(clip.data())) pipVideo = v;
    ASSERT_TRUE(pipVideo);
    EXPECT_TRUE(waitFor([&] {
        const auto& tiles = pipVideo->tiles();
        return !tiles.isEmpty() && std::all_of(tiles.begin(), tiles.end(), [](const auto& tile) {
            return !tile.representedObject().isNull();
        });
    }));
    const QImage image = view->grab().toImage();
    QDir().mkpath(timelineRenderDir());
    image.save(timelineRenderDir() + QStringLiteral("/timeline_every_row_kind.png"));
    const QColor background(24, 24, 24);
    for (int i = 0; i < tracks().size(); ++i) {
        SCOPED_TRACE(i);
        auto* cell = view->rowAt(i);
        ASSERT_TRUE(cell);
        ASSERT_FALSE(tracks()[i]->trackItems().isEmpty()) << "type " << tracks()[i]->trackType();
        const auto& first = tracks()[i]->trackItems().first();
        const double middle = first->startTime().seconds() + first->insertRange().duration.seconds() / 2;
        const double x = TimelineGeometry::pointsForSeconds(middle, 0.5);
        const QPoint inside = cell->mapTo(view.get(), QPointF(x, cell->height() / 2.0)).toPoint();
        ASSERT_TRUE(image.rect().contains(inside));
        EXPECT_NE(image.pixelColor(inside), background) << "a clip of type " << tracks()[i]->trackType();
    }
}

}  // namespace
