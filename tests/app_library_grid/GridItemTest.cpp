// The grid items: their geometry, layouts and palette, state looks, badge, button, progress ring and mask.
#include "app/controls/PlainToolTip.h"
#include "app/library/grid/GridItemGeometry.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/grid/ZQInstallView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "tests/app_library_grid/GridTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace GridItemGeometry;

// Checks a grid item from its bare geometry up to the drawn widget. The first tests call geometry
// functions, layout defaults and the progress pie directly; the rest share a fixture holding one
// 100 by 100 item. Those tests set state on the item, grab it where the look depends on drawing,
// and then read child widgets or pixels. The pixel positions they probe follow from the rectangles
// checked here, so a change to an inset or a title height moves them too. The last tests also
// involve tooltips and covers made in the background, and therefore wait for their result.
TEST(GridItemGeometry, HundredPointItemPlacesItsParts) {
    const QSizeF item(100, 100);
    // The height of 50 is what stays of 100 after two insets of 12, the title's 20 and a gap of 6
    // between picture and title.
    EXPECT_EQ(imageArea(item, 12), QRectF(12, 12, 76, 50));
    EXPECT_EQ(titleRect(item, 12), QRectF(12, 68, 76, 20));
    EXPECT_EQ(centerButtonCenter(item, 12, true), QPointF(79, 52));
    EXPECT_EQ(centerButtonCenter(item, 12, false), QPointF(50, 37));
    // The picture is scaled by the smaller of 76 / 200 and 50 / 100, which is 0.38, giving 76 by
    // 38. The 12 points left in height are split, so it starts at 12 + 6 = 18. The 10 by 10
    // picture below is scaled by 5 in the same way and centred across the width.
    EXPECT_EQ(pictureRect(item, 12, QSizeF(200, 100)), QRectF(12, 18, 76, 38));
    EXPECT_EQ(pictureRect(item, 12, QSizeF(10, 10)), QRectF(25, 12, 50, 50)) << "a small picture grows";
    EXPECT_TRUE(pictureRect(item, 12, QSizeF()).isEmpty());
    EXPECT_EQ(badgeRect(item), QRectF(60, 12, 28, 28));
    EXPECT_EQ(installViewRect(item), QRectF(2, 2, 96, 78));
}

// Separate objects matter because layouts are changeable and shared by pointer: later tests
// recolour one layout and expect other items to keep the defaults.
TEST(GridItemLayout, DefaultsComeFromThePaletteAndAreNewEachTime) {
    auto a = JXGridViewItemLayout::defaultLayout();
    auto b = JXGridViewItemLayout::defaultLayout();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->selectionRingLineWidth, 1.0);
    EXPECT_EQ(a->contentInset, 12);
    EXPECT_EQ(a->itemBorderRadius, 0);
    // 3 sets both bits, 1 and 2, which picture, ring and title need in order to be drawn.
    EXPECT_EQ(a->visibleContentMask, 3);
    EXPECT_EQ(a->selectionRingColor, QColor::fromRgbF(0.346f, 0.531f, 0.792f));
    EXPECT_NEAR(a->backgroundColor.alphaF(), 0.05, 0.005);
}

TEST(GridInstallView, QuarterProgressIsAQuarterDiscFromTwelveToThree) {
    const QPainterPath pie = ZQInstallView::piePath(QSizeF(100, 100), 0.25);  // r = 30 round (50, 50)
    EXPECT_TRUE(pie.contains(QPointF(60, 40))) << "upper right quarter";
    // These points lie about 14 from the centre, well within the radius of 30, so it is the angle
    // and not the distance that keeps them out.
    for (QPointF outside : {QPointF(40, 40), QPointF(60, 60), QPointF(40, 60)}) EXPECT_FALSE(pie.contains(outside));
    // A quarter disc spans one radius in width, from x 50 to 80, where a half or full disc would
    // span 60.
    EXPECT_NEAR(pie.boundingRect().width(), 30, 0.5);

    ZQInstallView view;
    view.resize(100, 100);
    view.setProgress(0.25);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(image.pixelColor(65, 35), ZQInstallView::pieColor());
    // The wide tolerance accepts a black share from 0.4 upwards, so the veil has to be dark but
    // its exact shade is left open.
    EXPECT_NEAR(image.pixelColor(35, 65).blackF(), 1.0, 0.6) << "the veil elsewhere";
    EXPECT_NE(image.pixelColor(35, 65), ZQInstallView::pieColor());
}

