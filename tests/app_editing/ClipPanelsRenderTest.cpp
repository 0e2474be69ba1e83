// Renders of the crop and blur panels for review (saved under the render folder), with the pale yellow
// outline of their region rectangles checked where it must lie: on the picture's outline for a clip
// without a crop, on each stored area for the blur panel; and the placeholder of a clip without a picture.
#include "ClipPanelTestSupport.h"

#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "tests/frameworks/RenderArtifacts.h"

namespace {

using namespace clippanel;

class ClipPanelsRender : public editingtest::EditingFixture {
  protected:
    // The panel pixel of an area point (y upwards).
    template <class Panel>
    static QPoint panelPoint(Panel& panel, const QPointF& areaPoint) {
        ClipPictureArea* area = panel.cutBgView();
        return area->viewport()->mapTo(&panel, toViewport(area, areaPoint).toPoint());
    }
    // Whether the outline's pale yellow shows within a pixel of `at`.
    static bool yellowNear(const QImage& image, const QPoint& at) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (renders::near(renders::pixel(image, at.x() + dx, at.y() + dy), QColor(255, 252, 156), 40))
                    return true;
        return false;
    }
};

TEST_F(ClipPanelsRender, TheCropPanelWithTheRectangleOnThePicturesOutline) {
    auto panel = open<ZQCutEditView>(editingtest::makeVideoClip());
    drain();
    const QImage image = renders::grab(panel.get());
    renders::save(image, QStringLiteral("editing-crop-panel"));
    const QRectF view = panel->cutBgView()->pictureFrame().value();
    // The outline's left, bottom and top edges, away from the handles (a picture as wide as the area has its
    // right edge on the area's right border).
    EXPECT_TRUE(yellowNear(image, panelPoint(*panel, QPointF(view.left(), view.top() + view.height() / 4))));
    EXPECT_TRUE(yellowNear(image, panelPoint(*panel, QPointF(view.left() + view.width() / 4, view.top()))));
    EXPECT_TRUE(yellowNear(image, panelPoint(*panel, QPointF(view.left() + view.width() / 4, view.bottom()))));
    // A handle square is the dark grey.
    const QPoint handle = panelPoint(*panel, QPointF(view.left(), view.top()));
    EXPECT_TRUE(renders::near(renders::pixel(image, handle.x() + 1, handle.y() - 2), QColor(24, 24, 24), 12));
}

TEST_F(ClipPanelsRender, TheBlurPanelWithTwoBoxes) {
    auto clip = editingtest::makeVideoClip();
    clip->setGaussAreas({QRectF(30, 40, 90, 60), QRectF(170, 120, 100, 80)});
    auto panel = open<ZQGaussEditView>(clip);
    drain();
    const QImage image = renders::grab(panel.get());
    renders::save(image, QStringLiteral("editing-blur-panel"));
    ASSERT_EQ(panel->dragViews().size(), 2);
    for (const ZQdraDEditView* box : panel->dragViews()) {
        const QRectF region = box->updataFrame();
        EXPECT_TRUE(yellowNear(image, panelPoint(*panel, QPointF(region.left(), region.top() + region.height() / 4))));
        EXPECT_TRUE(yellowNear(image, panelPoint(*panel, QPointF(region.left() + region.width() / 4, region.bottom()))));
    }
}

TEST_F(ClipPanelsRender, TheCropPanelOfAFileWithoutAPictureShowsThePlaceholder) {
    auto panel = open<ZQCutEditView>(editingtest::makeVideoClip(QStringLiteral("clip_nodata.mp4")));
    drain();
    const QImage image = renders::grab(panel.get());
    renders::save(image, QStringLiteral("editing-crop-panel-no-picture"));
    ClipPictureArea* area = panel->cutBgView();
    const QPoint inside = area->mapTo(panel.get(), QPoint(area->width() / 2 + 20, area->height() / 2));
    EXPECT_TRUE(renders::near(renders::pixel(image, inside.x(), inside.y()), QColor(51, 51, 51), 4));
}

}  // namespace
