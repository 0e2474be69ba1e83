// The timeline view: set-up, the toolbar and selection, the playheads (follower, jump, parking), zoom,
// adds of every type through the real builder with the project and the engine kept consistent after each
// step, the missing-file cases, and the track headers with their mute kept in the project.
#include "TrackViewFixture.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReTransitionEntity.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace timelinetest;

namespace {

// Drives a shown timeline view through the notifications, buttons and slider of the application
// and checks what arrives in the view, the project and the media engine. An add travels as a
// posted notification to the view, which changes the project's tracks and the builder's store;
// expectConsistent then compares the two sides. The project, store, builder and notification
// centre are shared objects, so the cases rely on the fixture's set-up and tear-down. Several
// effects come after a delay, and those cases call advance to stop just before and just after it.
class TrackViewTest : public TrackViewFixture {
  protected:
    // Gives the first match in project order, or null when the project has no track of that type.
    // Cases use the null to show that a track does not exist yet.
    std::shared_ptr<ZQTrackModel> firstTrack(uint32_t type) const {
        for (const auto& track : tracks())
            if (track->trackType() == type) return track;
        return nullptr;
    }
    // Goes through the notification instead of calling the view, so the view's observer and its
    // reading of the user info are tested too. Nothing is returned; a refused add shows in the
    // project and the dialogs.
    static void addFile(uint32_t type, const QString& path) {
        core::NotificationCenter::defaultCenter().post(
            AppNotification::NotificationAddToTrack, {},
            ZQTrackResourceInfo::withPath(ZQTrackType(type), path));
    }
    static void addTemplate(uint32_t type, qint64 index) {
        core::NotificationCenter::defaultCenter().post(
            AppNotification::NotificationAddToTrack, {},
            ZQTrackResourceInfo::withIndex(ZQTrackType(type), index));
    }
    // The ruler's playhead and the line over the rows need not be equally wide, so their left
    // edges may differ; the centre is the value both must share.
    static double centre(const ZQTimeShaftView* shaft) { return shaft->frame().center().x(); }

