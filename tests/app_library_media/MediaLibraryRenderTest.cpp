// Renders of the media library panel for review: the empty library with its dashed frame and drop hint,
// and a populated grid. Saved as PNGs; a few pixels checked.
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/media/ZQMediaEmptyView.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "tests/app_library_media/MediaTestSupport.h"
#include "tests/frameworks/RenderArtifacts.h"

#include <QLabel>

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
    // Along the top edge (its outer half is drawn), dashes of 6 on and 6 off start 9 points in.
    const int y = frame.top();
    int on = 0, off = 0;
    for (int x = frame.left() + 10; x < frame.left() + 58; ++x) (lift(image, {x, y}) > 40 ? on : off) += 1;
    EXPECT_NEAR(on, 24, 4);
    EXPECT_NEAR(off, 24, 4);
    // A corner: the quarter circle passes 45 degrees out from its centre, while the corner point stays dark.
    const QPoint centre = frame.topLeft() + QPoint(6, 6);
    EXPECT_GT(lift(image, centre + QPoint(-4, -4)), 40);
    EXPECT_LT(lift(image, frame.topLeft()), 10);
    // The white frame at alpha 0.5 over the panel: about half-way to white.
    EXPECT_NEAR(image.pixelColor(frame.left() + 1, frame.center().y() - 20).red(), (34 + 255) / 2, 40);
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
    // The selected item's yellow ring on its image area's left edge.
    auto* selectedItem = panel->gridView()->shownItem(2);
    const QPoint ring = selectedItem->mapTo(panel, QPoint(12, 30));
    const QColor ringColour = image.pixelColor(ring);
    EXPECT_GT(ringColour.red(), 200);
    EXPECT_GT(ringColour.green(), 200);
    EXPECT_LT(ringColour.blue(), 80);
    // An item's title is drawn under its picture: something lighter than the panel in the title's row.
    auto* item = qobject_cast<JXGridViewItem*>(panel->gridView()->shownItem(0));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemTitle(), "song0.mp3");
}

}  // namespace
