// The crop panel with real engine clips, driven by mouse events on its picture area: the rectangle on the
// picture's outline or the stored crop, drags written as crops in the still picture's units, OK and Cancel
// (crop, rotation and keep-aspect flag back, edit mode ended), the clip shown unrotated while the panel is
// open, the check box's lock, and clips without a picture or a panel without room, which write nothing.
#include "ClipPanelTestSupport.h"

#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQdraDEditView.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <numbers>

namespace {

using namespace clippanel;
using editingtest::makeVideoClip;

class CropPanel : public editingtest::EditingFixture {
  protected:
    // The panel over `clip`, the builder in the clip's edit mode as the main window leaves it.
    std::unique_ptr<ZQCutEditView> openCrop(const std::shared_ptr<ZQAVMainItem>& clip, QSize size = {340, 640}) {
        ZQAVBuilder::sharedInstance().beginEditMainItem(clip);
        auto panel = open<ZQCutEditView>(clip, size);
        drain();
        return panel;
    }
    static QRectF pictureView(ZQCutEditView& panel) { return panel.cutBgView()->pictureFrame().value(); }
    static std::shared_ptr<ZQAVBaseItem> editItem() { return ZQAVBuilder::sharedInstance().player()->editItem(); }
};

TEST_F(CropPanel, AClipWithoutACropOpensOnThePictureOutlineAndOkLeavesItZero) {
    auto clip = makeVideoClip();
    auto panel = openCrop(clip);
    ASSERT_TRUE(panel->cutBgView()->hasPicture());
    EXPECT_EQ(panel->cutBgView()->pictureSize(), QSizeF(320, 240));
    const QRectF view = pictureView(*panel);
    ZQdraDEditView* box = panel->dragView();
    EXPECT_TRUE(box->isVisible());
    expectRect(box->frame(), ClipPictureGeometry::grown(view));
    expectRect(box->maxFrame(), ClipPictureGeometry::grown(view));
    EXPECT_EQ(editItem(), clip);

    editingtest::click(editingtest::outlet<QWidget>(panel.get(), "sureBtn"));
    EXPECT_EQ(clip->cropFrame(), QRectF());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(editItem(), nullptr);  // the panel ends the edit mode itself
}

TEST_F(CropPanel, DragsWriteTheCropInPictureUnitsFromThePictureBottom) {
    // 1920 x 1080 in a picture view 480 points wide: k = 0.25.
    auto clip = makeVideoClip(QStringLiteral("library_1080p_2997.mp4"));
    auto panel = openCrop(clip, QSize(490, 640));
    ClipPictureArea* area = panel->cutBgView();
    const QRectF view = pictureView(*panel);
    ASSERT_DOUBLE_EQ(view.width(), 480);
    ASSERT_DOUBLE_EQ(ClipPictureGeometry::unitScale(view, area->pictureSize()), 0.25);

    // The left edge 20 points in, then the right edge back until the region is 100 points wide.
    const double midY = view.center().y();
    dragInArea(area, QPointF(view.left(), midY), QPointF(view.left() + 20, midY));
    const double right = view.right() - 2;  // inside the handle and inside the area
    dragInArea(area, QPointF(right, midY), QPointF(right - 360, midY));

    const QRectF crop = clip->cropFrame();
    EXPECT_DOUBLE_EQ(crop.x(), 80);
    EXPECT_DOUBLE_EQ(crop.width(), 400);
    EXPECT_DOUBLE_EQ(crop.y(), 0);  // the region still touches the picture's bottom
    EXPECT_DOUBLE_EQ(crop.height(), 1080);
    // The clip had not been drawn yet: its natural size is measured, never divided by as zero.
    EXPECT_EQ(clip->defaultSize(), QSizeF(1920, 1080));
    EXPECT_EQ(clip->scaleSize(), QSizeF(1, 1));
    expectRect(panel->dragView()->updataFrame(), QRectF(view.left() + 20, view.top(), 100, 270));

    // The bottom edge up by 27 points: 108 picture units from the bottom.
    const QRectF region = panel->dragView()->updataFrame();
    dragInArea(area, QPointF(region.center().x(), region.top()), QPointF(region.center().x(), region.top() + 27));
    EXPECT_DOUBLE_EQ(clip->cropFrame().y(), 108);
    EXPECT_DOUBLE_EQ(clip->cropFrame().height(), 1080 - 108);
}

TEST_F(CropPanel, OkWithoutADragKeepsAStoredCropExactlyAndTheRectangleOpensOnIt) {
    auto clip = makeVideoClip();
    const QRectF stored(10.5, 20.25, 100.125, 50.75);
    clip->setCropFrame(stored);
    auto panel = openCrop(clip);
    const QRectF view = pictureView(*panel);
    const QRectF region = ClipPictureGeometry::pictureToRegion(stored, view, panel->cutBgView()->pictureSize());
    expectRect(panel->dragView()->frame(), ClipPictureGeometry::grown(region));
    // A resize places the rectangle again from the clip's crop and writes nothing.
    panel->resize(360, 600);
    drain();
    EXPECT_EQ(clip->cropFrame(), stored);
    editingtest::click(editingtest::outlet<QWidget>(panel.get(), "sureBtn"));
    const QRectF after = clip->cropFrame();
    EXPECT_EQ(after.x(), stored.x());
    EXPECT_EQ(after.y(), stored.y());
    EXPECT_EQ(after.width(), stored.width());
    EXPECT_EQ(after.height(), stored.height());
}

TEST_F(CropPanel, CancelPutsBackTheCropTheRotationAndTheKeepAspectFlag) {
    auto clip = makeVideoClip();
    const QRectF stored(40, 30, 200, 150);
    clip->setCropFrame(stored);
    clip->setRadians(clip->defaultRadians() + std::numbers::pi / 2);
    auto panel = openCrop(clip);
    EXPECT_EQ(clip->radians(), clip->defaultRadians());

    auto* check = editingtest::outlet<ZQCheckHoverButton>(panel.get(), "checkRatioBtn");
    editingtest::click(check);
    EXPECT_EQ(check->state(), 1);
    EXPECT_TRUE(clip->keepAspectRatio());
    // The right-top corner in and down.
    const QRectF region = ClipPictureGeometry::inset(panel->dragView()->frame());
    dragInArea(panel->cutBgView(), QPointF(region.right() - 2, region.bottom() - 2),
               QPointF(region.right() - 42, region.bottom() - 32));
    EXPECT_NE(clip->cropFrame(), stored);

    editingtest::click(editingtest::outlet<QWidget>(panel.get(), "cancelBtn"));
    EXPECT_EQ(clip->cropFrame(), stored);
    EXPECT_EQ(clip->radians(), clip->defaultRadians() + std::numbers::pi / 2);
    EXPECT_FALSE(clip->keepAspectRatio());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(editItem(), nullptr);
}

TEST_F(CropPanel, ARotatedClipIsUnrotatedWhileOpenAndRotatedAgainAfterOkCancelAndRemoval) {
    const double turned = std::numbers::pi / 2;
    const std::pair<const char*, std::function<void(ZQCutEditView&)>> closings[] = {
        {"OK", [](ZQCutEditView& p) { editingtest::click(editingtest::outlet<QWidget>(&p, "sureBtn")); }},
        {"Cancel", [](ZQCutEditView& p) { editingtest::click(editingtest::outlet<QWidget>(&p, "cancelBtn")); }},
        {"removal", [](ZQCutEditView& p) { p.removeView(); }},
    };
    for (const auto& [what, close] : closings) {
        SCOPED_TRACE(what);
        auto clip = makeVideoClip();
        clip->setRadians(clip->defaultRadians() + turned);
        auto panel = openCrop(clip);
        EXPECT_EQ(clip->radians(), clip->defaultRadians());
        close(*panel);
        EXPECT_EQ(clip->radians(), clip->defaultRadians() + turned);
    }
}

TEST_F(CropPanel, TheCheckBoxLocksTheRectangleWithoutWritingTheCropUntilTheNextDrag) {
    auto clip = makeVideoClip();  // 320 x 240 in a 16:9 project
    auto panel = openCrop(clip);
    auto* check = editingtest::outlet<ZQCheckHoverButton>(panel.get(), "checkRatioBtn");
    const QRectF before = panel->dragView()->frame();
    editingtest::click(check);
    const QRectF locked = panel->dragView()->frame();
    EXPECT_DOUBLE_EQ(locked.height(), 0.5625 * locked.width());
    EXPECT_EQ(locked.topLeft(), before.topLeft());
    EXPECT_EQ(clip->cropFrame(), QRectF());

    // The next drag writes the locked region.
    const QRectF view = pictureView(*panel);
    // The top edge (the high y) down by 12.
    const QRectF region = ClipPictureGeometry::inset(panel->dragView()->frame());
    dragInArea(panel->cutBgView(), QPointF(region.center().x(), region.bottom() - 2),
               QPointF(region.center().x(), region.bottom() - 14));
    const QRectF written = ClipPictureGeometry::regionToPicture(panel->dragView()->updataFrame(), view,
                                                               panel->cutBgView()->pictureSize());
    expectRect(clip->cropFrame(), written);
    EXPECT_NEAR((panel->dragView()->frame().height()) / panel->dragView()->frame().width(), 0.5625, 1e-9);

    // Off again: the clip's flag follows, the box stays.
    editingtest::click(check);
    EXPECT_FALSE(clip->keepAspectRatio());
    EXPECT_EQ(check->state(), 0);
}

TEST_F(CropPanel, AFileWithoutAPictureShowsThePlaceholderAndWritesNothing) {
    const QRectF stored(1, 2, 3, 4);
    int opened = 0;
    for (const char* name : {"clip_nodata.mp4", "truncated.mp4", "text.mp4"}) {
        SCOPED_TRACE(name);
        auto clip = makeVideoClip(QString::fromLatin1(name));
        if (!clip) continue;  // not even an item: nothing to open
        ++opened;
        clip->setCropFrame(stored);
        auto panel = openCrop(clip);
        EXPECT_FALSE(panel->cutBgView()->hasPicture());
        EXPECT_FALSE(panel->cutBgView()->pictureFrame().has_value());
        EXPECT_FALSE(panel->dragView()->isVisible());
        panel->dragEditViewUpdataFrame(panel->dragView(), QRectF(10, 10, 50, 50));
        panel->resize(300, 500);
        drain();
        editingtest::click(editingtest::outlet<QWidget>(panel.get(), "sureBtn"));
        EXPECT_EQ(clip->cropFrame(), stored);
    }
    EXPECT_GT(opened, 0);
}

TEST_F(CropPanel, APanelWithoutRoomForThePicturePlacesNothingAndWritesNothing) {
    auto clip = makeVideoClip();
    auto panel = openCrop(clip, QSize(0, 0));
    // Laid out at 0 x 0, then with a picture area of exactly 8 x 8.
    const QSize areas[] = {{0, 0}, {8, 8}, {8, 300}, {300, 8}};
    for (const QSize& size : areas) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        panel->cutBgView()->setGeometry(QRect(QPoint(1, 1), size));
        panel->loadImageView();
        EXPECT_FALSE(panel->cutBgView()->pictureFrame().has_value());
        EXPECT_FALSE(panel->dragView()->isVisible());
        panel->dragEditViewUpdataFrame(panel->dragView(), QRectF(0, 0, 4, 4));
        EXPECT_EQ(clip->cropFrame(), QRectF());
        EXPECT_EQ(clip->scaleSize(), QSizeF(0, 0));
    }
    // Room again: the rectangle comes back on the picture's outline.
    panel->resize(340, 640);
    drain();
    ASSERT_TRUE(panel->cutBgView()->pictureFrame().has_value());
    EXPECT_TRUE(panel->dragView()->isVisible());
}

}  // namespace