// Holds one item of 100 by 100 with the default layout, outside any grid, so tests call the
// setters a grid or data source would call. The hover icon is registered before the item exists.
class GridItemTest : public librarytest::LibraryFixture {
  protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        ZQImageLibrary::registerImage(QStringLiteral("addIcons"), icon);
        item.reset(JXGridViewItem::create(JXGridViewItemLayout::defaultLayout(), QStringLiteral("JXGridViewItem")));
        item->resize(100, 100);
    }
    void TearDown() override {
        // The item goes before its icon is replaced and before the base fixture is taken down, so
        // it does not outlive what it was set up with.
        item.reset();
        ZQImageLibrary::registerImage(QStringLiteral("addIcons"), QPixmap());
        LibraryFixture::TearDown();
    }
    // Grabbing renders the item with its children even though most tests do not show it. It is
    // also the step after which hover changes and the shortened title are read from the controls.
    QImage draw() { return item->grab().toImage(); }
    // The red ring on the image area's left edge (x = 12, stroked across pixels 11 and 12).
    static bool ringAt(const QImage& image, int y) {
        // The one-point stroke is centred on x = 12 and so covers half of each pixel. Either one
        // may carry the red, and the comparison with green tells it from a grey background, where
        // both channels are about equal.
        for (int x : {11, 12}) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() - c.green() > 50) return true;
        }
        return false;
    }
    std::unique_ptr<JXGridViewItem> item;
};

TEST_F(GridItemTest, ControlsCarryTheirNames) {
    EXPECT_EQ(item->findChild<QLineEdit*>(QStringLiteral("itemTextField")), item->itemTextField());
    EXPECT_EQ(item->findChild<ZQHoverButton*>(QStringLiteral("centerButton")), item->centerButton());
    EXPECT_EQ(item->reuseIdentifier(), QStringLiteral("JXGridViewItem"));
    // An item made outside a grid has no index until setIndex gives it one.
    EXPECT_EQ(item->index(), JXGridViewItemBase::kNotPlaced);
}

TEST_F(GridItemTest, HoveringADownloadShowsTheButtonInsteadOfTheBadge) {
    item->setHoverImageName(QStringLiteral("addIcons"));
    item->setNeedDownLoad(true);
    ASSERT_NE(item->smallImageView(), nullptr);
    EXPECT_FALSE(item->smallImageView()->isHidden());
    item->setHovered(true);
    // The hover look is checked after a draw, both when the hover begins and when it ends.
    draw();
    EXPECT_TRUE(item->smallImageView()->isHidden());
    EXPECT_FALSE(item->centerButton()->isHidden());
    // QRect::center() works on whole pixels and, for an even size, falls one short of the true
    // middle in each direction. Adding (1, 1) gives the (79, 52) that centerButtonCenter returns
    // for an item of this size.
    EXPECT_EQ(item->centerButton()->geometry().center() + QPoint(1, 1), QPoint(79, 52));
    item->setHovered(false);
    draw();
    EXPECT_FALSE(item->smallImageView()->isHidden());
    EXPECT_TRUE(item->centerButton()->isHidden());
}

TEST_F(GridItemTest, ProgressHidesTheBadgeAndMakesTheRingOnce) {
    item->setNeedDownLoad(true);
    // Starting progress also clears the download flag, so badge and ring do not compete for the
    // same item. The ring takes the frame installViewRect gives for 100 by 100.
    item->setProgress(0.4f);
    EXPECT_TRUE(item->smallImageView()->isHidden());
    EXPECT_FALSE(item->needDownLoad());
    ZQInstallView* ring = item->installView();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->geometry(), QRect(2, 2, 96, 78));
    item->setProgress(0.5f);
    // The same pointer shows that a further progress step updates the ring instead of stacking a
    // second one on the item.
    EXPECT_EQ(item->installView(), ring);
    // 0.5 is exact both as float and as double, so the value can be compared without a tolerance
    // after the conversion.
    EXPECT_DOUBLE_EQ(ring->progress(), 0.5);
}