    // The project and the engine agree: every clip of the project lies in the builder's store, the main
    // track is the same list in both and runs gapless from 0, the composition's picture track is as long,
    // and each audio, picture-in-picture video and main video has media in the composition where it lies.
    void expectConsistent(const char* step) {
        // Puts the step's name into each failure below, as this helper runs many times in one
        // case. An ASSERT that fails here leaves the helper only; the calling case goes on with
        // its next step.
        SCOPED_TRACE(step);
        auto& store = ZQAVTimeLineDataManager::sharedManager();
        const auto problem = store.checkConsistency();
        ASSERT_FALSE(problem.has_value()) << problem.value_or(QString()).toStdString();
        auto& builder = ZQAVBuilder::sharedInstance();
        // Running sum of the durations, which is where the next main clip has to start. With clips
        // of 2 s and 3 s the starts must be 0 and 2, and the composition's picture track must end
        // at 5.
        double chained = 0;
        const auto main = firstTrack(ZQTrackTypeVideo);
        ASSERT_TRUE(main);
        const auto stored = store.mainVideoTrackData()->dataArray();
        // Equal sizes are required before the loop, because it uses one index for both lists.
        ASSERT_EQ(stored.size(), main->trackItems().size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            // Compares pointers: both lists must hold the same object, not two equal clips, so
            // that a change made through one is seen through the other.
            EXPECT_EQ(stored[i], main->trackItems()[i]) << "main clip " << i;
            EXPECT_NEAR(stored[i]->startTime().seconds(), chained, 1e-3) << "main clip " << i << " start";
            chained += stored[i]->timeRange().duration.seconds();
        }
        // With no main clip there is no length to compare, so the end of the picture track is not
        // looked at.
        if (!stored.isEmpty()) {
            EXPECT_NEAR(builder.videoTrack()->end().seconds(), chained, 1e-3);
        }
        for (const auto& track : tracks()) {
            for (const auto& item : track->trackItems()) {
                const auto engineTrack = store.trackWithTrackId(item->trackID());
                // Main clips are looked up in the main track's own list, the others by the engine
                // track ID they carry. An ID without an engine track gives false here instead of a
                // null access.
                const bool held = track->trackType() == ZQTrackTypeVideo
                                      ? store.mainVideoTrackData()->dataArray().contains(item)
                                      : engineTrack && engineTrack->dataArray().contains(item);
                EXPECT_TRUE(held) << "track " << track->trackType() << " item on engine track "
                                  << item->trackID();
                // Zero means no composition check. It is replaced for sounds and
                // picture-in-picture videos; clips of other classes, such as filters and text,
                // skip the look-up below.
                int compositionTrack = 0;
                if (std::dynamic_pointer_cast<ZQAVAudioItem>(item) ||
                    std::dynamic_pointer_cast<ZQAVVideoStackItem>(item))
                    compositionTrack = item->trackID();
                if (compositionTrack) {
                    const auto composed = builder.composition()->trackWithTrackID(compositionTrack);
                    ASSERT_TRUE(composed) << "composition track " << compositionTrack;
                    // Asks at the middle of the clip, where rounding at its edges cannot hit a
                    // neighbouring segment. A clip inserted from 2 s to 6 s is probed at 4 s.
                    const auto mid =
                        item->insertRange().start + sec(item->insertRange().duration.seconds() / 2);
                    const auto segment = composed->segmentForTrackTime(mid);
                    EXPECT_TRUE(segment && !segment->isEmpty())
                        << "media of the clip on track " << compositionTrack;
                }
            }
        }
    }
};

// The fixture's view has already done its delayed zoom step, so a second view is needed to see the
// first state. The assignment builds the new view before it destroys the old one.
TEST_F(TrackViewTest, SetUpShowsTheFourDefaultTracksAtTheFirstZoom) {
    view = std::make_unique<ZQTrackView>();
    view->resize(1000, 400);
    view->show();
    drain();
    EXPECT_DOUBLE_EQ(view->timeScale(), 0.45);
    EXPECT_DOUBLE_EQ(project().timeScale(), 0.45);
    // The slider runs against the scale: their sum is 6.2, so scale 0.45 puts the slider at 5.75.
    EXPECT_DOUBLE_EQ(view->timeScaleView()->doubleValue(), 6.2 - 0.45);
    EXPECT_FALSE(view->trackExportBtn()->enabledToAlpha());
    ASSERT_EQ(view->numberOfRows(), 4);
    // In track order: main, picture in picture, text, audio.
    const int heights[] = {62, 48, 32, 32};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view->rowAt(i)->height(), heights[i]) << i;
        EXPECT_EQ(view->headerAt(i)->width(), 64);
        EXPECT_EQ(view->rowAt(i)->x(), 64);
        EXPECT_EQ(view->rowAt(i)->trackItem(), tracks()[i]);
        EXPECT_EQ(view->rowAt(i)->trackType(), tracks()[i]->trackType());
        EXPECT_EQ(view->rowAt(i)->delegate(), view.get());
    }
    // The line over the rows starts at the header's edge; the ruler's playhead is centred on it.
    EXPECT_DOUBLE_EQ(view->timeShaftView()->frame().x(), 64);
    EXPECT_NEAR(centre(view->lineView()->timeShaftView()), centre(view->timeShaftView()), 1e-6);

    // 0.3 s later one zoom-in step.
    advance(0.3);
    // The step takes the slider from 5.75 to 5.46, which gives the scale 6.2 - 5.46 = 0.74.
    EXPECT_NEAR(view->timeScale(), 6.2 - (5.75 - 0.29), 1e-6);
    EXPECT_NEAR(view->timeScaleView()->doubleValue(), 5.75 - 0.29, 1e-6);
    for (auto* button :
         {view->trackCancelBtn(), view->trackRecoverBtn(), view->trackDeleteBtn(), view->trackEditBtn()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(view->trackEditBtn()->toolTip(), QStringLiteral("Edit"));
    EXPECT_EQ(view->trackExportBtn()->title(), QStringLiteral("Export"));
}

TEST_F(TrackViewTest, FollowerIsReplacedOnEveryPlayerAndZoom) {
    // Fetched before the add and used for all checks after it, so the case also needs the builder
    // to keep the same player object when it updates it.
    auto player = ZQAVBuilder::sharedInstance().player();
    // The add rebuilds the player, and the builder's "updatePlayer" files a follower.
    int updates = 0;
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::updatePlayer, [&updates](const core::Notification&) { ++updates; });
    addFile(ZQTrackTypeVideo, testsupport::fixture("clip_av.mp4"));
    drain();
    // Removed before the first ASSERT, since a failing ASSERT leaves the case at once and the
    // observer would keep a reference to the local counter.
    core::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_GE(updates, 1);
    const media::TimeObserver first = view->playerObserver();
    ASSERT_TRUE(first);
    EXPECT_TRUE(player->timelineTimeObservers().contains(first));
    // By the table of the rules test, the set-up's scale of 0.74 has follower rate 6 and 3.1 has
    // rate 4, so this zoom needs another follower. The old one must leave the player too, or
    // followers would pile up with each zoom.
    view->setTimeScale(3.1);
    const media::TimeObserver second = view->playerObserver();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_FALSE(player->timelineTimeObservers().contains(first)) << "the old token is dropped";
    EXPECT_TRUE(player->timelineTimeObservers().contains(second));
}

TEST_F(TrackViewTest, AClickOnAClipJumpsBothPlayheadsAndSeeks) {
    view->setTimeScale(0.5);
    // The point is counted from the start of the rows, without the header: 120 + 64 = 184 for the
    // centre, and 120 / 12 * 0.5 = 5 s for the time.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationTimeShaftSkip, {},
                                                   {{AppNotification::SkipTrackTimePoint, 120.0}});
    EXPECT_DOUBLE_EQ(centre(view->timeShaftView()), 184);
    EXPECT_DOUBLE_EQ(centre(view->lineView()->timeShaftView()), 184);
    EXPECT_NEAR(view->timeShaftView()->currentTime(), 5.0, 1e-4);
    // Without a number nothing moves.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationTimeShaftSkip, {}, {});
    EXPECT_DOUBLE_EQ(centre(view->timeShaftView()), 184);
}

