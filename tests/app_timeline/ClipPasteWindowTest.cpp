// Paste through the clip menus of the real main window: a clip copied with its menu whose file is deleted
// before the paste is refused with the missing-file dialog, and the project, its rows and the toolbar's
// Export button stay as they were; a paste of a file that is still there adds it again.
#include "TimelineTestSupport.h"
#include "tests/app_shell/ShellTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/MainRowMenus.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQClipRowCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

class ClipPasteWindowTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        window->show();
        timeline = qobject_cast<ZQTrackView*>(window->trackView());
        ASSERT_TRUE(timeline);
        advance(0.5);
    }
    void TearDown() override {
        closeMissingFileDialogs();
        ShellFixture::TearDown();
    }

    // A file added as the libraries add it, then the add's delayed selection.
    void addFile(ZQTrackType type, const QString& file) {
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, {},
                                                       ZQTrackResourceInfo::withPath(type, file));
        advance(1.0);
    }
    int rowOfType(uint32_t type) const {
        const auto& tracks = manager().tracklists();
        for (int i = 0; i < tracks.size(); ++i)
            if (tracks[i] && tracks[i]->trackType() == type) return i;
        return -1;
    }
    // The clip views of the row of the type, in order.
    QList<ZQBasicTrackView*> clipsOf(uint32_t type) const {
        QList<ZQBasicTrackView*> clips;
        ZQBasicTrackTableCellView* cell = timeline->rowAt(rowOfType(type));
        if (auto* main = qobject_cast<ZQVideoTrackTableCellView*>(cell))
            for (const auto& clip : main->trackItems()) clips.append(clip);
        if (auto* other = qobject_cast<ZQClipRowCellView*>(cell))
            for (const auto& clip : other->trackItems()) clips.append(clip);
        return clips;
    }
    // Each row's items, by row type.
    std::map<uint32_t, QList<std::shared_ptr<ZQAVBaseItem>>> items() const {
        std::map<uint32_t, QList<std::shared_ptr<ZQAVBaseItem>>> rows;
        for (const auto& track : manager().tracklists()) rows[track->trackType()] = track->trackItems();
        return rows;
    }
    static QList<ZQDeleteFileWindow*> missingFileDialogs() { return timelinetest::missingFileDialogs(); }
    void closeMissingFileDialogs() {
        for (ZQDeleteFileWindow* dialog : missingFileDialogs()) dialog->close();
        drain();
    }

    QPointer<ZQMainWindow> window;
    QPointer<ZQTrackView> timeline;
};

// On each row that holds files: a copy of a clip whose file goes before the paste, pasted with the menu
// of another clip of the row. The paste is refused with the missing-file dialog and changes nothing: no
// item on any row, the project not marked changed, Export enabled as before; pasting a copy whose file is
// there adds it, so the menu's paste is the one that runs.
TEST_F(ClipPasteWindowTest, APasteOfACopyWhoseFileIsGoneChangesNothing) {
    struct Step {
        const char* what;
        ZQTrackType row;
        const char* fixture;
        const char* extension;
    };
    const Step steps[] = {
        {"main row", ZQTrackTypeVideo, "clip_av.mp4", "mp4"},
        {"picture-in-picture row", ZQTrackTypePictureInPicture, "clip_av.mp4", "mp4"},
        {"audio row", ZQTrackTypeAudio, "audio.wav", "wav"},
    };
    int made = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        manager().openNewProjectWithRatioType(0);
        advance(1.0);
        // The clip to copy, on a file of its own, and another clip of the row whose menu pastes.
        const QString doomed =
            path(QStringLiteral("doomed%1.%2").arg(made++).arg(QLatin1String(step.extension)));
        ASSERT_TRUE(QFile::copy(testsupport::fixture(QString::fromLatin1(step.fixture)), doomed));
        addFile(step.row, doomed);
        addFile(step.row, testsupport::fixture(QString::fromLatin1(step.fixture)));
        QList<ZQBasicTrackView*> clips = clipsOf(step.row);
        ASSERT_EQ(clips.size(), 2);
        ASSERT_EQ(clips[0]->trackItem()->assetUrl().toLocalFile(), doomed);

        // A paste of a file still there adds it again.
        ASSERT_TRUE(timelinetest::chooseFromClipMenu(clips[1], MainRowMenus::kCopy));
        advance(0.5);
        ASSERT_TRUE(timelinetest::chooseFromClipMenu(clips[1], MainRowMenus::kPaste));
        advance(1.0);
        ASSERT_EQ(manager().tracklists()[rowOfType(step.row)]->trackItems().size(), 3) << "the paste adds it";
        EXPECT_TRUE(missingFileDialogs().isEmpty());

        // The copy of the doomed clip, its file deleted, then the paste.
        clips = clipsOf(step.row);
        ASSERT_EQ(clips.size(), 3);
        ASSERT_TRUE(timelinetest::chooseFromClipMenu(clips[0], MainRowMenus::kCopy));
        advance(0.5);
        ASSERT_TRUE(timeline->messegeCopy());
        EXPECT_EQ(timeline->messegeCopy()->value(ZQTrackResourceInfo::kResourcePath).toString(), doomed);
        ASSERT_TRUE(QFile::remove(doomed));
        manager().setProjectChange(false);  // the paste must not mark it
        const bool exportBefore = timeline->trackExportBtn()->enabledToAlpha();
        EXPECT_TRUE(exportBefore) << "clips to export";
        const auto before = items();
        ASSERT_TRUE(timelinetest::chooseFromClipMenu(clips[2], MainRowMenus::kPaste));
        advance(1.5);
        EXPECT_EQ(missingFileDialogs().size(), 1) << "the paste is refused with the missing-file dialog";
        EXPECT_TRUE(items() == before) << "no row gains or loses an item";
        EXPECT_FALSE(manager().projectChange()) << "the project is as it was";
        EXPECT_EQ(timeline->trackExportBtn()->enabledToAlpha(), exportBefore) << "Export as it was";
        EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);
        closeMissingFileDialogs();
        // Still so once the dialog is gone.
        advance(1.0);
        EXPECT_FALSE(manager().projectChange());
        EXPECT_EQ(timeline->trackExportBtn()->enabledToAlpha(), exportBefore);
    }
}

}  // namespace