// The three layouts hold equal values, so only the pointers tell which one is in use. The latest
// change decides: hovering a selected item gives the hover layout, and deselecting it while still
// hovered goes straight to the default one.
TEST_F(GridItemTest, LayoutFollowsHoverAndSelection) {
    auto normal = JXGridViewItemLayout::defaultLayout(), hover = JXGridViewItemLayout::defaultLayout(),
         chosen = JXGridViewItemLayout::defaultLayout();
    item->setDefaultLayout(normal);
    item->setHoverLayout(hover);
    item->setSelectionLayout(chosen);
    item->setSelected(true);
    EXPECT_EQ(item->currentLayout(), chosen);
    item->setHovered(true);
    EXPECT_EQ(item->currentLayout(), hover);
    item->setSelected(false);
    EXPECT_EQ(item->currentLayout(), normal) << "selection ignores the hover state";
    item->setHovered(false);
    EXPECT_EQ(item->currentLayout(), normal);
}

TEST_F(GridItemTest, ALongTitleIsCutAtItsTailWhileShownAndWholeWhenEdited) {
    const QString longTitle = QStringLiteral("A caption far too long for one library item");
    item->setItemTitle(longTitle);
    draw();
    const QString shown = item->itemTextField()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the shown text has to be an unchanged beginning of
    // the title. This rules out a cut in the middle.
    EXPECT_TRUE(longTitle.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(item->itemTextField()->fontMetrics().horizontalAdvance(shown), item->itemTextField()->width());
    item->setEditable(true);
    // Ending a rename takes the name from this field, so a shortened title left in it would become
    // the record's name.
    EXPECT_EQ(item->itemTextField()->text(), longTitle);
}

TEST_F(GridItemTest, PictureRingAndTitleDrawOnlyWithBothMaskBits) {
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    item->setItemImage(picture);
    item->setItemTitle(QStringLiteral("Clip"));
    auto layout = JXGridViewItemLayout::defaultLayout();
    layout->selectionRingColor = Qt::red;
    item->setDefaultLayout(layout);
    QImage image = draw();
    // The 200 by 100 picture is drawn at (12, 18) with 76 by 38 points, so (50, 37) is its middle.
    // (50, 16) lies inside the image area but above the picture and has to match the bare
    // background.
    EXPECT_EQ(image.pixelColor(50, 37), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(50, 16), image.pixelColor(2, 2)) << "above the picture nothing is drawn";
    EXPECT_TRUE(ringAt(image, 40));
    EXPECT_FALSE(item->itemTextField()->isHidden());
    EXPECT_EQ(item->itemTextField()->text(), QStringLiteral("Clip"));
    // Each bit alone has to hide picture, ring and title together; neither bit stands for just one
    // of them.
    for (int64_t mask : {1, 2}) {
        auto partial = JXGridViewItemLayout::defaultLayout();
        partial->selectionRingColor = Qt::red;
        partial->visibleContentMask = mask;
        item->setDefaultLayout(partial);
        image = draw();
        EXPECT_NE(image.pixelColor(50, 37), QColor(Qt::green)) << mask;
        EXPECT_FALSE(ringAt(image, 40)) << mask;
        EXPECT_TRUE(item->itemTextField()->isHidden()) << mask;
    }
}

// An item may be recycled while selected but not while its rename is open, as that would carry the
// typed text over to another entry. Preparing for reuse then resets index, title and the
// selectable flag, so nothing of entry 4 shows on the next one.
TEST_F(GridItemTest, ReuseClearsTheEntry) {
    item->setIndex(4);
    item->setSelected(true);
    item->setSelectable(false);
    item->setItemTitle(QStringLiteral("x"));
    EXPECT_TRUE(item->isReuseable()) << "a selected view is recycled too: the grid keeps the selection";
    item->setEditable(true);
    EXPECT_FALSE(item->isReuseable()) << "not while its rename is open";
    item->setEditable(false);
    item->prepareForReuse();
    EXPECT_EQ(item->index(), JXGridViewItemBase::kNotPlaced);
    EXPECT_TRUE(item->isReuseable());
    EXPECT_TRUE(item->selectable());
    EXPECT_TRUE(item->itemTitle().isEmpty());
}

// Names come from disk and from the web service; a tile's tooltip made of them shows them as typed, never
// as markup.
TEST_F(GridItemTest, TooltipsShowNamesAsPlainText) {
    // The samples cover formatting tags with an ampersand, an image tag followed by a line break,
    // and a name without markup that must come through unchanged.
    const QString names[] = {QStringLiteral("<b>Bold</b> & <i>clip</i>.mp4"),
                             QStringLiteral("<img src=\"/etc/passwd\">\n 2.0 MB"),
                             QStringLiteral("plain name.mp4")};
    item->show();
    for (const QString& name : names) {
        item->setToolTip(PlainToolTip::of(name));
        // The help event is sent directly, which avoids moving a pointer and waiting for the hover
        // delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(50, 50), item->mapToGlobal(QPoint(50, 50)));
        QCoreApplication::sendEvent(item.get(), &help);
        QLabel* tip = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
                    tip = qobject_cast<QLabel*>(widget);
            return tip != nullptr;
        })) << name.toStdString();
        // What the label renders, read back as text.
        QTextDocument shown;
        // A label with automatic format decides by Qt::mightBeRichText whether its text is markup.
        // The same decision is made here, so the document holds what the user would see and not
        // the raw string.
        if (tip->textFormat() == Qt::PlainText || (tip->textFormat() == Qt::AutoText && !Qt::mightBeRichText(tip->text())))
            shown.setPlainText(tip->text());
        else
            shown.setHtml(tip->text());
        EXPECT_EQ(shown.toPlainText().replace(QChar::LineSeparator, '\n').replace(QChar::ParagraphSeparator, '\n').trimmed(),
                  name.trimmed());
        QToolTip::hideText();
    }
}