TEST_F(TrackViewTest, AfterTheLastDeleteBothPlayheadsParkAtZero) {
    // Moves the playheads away from zero first, as otherwise the parking at the end would prove
    // nothing.
    view->parkPlayheads(7.0f);
    // The overlay is given to the view alone and lies on no track, so the project holds no clip
    // after the delete. That is the state in which the export button must look disabled again.
    view->setSelectedItem(ZQAVOverLayerItem::create("o", sec(0)));
    view->trackExportBtn()->setEnabledToAlpha(true);
    EXPECT_TRUE(view->trackDeleteBtn()->isEnabled());
    view->actionForDelete();
    EXPECT_FALSE(view->selectedItem());
    EXPECT_FALSE(view->trackDeleteBtn()->isEnabled());
    // Parking is delayed: at 0.4 s the playhead still stands where it was, by 0.51 s it is at the
    // header's edge, 64. Selection and delete button change at once.
    advance(0.4);
    EXPECT_GT(centre(view->timeShaftView()), 64);
    advance(0.11);  // past the float sum of the steps
    EXPECT_DOUBLE_EQ(centre(view->timeShaftView()), 64);
    EXPECT_DOUBLE_EQ(centre(view->lineView()->timeShaftView()), 64);
    EXPECT_FALSE(view->trackExportBtn()->enabledToAlpha());
}

TEST_F(TrackViewTest, ZoomSteps) {
    view->timeScaleView()->setDoubleValue(0.4);
    view->timeActionForZoomin();
    // The slider value comes from a float calculation, so the expected value is 0.2f; the double
    // 0.2 lies outside the narrow tolerance of this check. The scales are compared with 1e-6 for
    // the same reason.
    EXPECT_DOUBLE_EQ(view->timeScaleView()->doubleValue(), 0.2f);
    EXPECT_NEAR(view->timeScale(), 6.0, 1e-6);
    view->timeScaleView()->setDoubleValue(5.9);
    view->timeActionForZoomout();
    EXPECT_DOUBLE_EQ(view->timeScaleView()->doubleValue(), 6.0f);
    EXPECT_NEAR(view->timeScale(), 0.2, 1e-6);

    // The playhead keeps its time; the ruler's centre follows the track playhead's.
    view->setTimeScale(2.0);
    QRectF shaft = view->timeShaftView()->frame();
    shaft.moveLeft(304);
    // Moves the track playhead alone. The zoom that follows must work from this position and bring
    // the ruler's playhead along.
    view->timeShaftView()->setFrame(shaft);
    view->setTimeScale(1.0);
    // 240 points behind the header at 2.0 are 40 s; at 1.0 they take 480 points, and 480 + 64 =
    // 544.
    EXPECT_DOUBLE_EQ(view->timeShaftView()->frame().x(), 544);
    EXPECT_DOUBLE_EQ(centre(view->lineView()->timeShaftView()), centre(view->timeShaftView()));
    EXPECT_DOUBLE_EQ(view->lineView()->lineScale(), 1.0);
    // The column is never narrower than the table shows.
    EXPECT_GE(view->columnWidth(), view->scrollView()->viewport()->width() - 64);
}

TEST_F(TrackViewTest, BalanceAfterTheSliderIsReleased) {
    view->setTimeScale(1.0);
    // Put straight into the project's track, without the builder, because only its end matters: it
    // starts at 88 s and ends within the 90th whole second.
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(88));
    firstTrack(ZQTrackTypeVideo)->trackItems().append(clip);
    // The last argument tells that the mouse button is up. The balance follows 0.3 s later, so the
    // total is still different at 0.29 s.
    view->SliderCellStopTrackingAtInViewMouseIsUp(nullptr, {}, {}, nullptr, true);
    advance(0.29);
    EXPECT_NE(view->totalTime(), 90);
    advance(0.01);
    EXPECT_DOUBLE_EQ(view->totalTime(), 90);
    // The same 90 s at scale 1.0 as in the rules test: 1080 points plus a tenth plus the 64-point
    // header. The view, 1000 points wide, shows fewer than 90 s, so the project's length decides.
    EXPECT_DOUBLE_EQ(view->columnWidth(), 1252);
}

TEST_F(TrackViewTest, EditBarFollowsTheSelection) {
    core::NotificationCenter::defaultCenter().post(
        AppNotification::NtificationCancelItemSelected,
        TimelineViews::itemObject(ZQAVOverLayerItem::create("o", sec(0))));
    // An overlay can be deleted and exported with, but offers none of the four editing buttons. It
    // is selected here by the notification alone and needs no track.
    EXPECT_TRUE(view->trackDeleteBtn()->isEnabled());
    EXPECT_FALSE(view->trackEditBtn()->isEnabled() || view->trackTrimBtn()->isEnabled() ||
                 view->trackCutBtn()->isEnabled() || view->trackGaussEditBtn()->isEnabled());
    EXPECT_TRUE(view->trackExportBtn()->enabledToAlpha());

    ZQTransforTrackView badge;
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected,
                                                   TimelineViews::viewObject(&badge));
    // A selected badge clears the selected item yet keeps delete enabled, so an enabled delete
    // button does not mean that selectedItem is set.
    EXPECT_FALSE(view->selectedItem());
    EXPECT_TRUE(view->trackDeleteBtn()->isEnabled());
    EXPECT_FALSE(view->trackEditBtn()->isEnabled());
}

