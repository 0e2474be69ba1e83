// The audio row: a dropped sound becomes an item of the whole file, tells the timeline its end and joins
// the media library once; a file gone since the drag shows the missing-file dialog and changes nothing.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/AppMediaLibrary.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/TrackRowFactory.h"
#include "app/timeline/ZQAudioTrackTableCellView.h"
#include "app/timeline/ZQAudioTrackView.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace timelinetest;

namespace {

// Keeps the library in memory. One list both answers whether a file is known and records
// insertions, so a dropped file is known from then on, and a second insertion would show as a
// duplicate entry.
class FakeLibrary : public AppMediaLibrary {
  public:
    QStringList recorded;
    bool isSourceExistWithPath(const QString& path) override { return recorded.contains(path); }
    void insertResource(const QString& path, FileType) override { recorded << path; }
    QString imageCoverPath(const QString&) override { return {}; }
};

class AudioTrackRowTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        library = std::make_shared<FakeLibrary>();
        // Installed before the row is made and used, so every import of the case lands in the
        // fake.
        AppSettings::setMediaLibrary(library);
        window.resize(1200, 100);
        window.show();
        row = qobject_cast<ZQAudioTrackTableCellView*>(TrackRowFactory::makeRow(ZQTrackTypeAudio, &window));
        ASSERT_TRUE(row);
        // At 12 points a second, the width of 1200 covers 100 seconds of timeline.
        row->setGeometry(0, 0, 1200, 32);
        row->setTrackItem(ZQTrackModel::create(ZQTrackTypeAudio, 1));
        row->show();
    }
    // The fake library is taken out of the settings first, then pending work and deletions run,
    // and only then does the base fixture take down its own state.
    void TearDown() override {
        AppSettings::setMediaLibrary(nullptr);
        drainAndDelete();
        TimelineFixture::TearDown();
    }
    // Counts only visible dialogs, so one that is closed but not yet deleted is left out.
    static int missingFileDialogs() {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<ZQDeleteFileWindow*>(w); dialog && dialog->isVisible()) ++count;
        return count;
    }

    QWidget window;
    std::shared_ptr<FakeLibrary> library;
    ZQAudioTrackTableCellView* row = nullptr;
};

TEST_F(AudioTrackRowTest, AVideoWithSoundBecomesAnItemOfTheWholeFileImportedOnce) {
    const QString clip = tempPath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip));
    // Must exist before the drop, since it can record only what is posted while it is alive.
    apptest::NotificationRecorder posted({AppNotification::NotificationAddVideoFile});

    // A drop follows a drag over the row, as with a real mouse: the drag puts up the preview view,
    // and the drop at the same point removes it and leaves the item.
    row->dragWithList({clip}, QPointF(24, 10));
    ASSERT_TRUE(row->dragView());
    row->addFileList({clip}, QPointF(24, 10));
    EXPECT_FALSE(row->dragView());
    ASSERT_EQ(row->trackItem()->trackItems().size(), 1);
    const auto item = std::dynamic_pointer_cast<ZQAVAudioItem>(row->trackItem()->trackItems().first());
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->asset());
    // The range starts at zero and runs for the asset's full duration, so nothing of the file is
    // trimmed.
    EXPECT_EQ(item->timeRange(),
              media::TimeRange::make(media::Time::make(0, 600), item->asset()->duration()));
    EXPECT_EQ(item->startTime(), media::Time::make(1200, 600));  // x 24 at 12 points a second
    auto* clipView = qobject_cast<ZQAudioTrackView*>(row->trackItems().first().data());
    ASSERT_TRUE(clipView);
    EXPECT_EQ(clipView->filePath(), QUrl::fromLocalFile(clip));
    EXPECT_TRUE(clipView->checkView());

    ASSERT_EQ(posted.notifications().size(), 1);
    const double end = posted.notifications().first().userInfo.value(AppNotification::AddMaxTime).toDouble();
    // The posted time is the item's end on the timeline, not its length: the start at 2 s plus the
    // duration.
    EXPECT_NEAR(end, 2.0 + item->asset()->duration().seconds(), 1e-6);
    // An empty optional means the store found no inconsistency after the drop.
    EXPECT_EQ(ZQAVBuilder::sharedInstance().store().checkConsistency(), std::nullopt);

    // x 900 is 75 s on the timeline, far from the first item's start at 2 s. The same file gives a
    // second item, but the library still holds a single entry.
    row->addFileList({clip}, QPointF(900, 10));
    EXPECT_EQ(row->trackItem()->trackItems().size(), 2);
    EXPECT_EQ(library->recorded, QStringList{clip});
}

TEST_F(AudioTrackRowTest, AFileGoneBeforeTheDropShowsTheDialogAndChangesNothing) {
    const QString clip = tempPath(QStringLiteral("sound.wav"));
    writeWav(clip, 2.0, 44100, {0.5});
    // The file still exists during the drag and is removed before the drop, so the drop has to
    // look for it again and cannot rely on what the drag found.
    row->dragWithList({clip}, QPointF(24, 10));
    ASSERT_TRUE(QFile::remove(clip));
    row->addFileList({clip}, QPointF(24, 10));
    EXPECT_FALSE(row->dragView());
    // Checks the model's items and the row's views separately, since a failed drop could leave
    // something behind in either.
    EXPECT_TRUE(row->trackItem()->trackItems().isEmpty());
    EXPECT_TRUE(row->trackItems().isEmpty());
    EXPECT_EQ(missingFileDialogs(), 1);
    // A refused drop must not mark the project as changed, or the user would be asked to save
    // nothing.
    EXPECT_FALSE(ZQTrackManager::trackManager().projectChange());
    EXPECT_TRUE(library->recorded.isEmpty());
}

}  // namespace