// A listing finds a picture's covers gone; once the background has made them again the tile shows its
// cover without being configured anew.
TEST_F(GridItemTest, ATileTakesItsPictureCoverWhenTheBackgroundHasMadeIt) {
    const QString picture = QDir(root()).filePath("photo.png");
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture.png"), picture));
    auto record = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(picture));
    // The cover has to exist before it is deleted; otherwise the removal below fails.
    waitForCovers();
    ASSERT_TRUE(QFile::remove(record->coverPath()));
    // The second tile carries another record and shows that the finished cover reaches the
    // matching tile and not every live one.
    auto other = librarytest::imageRecord(QDir(root()).filePath("other.png"), "9");
    std::unique_ptr<JXGridViewItem> otherItem(
        JXGridViewItem::create(JXGridViewItemLayout::defaultLayout(), QStringLiteral("JXGridViewItem")));
    otherItem->resize(item->size());
    otherItem->setModel(std::shared_ptr<ZQResourceEntity>(other));
    item->setModel(std::shared_ptr<ZQResourceEntity>(record));
    // Setting the model alone must leave the image empty here; otherwise the wait below would pass
    // without the repair having done anything.
    ASSERT_TRUE(item->itemImage().isNull());
    ZQReImageEntity::repairCoversLater({record});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !item->itemImage().isNull(); }));
    EXPECT_EQ(item->itemImage().size(), QSize(160, 120));
    EXPECT_TRUE(otherItem->itemImage().isNull()) << "only the tile of that picture";
    // Drawn as a tile configured with that cover draws it.
    std::unique_ptr<JXGridViewItem> configured(
        JXGridViewItem::create(JXGridViewItemLayout::defaultLayout(), QStringLiteral("JXGridViewItem")));
    configured->resize(item->size());
    configured->setItemImage(QImage(record->coverPath()));
    const QImage expected = configured->grab().toImage();
    const QImage drawn = draw();
    // A 160 by 120 cover is scaled to about 67 by 50 and covers x 17 to 83 and y 12 to 62, so all
    // three points lie on the picture.
    for (QPoint at : {QPoint(50, 37), QPoint(30, 20), QPoint(70, 55)})
        EXPECT_EQ(drawn.pixelColor(at), expected.pixelColor(at)) << at.x() << "," << at.y();
    EXPECT_NE(drawn.pixelColor(50, 37), otherItem->grab().toImage().pixelColor(50, 37)) << "a picture, not blank";
}

}  // namespace