TEST_F(TrackViewTest, AClipWithoutItsFileOpensTheDialogAndIsNotSelected) {
    const QString path = tempPath("gone.mp4");
    QFile::copy(testsupport::fixture("clip_av.mp4"), path);
    // The clip is created while its file still exists and the file is removed afterwards, so it is
    // the selection that meets the missing file, not the creation.
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(path), sec(0));
    clip->setSelected(true);
    QFile::remove(path);
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected,
                                                   TimelineViews::itemObject(clip));
    const auto dialogs = missingFileDialogs();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first()->pathString(), path);
    drain();
    // The clip's own selected flag was set beforehand; the view must still not take it as its
    // selection.
    EXPECT_FALSE(view->selectedItem());
    EXPECT_FALSE(view->trackEditBtn()->isEnabled());
}

TEST_F(TrackViewTest, AddsOfEveryTypeKeepProjectAndEngineConsistent) {
    // Fixes the scale for the column check at the end of the case, where 200 steps are 200 * 0.5 =
    // 100 s.
    view->setTimeScale(0.5);
    expectConsistent("empty");
    const QString video = testsupport::fixture("clip_av.mp4");
    addFile(ZQTrackTypeVideo, video);
    expectConsistent("first video");
    addFile(ZQTrackTypeVideo, video);
    expectConsistent("second video");
    addFile(ZQTrackTypeVideo, testsupport::fixture("picture.png"));
    expectConsistent("picture on the main track");
    // A reference to the track's own list, so it also shows later changes. It stays valid because
    // the project keeps the track; the pointer returned by firstTrack is gone after this line.
    const auto& main = firstTrack(ZQTrackTypeVideo)->trackItems();
    ASSERT_EQ(main.size(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVVideoItem>(main[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVPhotoItem>(main[2]));
    EXPECT_NEAR(main[1]->startTime().seconds(), main[0]->timeRange().duration.seconds(), 1e-3);
    // The clip's flag is set at once, but the view takes the clip as its selection with a delay.
    // Code that runs directly after an add must not expect selectedItem to be the new clip.
    EXPECT_TRUE(main[2]->selected());
    EXPECT_NE(view->selectedItem(), main[2]) << "selected only after 0.3 s";
    advance(0.31);
    EXPECT_EQ(view->selectedItem(), main[2]);
    EXPECT_TRUE(view->trackCutBtn()->isEnabled());

    addFile(ZQTrackTypePictureInPicture, testsupport::fixture("picture.png"));
    expectConsistent("picture in picture");
    addFile(ZQTrackTypePictureInPicture, video);
    expectConsistent("picture-in-picture video");
    const auto& pip = firstTrack(ZQTrackTypePictureInPicture)->trackItems();
    ASSERT_EQ(pip.size(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(pip[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVVideoStackItem>(pip[1]));
    // With a single clip on the track there is no gap between clips, so the video goes behind the
    // picture.
    EXPECT_NEAR(pip[1]->startTime().seconds(), pip[0]->insertRange().end().seconds(), 0.06);

    addFile(ZQTrackTypeAudio, testsupport::fixture("audio.wav"));
    addFile(ZQTrackTypeAudio, testsupport::fixture("audio.wav"));
    expectConsistent("two sounds");
    const auto& audio = firstTrack(ZQTrackTypeAudio)->trackItems();
    ASSERT_EQ(audio.size(), 2);
    // The first sound starts at 0 and lasts 1 s, so the second begins at 1.0.
    EXPECT_NEAR(audio[1]->startTime().seconds(), 1.0, 1e-3);

    const auto& catalogue = ZQPlistHelper::instance();
    // The template adds below use entry 0 of these lists; an empty list would make them fail with
    // a misleading message.
    ASSERT_FALSE(catalogue.textArray().isEmpty());
    ASSERT_FALSE(catalogue.filterArray().isEmpty());
    ASSERT_FALSE(catalogue.overLayerArray().isEmpty());
    addTemplate(ZQTrackTypeText, 0);
    addTemplate(ZQTrackTypeText, 0);
    expectConsistent("two text templates");
    const auto& texts = firstTrack(ZQTrackTypeText)->trackItems();
    ASSERT_EQ(texts.size(), 2);
    // Text keeps 0.01 s of distance to the clip before it. The tolerance of two ticks, about 0.003
    // s, is small enough to notice if that distance were lost.
    EXPECT_NEAR(texts[1]->startTime().seconds(), texts[0]->insertRange().end().seconds() + 0.01, 2.0 / 600);

    addTemplate(ZQTrackTypeFilter, 0);
    expectConsistent("filter");
    // The new project has no filter track, so the add had to create one. It goes in at index 1 and
    // pushes the others down.
    ASSERT_TRUE(firstTrack(ZQTrackTypeFilter));
    EXPECT_EQ(tracks()[1]->trackType(), uint32_t(ZQTrackTypeFilter))
        << "a new track goes below the main track";
    EXPECT_EQ(view->rowAt(1)->trackType(), uint32_t(ZQTrackTypeFilter));
    EXPECT_EQ(view->numberOfRows(), int(tracks().size()));
    const auto filter = firstTrack(ZQTrackTypeFilter)->trackItems().first();
    EXPECT_DOUBLE_EQ(filter->timeRange().duration.seconds(), 4.0);
    // After such an insertion the stored index of each track must again equal its position in the
    // list.
    for (int i = 0; i < tracks().size(); ++i) EXPECT_EQ(tracks()[i]->indexItem(), i);

    addTemplate(ZQTrackTypeOverlay, 0);
    expectConsistent("overlay");
    const auto overlay = firstTrack(ZQTrackTypeOverlay)->trackItems().first();
    EXPECT_DOUBLE_EQ(overlay->timeRange().duration.seconds(), 4.0);
    // Stops between the two delays: 0.3 s would be enough for a main clip, while the overlay needs
    // 0.5 s.
    advance(0.3);
    EXPECT_NE(view->selectedItem(), overlay) << "an overlay is selected after 0.5 s";
    advance(0.21);  // past the float sum of the steps
    EXPECT_EQ(view->selectedItem(), overlay);

    // A transition goes to the selected main clip.
    view->setSelectedItem(main[0]);
    // Fetches the entry the add is expected to apply; the cast and the ASSERT confirm that it is a
    // transition before its type is compared.
    const auto transition = std::dynamic_pointer_cast<ZQReTransitionEntity>(catalogue.getItemWithType(7, 0));
    ASSERT_TRUE(transition);
    addTemplate(ZQTrackTypeTransition, 0);
    expectConsistent("transition");
    EXPECT_EQ(std::static_pointer_cast<ZQAVMainItem>(main[0])->transitionType(),
              transition->transitionType());
    EXPECT_EQ(view->selectedItem(), main[0]) << "a transition keeps the selection";

    EXPECT_TRUE(project().projectChange());
    EXPECT_TRUE(view->trackExportBtn()->enabledToAlpha());
    // The column must reach 200 steps of 0.5 s, that is 100 s, beyond the last main clip. It may
    // be longer, since it grows with an add but is not shortened by one.
    EXPECT_GE(view->totalTime(), main.last()->insertRange().end().seconds() + 200 * 0.5 - 1e-9);
    EXPECT_EQ(view->numberOfRows(), int(tracks().size()));
}

TEST_F(TrackViewTest, ATransitionWithoutAMainClipChangesNothing) {
    // A sound is selected, so there is a selection, but not one that can carry a transition.
    view->setSelectedItem(
        ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), sec(0)));
    // Cleared after the preparations, so a set flag later can come only from the refused add.
    project().setProjectChange(false);
    // A copy of the list, holding the same track objects. The comparison below therefore finds
    // added, removed or reordered tracks, but not a change inside one of them.
    const auto before = tracks();
    addTemplate(ZQTrackTypeTransition, 0);
    EXPECT_FALSE(project().projectChange()) << "a refused add leaves the project unchanged";
    EXPECT_EQ(tracks(), before);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZQAVAudioItem>(view->selectedItem()));
}

TEST_F(TrackViewTest, UnknownTypesIndexesAndUnreadableFilesAddNothing) {
    project().setProjectChange(false);
    const QString fifo = tempPath("pipe.mp4");
    // Opening a pipe for reading waits until someone writes to it, and here nobody does. The file
    // must be recognised as not regular before anything tries to read it.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString notMedia = testsupport::fixture("text.mp4");
    // Four ways to be refused: a type number without a track, a type that is text instead of a
    // number, and an index above and one below the list's range.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                   {{ZQTrackResourceInfo::kResourceType, 9}});
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                   {{ZQTrackResourceInfo::kResourceType, "video"}});
    addTemplate(ZQTrackTypeFilter, 100000);
    addTemplate(ZQTrackTypeText, -1);
    // Checked before the file adds below, so it covers the refused notifications alone. These are
    // ignored without a dialog.
    EXPECT_FALSE(project().projectChange()) << "a refused notification changes nothing";
    EXPECT_TRUE(missingFileDialogs().isEmpty());

    addFile(ZQTrackTypeVideo, fifo);  // would block a probe for good
    // A pipe is treated like a missing file: the dialog names its path and no clip is made.
    ASSERT_EQ(missingFileDialogs().size(), 1);
    EXPECT_EQ(missingFileDialogs().first()->pathString(), fifo);
    addFile(ZQTrackTypeAudio, notMedia);
    // A video file cannot become a text clip, so this direct call must add nothing either.
    view->addTrackUrl(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), ZQTrackTypeText);
    for (const auto& track : tracks()) EXPECT_TRUE(track->trackItems().isEmpty()) << track->trackType();
    EXPECT_EQ(tracks().size(), 4);
    // The engine's main track is checked as well, because a clip left there without its project
    // entry would break the agreement of the two sides.
    EXPECT_TRUE(ZQAVTimeLineDataManager::sharedManager().mainVideoTrackData()->dataArray().isEmpty());
}

TEST_F(TrackViewTest, TheFirstTextTemplateMakesATextTrackAtRowOne) {
    // Changes the project behind the view's back, so the rows have to be reloaded before the add.
    tracks().removeAt(2);  // the text track
    view->reloadData();
    ASSERT_FALSE(firstTrack(ZQTrackTypeText));
    addTemplate(ZQTrackTypeText, 0);
    ASSERT_EQ(tracks()[1]->trackType(), uint32_t(ZQTrackTypeText));
    EXPECT_EQ(tracks()[1]->trackItems().size(), 1);
    // The rows must follow the insertion: the new text track takes row 1 with the text height of
    // 32, and picture in picture moves from row 1 to row 2.
    EXPECT_EQ(view->rowAt(1)->trackItem(), tracks()[1]);
    EXPECT_EQ(view->rowAt(1)->height(), 32);
    EXPECT_EQ(view->rowAt(2)->trackType(), uint32_t(ZQTrackTypePictureInPicture));
}

TEST_F(TrackViewTest, MissingLibraryFileOpensTheDialogAndAddsNothing) {
    // Gives a path at which no file is created, so the add itself meets the missing file.
    const QString path = tempPath("deleted.mp4");
    addFile(ZQTrackTypeVideo, path);
    ASSERT_EQ(missingFileDialogs().size(), 1);
    EXPECT_EQ(missingFileDialogs().first()->pathString(), path);
    EXPECT_TRUE(firstTrack(ZQTrackTypeVideo)->trackItems().isEmpty());
}

TEST_F(TrackViewTest, ExportOpensTheDialogWithoutMinimiseAndZoom) {
    view->actionForExport();
    // The action returns nothing, so the dialog is searched among the application's top-level
    // windows; hidden ones are passed over.
    ZQAVExportWindow* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ZQAVExportWindow*>(w); d && d->isVisible()) dialog = d;
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->minButton()->isVisible());
    EXPECT_FALSE(dialog->zoomButton()->isVisible());
    EXPECT_TRUE(dialog->okAction());
    // Closed here because the dialog is a window of its own and would otherwise stay on screen
    // after the case.
    dialog->close();
}

