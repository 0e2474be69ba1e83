// Renders of the library panels for review: the text templates' grid with its pictures and titles, and
// the clip grid with one download ring at 40 %. A few pixels are checked; the pictures are saved.
#include "tests/app_library_templates/TemplatesTestSupport.h"

#include "app/library/LibraryPlist.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/templates/ZQAnimationLibraryView.h"
#include "app/library/templates/ZQTextLibraryView.h"
#include "app/project/AppSettings.h"
#include "tests/frameworks/RenderArtifacts.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

using namespace templatestest;

namespace {

class TemplatesRenderTest : public PanelFixture {
  protected:
    // The panel drawn over a dark side bar, as the main window shows it.
    QImage render() {
        QImage image(panel_->size(), QImage::Format_ARGB32);
        image.fill(QColor(30, 30, 30));
        panel_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The top-left corner of an item in the panel.
    QPoint origin(int64_t index) const { return item(index)->mapTo(panel_.get(), QPoint(0, 0)); }
};

TEST_F(TemplatesRenderTest, TextTemplateGrid) {
    show(new ZQTextLibraryView);
    const QImage image = render();
    renders::save(image, "library_templates_text_grid");
    for (int64_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(item(i));
        // The picture fills the middle of each 110 x 110 cell; the side bar shows between the cells.
        const QPoint centre = origin(i) + QPoint(55, 45);
        EXPECT_NE(image.pixelColor(centre), QColor(30, 30, 30)) << i;
    }
    EXPECT_TRUE(renders::near(image.pixelColor(origin(0) + QPoint(1, 1)), QColor(30, 30, 30), 3))
        << "a clear ring at rest";
}

TEST_F(TemplatesRenderTest, ClipGridWithARingAtFortyPercent) {
    QDir().mkpath(AppSettings::pathForSourceAnimation());
    ASSERT_TRUE(LibraryPlist::writeXmlFile(
        QVariantList{QVariantMap{{"sourceName", "Balloon"}, {"downFileUrl", "https://cdn.example/b.mp4"}},
                     QVariantMap{{"sourceName", "Stars"}, {"downFileUrl", "https://cdn.example/s.mp4"}}},
        ZQPlistHelper::animationCachePath()));
    show(new ZQAnimationLibraryView);
    ASSERT_TRUE(item(0));
    item(0)->setProgress(0.4f);
    settle();
    const QImage image = render();
    renders::save(image, "library_templates_clip_ring_40");

    // The ring's pie (centre 55, 46 in the item, radius 24) covers 0 to 144 degrees clockwise from 12 o'clock.
    const QColor pie(0, 191, 255);
    const QPoint o = origin(0);
    EXPECT_TRUE(renders::near(image.pixelColor(o + QPoint(63, 38)), pie, 3)) << "at 45 degrees";
    EXPECT_TRUE(renders::near(image.pixelColor(o + QPoint(67, 50)), pie, 3)) << "at 105 degrees";
    EXPECT_FALSE(renders::near(image.pixelColor(o + QPoint(43, 46)), pie, 40)) << "not at 270 degrees";
    EXPECT_FALSE(renders::near(image.pixelColor(o + QPoint(50, 56)), pie, 40)) << "not at 205 degrees";
    // The other clip shows its download badge in the top-right corner and no ring.
    ASSERT_TRUE(item(1));
    EXPECT_FALSE(item(1)->installView());
    EXPECT_TRUE(item(1)->smallImageView() && item(1)->smallImageView()->isVisible());
}

}  // namespace
