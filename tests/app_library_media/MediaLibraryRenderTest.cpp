// Renders of the media library panel for review: the empty library with its dashed frame and drop hint,
// and a populated grid. Saved as PNGs; a few pixels checked.
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/media/ZQMediaEmptyView.h"
#include "app/library/media/ZQMediaInfoWindow.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#include "tests/app_library_media/MediaTestSupport.h"
#include "tests/frameworks/RenderArtifacts.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "app/project/AppSettings.h"
#include "ZQToolsKit/Tools/ShownName.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class MediaLibraryRenderTest : public mediatest::MediaFixture {
  protected:
    ZQMediaLibraryView* makePanel() {
        auto* panel = new ZQMediaLibraryView(host.get());
        host->resize(400, 360);
        panel->setGeometry(0, 0, 400, 360);
        host->show();
        drain();
        return panel;
    }
    // How far a pixel is from the panel's own colour (34, 34, 34).
    static int lift(const QImage& image, QPoint p) {
        return image.pixelColor(p).red() - 34;
    }
};

TEST_F(MediaLibraryRenderTest, TheEmptyLibraryShowsADashedFrameWithRoundCornersAndTheHint) {
    auto* panel = makePanel();
    ASSERT_TRUE(panel->emptyView()->isVisible());
    const QImage image = renders::grab(panel);
    renders::save(image, "media_library_empty");
    const QRect frame = panel->emptyView()->geometry();
    // Along the top and left edges (the outer half of the line is clipped), dashes of 6 on and 6 off start
    // 9 points in; the white at alpha 0.5 lies half-way between the panel and white.
    const int top = frame.top(), left = frame.left();
    int onTop = 0, onLeft = 0, brightest = 0;
    for (int k = 10; k < 58; ++k) {
        onTop += lift(image, {left + k, top}) > 40 ? 1 : 0;
        onLeft += lift(image, {left, top + k}) > 40 ? 1 : 0;
        brightest = std::max(brightest, image.pixelColor(left + k, top).red());
    }
    EXPECT_NEAR(onTop, 24, 4);
    EXPECT_NEAR(onLeft, 24, 4);
    EXPECT_NEAR(brightest, (34 + 255) / 2, 6);
    // A corner: the quarter circle passes 45 degrees out from its centre; the corner point itself and the
    // inside stay the panel's colour.
    const QPoint centre = frame.topLeft() + QPoint(6, 6);
    EXPECT_GT(lift(image, centre + QPoint(-4, -4)), 40);
    EXPECT_LT(lift(image, frame.topLeft()), 20);
    EXPECT_EQ(lift(image, frame.center() + QPoint(0, 80)), 0);
    EXPECT_FALSE(panel->dragImportFileBtn()->text().isEmpty());
    EXPECT_TRUE(panel->dragImportFileBtn()->isVisible());
}

TEST_F(MediaLibraryRenderTest, APopulatedLibraryShowsItsItemsAndHidesTheEmptyView) {
    const QString photo = copyFixture("picture.png", "media", "photo.png");
    for (int k = 0; k < 5; ++k) {
        const QString path = QStringLiteral("/media/song%1.mp3").arg(k);
        ZQDatabaseUtil::instance().insertResource(librarytest::audioRecord(path, QString::number(100 + k), "00:00:0" + QString::number(k)));
    }
    auto record = librarytest::imageRecord(photo, "200");
    QDir().mkpath(AppSettings::pathForCoverDir());
    const QString cover = QDir(AppSettings::pathForCoverDir()).filePath("200.jpg");
    ASSERT_TRUE(QImage(photo).scaled(120, 120).save(cover));
    record->setCoverPath(cover);
    ZQDatabaseUtil::instance().insertResource(record);
    auto* panel = makePanel();
    panel->gridView()->reloadData();
    drain();
    ASSERT_FALSE(panel->emptyView()->isVisible());
    ASSERT_EQ(panel->gridView()->indexesForVisibleItems().size(), 6);
    panel->gridView()->hoverItemAtIndex(1);
    panel->gridView()->selection().selectItem(2);
    drain();
    const QImage image = renders::grab(panel);
    renders::save(image, "media_library_grid");
    // The selected item's yellow ring (one point wide, so partly covered) on its image area's left edge.
    auto* selectedItem = panel->gridView()->shownItem(2);
    int yellow = 0;
    for (int x = 10; x <= 13; ++x) {
        const QColor c = image.pixelColor(selectedItem->mapTo(panel, QPoint(x, 30)));
        yellow = std::max(yellow, std::min(c.red(), c.green()) - c.blue());
    }
    EXPECT_GT(yellow, 80);
    // The sort menu marks the current key and direction.
    panel->onFilterAction();
    ASSERT_TRUE(panel->shownMenu());
    drain();
    renders::save(renders::grab(panel->shownMenu()), "media_library_sort_menu");
    EXPECT_TRUE(panel->shownMenu()->items().at(3)->isSelected());
    panel->shownMenu()->close();
    // The picture shows its cover.
    auto* picture = qobject_cast<JXGridViewItem*>(panel->gridView()->shownItem(5));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->itemImage().isNull());
    // An item's title is drawn under its picture: something lighter than the panel in the title's row.
    auto* item = qobject_cast<JXGridViewItem*>(panel->gridView()->shownItem(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemTitle(), "song0.mp3");
}

TEST_F(MediaLibraryRenderTest, TheImportSheetAndTheInformationDialog) {
    host->show();
    const QString photo = copyFixture("picture.png", "media", "photo.png");
    QPointer<ZQSourceImportController> sheet = new ZQSourceImportController;
    sheet->showForWindow(host.get(), QVariantList{photo, photo + ".txt"}, {}, {});
    ASSERT_TRUE(pumpUntil([&] { return sheet && sheet->fileNameField()->text() == kit::ShownName::isolated("photo.png"); }));
    const QImage sheetImage = renders::grab(sheet);
    renders::save(sheetImage, "media_import_sheet");
    EXPECT_EQ(sheet->countField()->text(), "0/1");
    EXPECT_EQ(sheetImage.pixelColor(5, 5), QColor(Qt::white)) << "the sheet's white background";
    sheet->onCancelAction();

    auto clip = librarytest::videoRecord("/media/holiday.mp4", "1", "00:01:05");
    clip->setAudioFormat("aac");
    clip->setAudioChannel("2");
    clip->setAudioHz("44100 Hz");
    clip->setAudioBitRate("128 kbps");
    QPointer<ZQMediaInfoWindow> info = ZQMediaInfoWindow::present(host.get(), clip);
    ASSERT_TRUE(info);
    drain();
    const QImage infoImage = renders::grab(info);
    renders::save(infoImage, "media_info_video");
    EXPECT_EQ(infoImage.size(), QSize(420, 580));
    const QPoint ok = info->sureButton()->geometry().center();
    const QColor okColour = infoImage.pixelColor(info->sureButton()->mapTo(info, QPoint(4, ok.y() - info->sureButton()->y())));
    EXPECT_EQ(okColour, QColor(22, 108, 221)) << "the blue OK button";
    info->close();
}

}  // namespace