// A row that shows its clips as box views, released on every reload as the typed rows do.
class BoxRow : public ZQBasicTrackTableCellView {
  public:
    using ZQBasicTrackTableCellView::ZQBasicTrackTableCellView;
    // Drops the old boxes and builds one for each clip. The left edge follows from start, scale
    // and 12 points a step: a clip at 4 s with scale 0.5 lies at 96. Without a track the row
    // simply ends up empty.
    void reloadSacle() override {
        // Release hides a box and leaves its deletion for later, so a box that is still handling
        // an event when the reload comes is not destroyed under it.
        for (const auto& box : boxes) TimelineViews::release(box);
        boxes.clear();
        if (!trackItem()) return;
        for (const auto& item : trackItem()->trackItems()) {
            auto* box = new ZQWatermarkTrackView(this);
            box->setTrackType(trackType());
            box->setTrackItem(item);
            // The selection is read from the clip, not from the old box, which is how it survives
            // the replacement of the views.
            box->setCheckView(item->selected());
            box->setFrame(
                QRectF(item->startTime().seconds() / ZQTrackManager::trackManager().timeScale() * 12, 0, 40,
                       height()));
            box->show();
            boxes.append(box);
        }
    }
    // Guarded pointers turn null when a box is deleted, so the list never keeps a dangling one.
    QList<QPointer<ZQWatermarkTrackView>> boxes;
};
TEST_F(TrackViewTest, AZoomStepWhileAClipIsSelectedReplacesItsViewsSafely) {
    // The maker affects rows built from now on, hence the reload right after it. The casts to
    // BoxRow below depend on it.
    view->setRowMaker([](uint32_t, QWidget* parent) { return new BoxRow(parent); });
    view->reloadData();
    addTemplate(ZQTrackTypeFilter, 0);
    addTemplate(ZQTrackTypeFilter, 0);
    // Lets the 0.3 s selection delay pass, so the clip added last is selected and its box is
    // marked.
    advance(0.31);
    auto* row = static_cast<BoxRow*>(view->rowAt(1));
    ASSERT_EQ(row->boxes.size(), 2);
    QPointer<ZQWatermarkTrackView> selected = row->boxes.last();
    ASSERT_TRUE(selected && selected->checkView());
    // The press of a zoom button while the clip is selected, then more steps before the old views go.
    view->timeActionForZoomout();
    view->timeActionForZoomin();
    // After the steps the old box is hidden but not necessarily deleted. Only drainAndDelete
    // carries out the pending deletions, after which the guarded pointer must be null.
    EXPECT_FALSE(selected->isVisible());
    drainAndDelete();
    EXPECT_FALSE(selected);
    // Fetched again, since the row itself may have been replaced by the zoom steps.
    row = static_cast<BoxRow*>(view->rowAt(1));
    ASSERT_EQ(row->boxes.size(), 2);
    EXPECT_TRUE(row->boxes.last()->checkView());
    // Without an object the notification clears the selection, and the mark has to leave the new
    // box, not the one already deleted.
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected);
    EXPECT_FALSE(row->boxes.last()->checkView());
}

