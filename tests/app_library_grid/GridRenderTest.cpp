// Renders of the library grid for review: covers with titles and corner badges, one item hovered with its
// centre button, one with its download ring at 40 %, one selected, and a rubber band. Saved as PNGs.
#include "app/library/grid/JXSelectionFrameView.h"
#include "app/library/grid/ZQInstallView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "tests/app_library_grid/GridTestSupport.h"
#include "tests/frameworks/RenderArtifacts.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Renders the grid and its rubber band to images, saves them for viewing and checks a few pixels
// that follow from the layout. The helpers paint stand-alone covers and icons, so the pictures
// need no files. The data source dresses the views its base class supplies, and the grid test puts
// one state on each of several items before grabbing the scroll area. Grabbing comes after the
// event queue is drained, so pending layout and drawing are done by then.
QImage cover(int hue) {
    QImage image(160, 90, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 160, 90);
    g.setColorAt(0, QColor::fromHsv(hue, 160, 230));
    // The second hue wraps round the colour circle, as fromHsv takes hues up to 359: 329 + 40 =
    // 369 becomes 9.
    g.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    return image;
}

QPixmap disc(QColor colour, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // One pixel is left free on each side so that the smoothed edge is not cut off by the pixmap.
    p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    return pixmap;
}

class CoverSource : public gridtest::NumberedSource {
  public:
    JXGridViewItemBase* gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t section) override {
        // The cast relies on the base source handing out JXGridViewItem views.
        auto* item = static_cast<JXGridViewItem*>(NumberedSource::gridViewItemAtIndexInSection(grid, index, section));
        auto selectedLook = JXGridViewItemLayout::defaultLayout();
        selectedLook->selectionRingColor = QColor(255, 190, 0);
        selectedLook->selectionRingLineWidth = 3;
        auto quiet = JXGridViewItemLayout::defaultLayout();
        quiet->selectionRingColor = Qt::transparent;
        item->setDefaultLayout(quiet);
        item->setHoverLayout(JXGridViewItemLayout::defaultLayout());
        item->setSelectionLayout(selectedLook);
        // Steps of 47 degrees give neighbouring items clearly different colours; index 8 gives 376
        // and wraps to 16.
        item->setItemImage(cover(int(index) * 47 % 360));
        item->setItemTitle(QStringLiteral("Clip %1.mp4").arg(index + 1));
        item->setHoverImageName(QStringLiteral("addIcons"));
        // Odd indexes carry the badge, so items 1, 3 and 5 have it and the test can compare a
        // hovered, a downloading and an untouched one.
        item->setNeedDownLoad(index % 2 == 1);
        return item;
    }
};

// Puts drawn discs under the icon names the items and the ring ask for, and replaces them with
// null pixmaps afterwards.
class GridRenderTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        ZQImageLibrary::registerImage(QStringLiteral("addIcons"), disc(QColor(24, 119, 225), 20));
        ZQImageLibrary::registerImage(QStringLiteral("fillterDownloading"), disc(QColor(255, 255, 255, 200), 28));
    }
    void TearDown() override {
        ZQImageLibrary::registerImage(QStringLiteral("addIcons"), QPixmap());
        ZQImageLibrary::registerImage(QStringLiteral("fillterDownloading"), QPixmap());
        GridFixture::TearDown();
    }
    CoverSource covers;
};

TEST_F(GridRenderTest, CoversTitlesBadgesHoverRingAndSelection) {
    grid = nullptr;
    const int bar = 0;
    // A visible scroll bar would take width from the viewport, and three columns of 180 need the
    // full 540.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->resize(3 * 180 + bar, 2 * 140);
    grid = new JXGridView;
    grid->setItemSize(QSizeF(180, 140));
    grid->attachToScrollArea(area.get());
    grid->setBackgroundColor(QColor(38, 40, 46));
    grid->setDataSource(&covers);
    covers.count = 6;
    area->show();
    drain();
    grid->reloadData();
    drain();
    // Six items of 180 by 140 fill the area exactly. The check is fatal because the casts below
    // need a view for each index used.
    ASSERT_EQ(grid->indexesForVisibleItems().size(), 6);

    // Each state gets its own item: 1 is hovered, 3 is downloading and 4 is selected, while 5
    // keeps its plain look for comparison.
    auto* hovered = static_cast<JXGridViewItem*>(grid->shownItem(1));
    grid->hoverItemAtIndex(1);
    auto* downloading = static_cast<JXGridViewItem*>(grid->shownItem(3));
    downloading->setProgress(0.4f);
    grid->selection().setAllowsMultipleSelection(true);
    grid->selection().selectItem(4);
    drain();

    const QImage image = renders::grab(area.get());
    renders::save(image, "library_grid_items");
    ASSERT_EQ(image.size(), QSize(540, 280));
    // The download ring's pie (light blue) at 40 % lies right of the ring's centre, the veil elsewhere.
    const QRect ring = downloading->installView()->geometry().translated(downloading->pos());
    const QPoint centre = ring.center();
    // The pie runs clockwise from twelve, and 40 % is 144 degrees. The offset (12, -10) points to
    // about 50 degrees and lies inside it; the mirrored point is at about 310 degrees and lies
    // outside.
    EXPECT_EQ(image.pixelColor(centre + QPoint(12, -10)), QColor(0, 191, 255));
    EXPECT_NE(image.pixelColor(centre + QPoint(-12, -10)), QColor(0, 191, 255));
    // The hovered item shows its centre button and hides its badge; the others show their badge.
    EXPECT_FALSE(hovered->centerButton()->isHidden());
    EXPECT_TRUE(hovered->smallImageView()->isHidden());
    auto* other = static_cast<JXGridViewItem*>(grid->shownItem(5));
    EXPECT_FALSE(other->smallImageView()->isHidden());
    // The selected item's ring is drawn in the selection colour on its image area's edge.
    const QPoint ringEdge = grid->shownItem(4)->pos() + QPoint(12, 40);
    // The three-point line is centred on the content inset of 12 and spans 10.5 to 13.5, so this
    // pixel is fully covered and has the exact colour.
    EXPECT_EQ(image.pixelColor(ringEdge), QColor(255, 190, 0));
}

TEST_F(GridRenderTest, RubberBandIsAFaintFillWithAWhiteOutline) {
    QWidget back;
    back.resize(120, 80);
    // Without this the widget would not paint the window colour that the expected values are
    // worked out from.
    back.setAutoFillBackground(true);
    QPalette p = back.palette();
    p.setColor(QPalette::Window, QColor(200, 200, 200));
    back.setPalette(p);
    auto* band = new JXSelectionFrameView(&back);
    band->setGeometry(20, 10, 80, 60);
    const QImage image = renders::grab(&back);
    renders::save(image, "library_grid_band");
    EXPECT_EQ(image.pixelColor(20, 40), QColor(Qt::white)) << "outline";
    const QColor inside = image.pixelColor(60, 40);
    // Black at 0.15 leaves 85 % of the background, 200 * 0.85 = 170; the tolerance allows for
    // rounding in the blending.
    EXPECT_NEAR(inside.red(), 200 * 0.85, 2) << "black at 0.15 over the background";
    EXPECT_EQ(image.pixelColor(5, 5), QColor(200, 200, 200));
}

}  // namespace