// ---- Track headers

TEST_F(TrackViewTest, HeaderIconsAndToggles) {
    struct Case {
        uint32_t type;
        const char* icon;
        bool toggle;
    };
    const Case cases[] = {{1, "trackNameVideo", true},    {2, "trackNameVideo", false},
                          {3, "trackNameSound", true},    {4, "trackNameText", false},
                          {5, "trackNameFilters", false}, {6, "trackNameOverlay", false}};
    // One header serves all rows of the table, so a state left over from the type before would
    // show up. It must be shown, because a child of a hidden widget never counts as visible.
    ZQImageTableCellView header;
    header.show();
    for (const Case& c : cases) {
        auto model = ZQTrackModel::create(c.type, 0);
        // Every model is muted, also those without a toggle. For them the hidden button must still
        // report 0.
        model->setMute(true);
        header.setTrackItem(model);
        EXPECT_EQ(header.iconName(), QString::fromLatin1(c.icon)) << c.type;
        EXPECT_EQ(header.musicBtn()->isVisible(), c.toggle) << c.type;
        EXPECT_EQ(header.musicBtn()->state(), c.toggle ? 1 : 0)
            << c.type << ": the toggle shows the saved mute";
    }
    // An unknown type leaves the cell as it was.
    header.setTrackItem(ZQTrackModel::create(9, 0));
    EXPECT_EQ(header.iconName(), QStringLiteral("trackNameOverlay"));
    EXPECT_EQ(header.musicBtn()->objectName(), QStringLiteral("musicBtn"));
    EXPECT_EQ(header.icon()->objectName(), QStringLiteral("icon"));
}

TEST_F(TrackViewTest, HeaderMutesTheEngineTrackOfItsFirstClipOrTheTracksDefault) {
    auto empty = [](uint32_t type) { return ZQTrackModel::create(type, 0); };
    // Empty tracks fall back to a default engine track: 1 for the main track, 11 for audio.
    // Picture in picture and text have nothing to mute and give no ID.
    EXPECT_EQ(ZQImageTableCellView::muteTrackId(*empty(1)), 1);
    EXPECT_EQ(ZQImageTableCellView::muteTrackId(*empty(3)), 11);
    EXPECT_FALSE(ZQImageTableCellView::muteTrackId(*empty(2)));
    EXPECT_FALSE(ZQImageTableCellView::muteTrackId(*empty(4)));
    auto withClip = empty(3);
    auto clip = ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), sec(0));
    // Once the track has a clip, the clip's engine track counts: 14 instead of the default 11.
    clip->setTrackID(14);
    withClip->trackItems().append(clip);
    EXPECT_EQ(ZQImageTableCellView::muteTrackId(*withClip), 14);
}

TEST_F(TrackViewTest, AMutedTrackStaysMutedAfterSaveAndReopen) {
    addFile(ZQTrackTypeVideo, testsupport::fixture("clip_av.mp4"));
    drain();
    auto& builder = ZQAVBuilder::sharedInstance();
    // Looks the input up anew on each call, as muting and reopening can replace it; a kept pointer
    // could show the volume of an old mix. Null means that the track has no input, so it is
    // asserted before use where the project has just changed.
    auto soundInput = [&builder] {
        const auto inputs = builder.audioInputWithTrackId(2);
        return inputs.isEmpty() ? nullptr : inputs.first();
    };
    ASSERT_TRUE(soundInput());
    EXPECT_NEAR(soundInput()->volumeAtTime(sec(0.5)), 1.0, 1e-3);

    ZQImageTableCellView* header = view->headerAt(0);
    ASSERT_TRUE(header->musicBtn()->isVisible());
    // A real click on the button, so the whole path is tested: the button's state, the project's
    // flag and the volume in the audio mix.
    header->musicBtn()->click();
    drain();
    EXPECT_EQ(header->musicBtn()->state(), 1);
    EXPECT_TRUE(tracks()[0]->Mute());
    EXPECT_NEAR(soundInput()->volumeAtTime(sec(0.5)), 0.0, 1e-3);

    const QString file = tempPath("muted.ve");
    // Both calls return an error text, and a null string means success.
    ASSERT_TRUE(project().saveCurrentVallueWithFilePath(file).isNull());
    ASSERT_TRUE(project().openFile(file).isNull());
    drain();
    view->reloadData();
    drain();
    // The track is read from the project again, because opening the file may have put new track
    // objects in the list.
    ASSERT_TRUE(tracks()[0]->Mute());
    EXPECT_EQ(view->headerAt(0)->musicBtn()->state(), 1) << "the reopened project shows the track muted";
    ASSERT_TRUE(soundInput());
    EXPECT_NEAR(soundInput()->volumeAtTime(sec(0.5)), 0.0, 1e-3) << "and its sound stays silent";

    // Unmuting plays it again; a reused header shows each track's own state.
    view->headerAt(0)->musicBtn()->click();
    drain();
    EXPECT_FALSE(tracks()[0]->Mute());
    EXPECT_NEAR(soundInput()->volumeAtTime(sec(0.5)), 1.0, 1e-3);
    view->reloadData();
    // The audio track was never muted, so its header must show 0 whatever the header displayed
    // before.
    EXPECT_EQ(view->headerAt(3)->musicBtn()->state(), 0);
}

TEST_F(TrackViewTest, AnOpenedProjectStartsAtItsScaleWithThePlayheadsParked) {
    // Moves the playheads off zero, so that the later parking can be seen.
    view->parkPlayheads(9.0f);
    core::NotificationCenter::defaultCenter().post(AppNotification::OpenFileRelaodTrackView);
    // The scale set on opening goes to the view, the project and the slider together, the slider
    // at 6.2 - 3.1 = 3.1.
    EXPECT_DOUBLE_EQ(view->timeScale(), 3.1);
    EXPECT_DOUBLE_EQ(project().timeScale(), 3.1);
    EXPECT_NEAR(view->timeScaleView()->doubleValue(), 6.2 - 3.1, 1e-9);
    // Parking comes later than the scale: right after the notification the playhead is still away
    // from the edge, and by 0.81 s both are at 64.
    EXPECT_NE(centre(view->timeShaftView()), 64);
    advance(0.81);
    EXPECT_DOUBLE_EQ(centre(view->timeShaftView()), 64);
    EXPECT_DOUBLE_EQ(centre(view->lineView()->timeShaftView()), 64);
}

TEST_F(TrackViewTest, DroppedFilesWidenTheColumn) {
    view->setTimeScale(0.5);
    const double before = view->totalTime();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddVideoFile, {},
                                                   {{AppNotification::AddMaxTime, 100.0}});
    // The files end at 100 s, and 200 steps of 0.5 s add another 100, so the total is 200 s. A
    // column that was already longer would be kept.
    EXPECT_DOUBLE_EQ(view->totalTime(), std::max(before, 200.0));
    // 200 / 0.5 = 400 steps of 12 points, 4800 in all, without the extra tenth that an add gets.
    EXPECT_DOUBLE_EQ(view->columnWidth(), 200.0 / 0.5 * 12);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddVideoFile, {},
                                                   {{AppNotification::AddMaxTime, "much"}});
    // A value that is not a number must leave the total as it was.
    EXPECT_DOUBLE_EQ(view->totalTime(), 200.0);
}

TEST_F(TrackViewTest, ScrollingMovesTheRulerAndTellsTheClips) {
    view->setTimeScale(0.2);  // a column much wider than the view
    // Created after the zoom, so scroll messages caused by the new column width are not counted
    // and exactly one is expected.
    apptest::NotificationRecorder recorder({AppNotification::NotifacationTrackScrollEnd});
    view->scrollView()->clipView()->scrollToPoint(QPointF(300, 0));
    ASSERT_EQ(recorder.count(AppNotification::NotifacationTrackScrollEnd), 1);
    // Taken as a copy, so the checks below do not depend on the recorder's list.
    const core::Notification posted = recorder.notifications().first();
    EXPECT_EQ(posted.object.value<QObject*>(), view->scrollView());
    EXPECT_TRUE(posted.userInfo.value(AppNotification::newFrame).toString().startsWith("{{"));
    // Scrolling the rows by 300 moves the ruler the same distance to the left, while its visible
    // part begins at 300. Both must change together for the ruler's marks to stay above the clips.
    EXPECT_DOUBLE_EQ(view->lineView()->frame().x(), -300) << "the ruler follows the rows sideways";
    EXPECT_DOUBLE_EQ(view->lineView()->visibleLeft(), 300);
}

TEST_F(TrackViewTest, LanguageChangeRetitlesTheToolbar) {
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    // Storing the language alone does not touch the open view; the notification makes it fetch its
    // texts again.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    EXPECT_EQ(view->trackExportBtn()->title(), AppSettings::GetAppLang("export"));
    EXPECT_EQ(view->zoomInBtn()->toolTip(), AppSettings::GetAppLang("zoom_in"));
    EXPECT_EQ(view->dragTrack()->toolTip(), AppSettings::GetAppLang("drag_to_track"));
    // The checks above would also pass if both sides still gave the English text, so this one
    // proves that the language really changed.
    EXPECT_NE(view->trackDeleteBtn()->toolTip(), QStringLiteral("Delete"));
}

}  // namespace
