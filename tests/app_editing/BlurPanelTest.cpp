// The blur panel with real engine clips: Add, Delete and drags rewriting the clip's areas in the still
// picture's units (front rectangle last), the rectangles built from stored areas, the level slider and its
// truncated value, OK and Cancel (areas, level, crop and rotation back; what Cancel restores taken once,
// when the clip is given, whatever layout passes follow), and a clip without a picture.
#include "ClipPanelTestSupport.h"

#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/editing/ZQdraDEditView.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QLabel>
#include <QPointer>

#include <numbers>

namespace {

using namespace clippanel;
using editingtest::makeVideoClip;
using editingtest::outlet;

class BlurPanel : public editingtest::EditingFixture {
  protected:
    // The clip becomes the builder's edited item before the panel opens; the OK and Cancel tests
    // check that the player's edit item is null again afterwards. drain() lets pending work
    // finish, so the picture frame and the rectangles can be read as soon as this returns.
    std::unique_ptr<ZQGaussEditView> openBlur(const std::shared_ptr<ZQAVMainItem>& clip, QSize size = {340, 640}) {
        ZQAVBuilder::sharedInstance().beginEditMainItem(clip);
        auto panel = open<ZQGaussEditView>(clip, size);
        drain();
        return panel;
    }
    // value() needs a picture frame to be there, so this helper and k() are only for clips that
    // have a picture.
    static QRectF pictureView(ZQGaussEditView& panel) { return panel.cutBgView()->pictureFrame().value(); }
    // View units per picture unit. Dividing a length in the view by it gives the length stored in
    // the clip: at 0.5, a drag of 10 moves the area by 20.
    static double k(ZQGaussEditView& panel) {
        return ClipPictureGeometry::unitScale(pictureView(panel), panel.cutBgView()->pictureSize());
    }
    static void press(ZQGaussEditView& panel, const char* name) { editingtest::click(outlet<QWidget>(&panel, name)); }
    static bool deleteEnabled(ZQGaussEditView& panel) { return outlet<QWidget>(&panel, "deleteItemBtn")->isEnabled(); }
};

TEST_F(BlurPanel, AddMakesACentredRectangleAndOneAreaOfItsRegionInPictureUnits) {
    auto clip = makeVideoClip();
    auto panel = openBlur(clip);
    EXPECT_TRUE(panel->dragViews().isEmpty());
    EXPECT_FALSE(deleteEnabled(*panel));
    EXPECT_TRUE(clip->gaussAreas().isEmpty());

    press(*panel, "addItemBtn");
    ASSERT_EQ(panel->dragViews().size(), 1);
    const QSizeF area = QSizeF(panel->cutBgView()->size());
    // The new rectangle is 120 by 100 in the middle of the background view; in a view 320 wide its
    // left edge would be at 100.
    expectRect(panel->dragViews()[0]->frame(), QRectF((area.width() - 120) / 2, (area.height() - 100) / 2, 120, 100));
    EXPECT_TRUE(deleteEnabled(*panel));
    ASSERT_EQ(clip->gaussAreas().size(), 1);
    const QRectF written = clip->gaussAreas()[0];
    // The stored area comes from the rectangle's inner region, which is 8 smaller than its frame
    // each way: 120 by 100 gives 112 by 92. With a scale of 0.5 the stored size would be 224 by
    // 184.
    EXPECT_NEAR(written.width(), 112 / k(*panel), 1e-9);
    EXPECT_NEAR(written.height(), 92 / k(*panel), 1e-9);
    // The same area worked out from the region through the shared geometry, which checks its
    // position as well as its size.
    expectRect(written, ClipPictureGeometry::regionToPicture(panel->dragViews()[0]->updataFrame(), pictureView(*panel),
                                                             panel->cutBgView()->pictureSize()));
    EXPECT_EQ(clip->scaleSize(), QSizeF(1, 1));  // the still picture is the clip's natural size
}

TEST_F(BlurPanel, AddTwiceStepsTenRightAndUpAndDeleteRemovesTheFront) {
    auto clip = makeVideoClip();
    auto panel = openBlur(clip);
    press(*panel, "addItemBtn");
    press(*panel, "addItemBtn");
    ASSERT_EQ(panel->dragViews().size(), 2);
    // dragViews() lists the front rectangle first, so the newest is at index 0, while gaussAreas()
    // lists it last. The two lists run in opposite directions after a write.
    ZQdraDEditView* second = panel->dragViews()[0];
    ZQdraDEditView* first = panel->dragViews()[1];
    EXPECT_EQ(second->frame().topLeft(), first->frame().topLeft() + QPointF(10, 10));
    ASSERT_EQ(clip->gaussAreas().size(), 2);
    EXPECT_GT(clip->gaussAreas()[1].x(), clip->gaussAreas()[0].x());  // the last added gives the last area

    press(*panel, "deleteItemBtn");
    ASSERT_EQ(panel->dragViews().size(), 1);
    // The survivor is the very object added first, not a new rectangle built in its place.
    EXPECT_EQ(panel->dragViews()[0], first);
    ASSERT_EQ(clip->gaussAreas().size(), 1);
    EXPECT_TRUE(deleteEnabled(*panel));
    press(*panel, "deleteItemBtn");
    EXPECT_TRUE(panel->dragViews().isEmpty());
    EXPECT_TRUE(clip->gaussAreas().isEmpty());
    EXPECT_FALSE(deleteEnabled(*panel));
}

TEST_F(BlurPanel, StoredAreasOpenAsRectanglesOnThemAndTheFirstDraggedIsListedLast) {
    auto clip = makeVideoClip();
    const QList<QRectF> stored = {QRectF(20, 30, 60, 40), QRectF(150.5, 100.25, 80, 50)};
    clip->setGaussAreas(stored);
    auto panel = openBlur(clip);
    ASSERT_EQ(panel->dragViews().size(), 2);
    const QRectF view = pictureView(*panel);
    const QSizeF picture = panel->cutBgView()->pictureSize();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // On opening, both lists share their index: stored[0] becomes dragViews()[0], the front
        // rectangle. A later write goes from back to front, so the order of the areas turns round
        // even for those that did not move.
        expectRect(panel->dragViews()[i]->updataFrame(), ClipPictureGeometry::pictureToRegion(stored[i], view, picture));
        // The limit for dragging is the picture's frame passed through grown(), not the bare
        // frame; a rectangle's own frame is larger than the region it stores.
        expectRect(panel->dragViews()[i]->maxFrame(), ClipPictureGeometry::grown(view));
    }

    // The first area's rectangle dragged by its body: it comes to the front, so it is listed last.
    const QRectF region = panel->dragViews()[0]->updataFrame();
    dragInArea(panel->cutBgView(), region.center(), region.center() + QPointF(10, 5));
    const QList<QRectF> areas = clip->gaussAreas();
    ASSERT_EQ(areas.size(), 2);
    expectRect(areas[0], stored[1], 1e-6);
    // The drag of (10, 5) is in view units and the area is in picture units, hence the division.
    // At a scale of 0.5 the area at (20, 30) would move to (40, 40).
    expectRect(areas[1], stored[0].translated(10 / k(*panel), 5 / k(*panel)), 1e-6);
}

TEST_F(BlurPanel, OkWithoutAChangeLeavesTheAreasAsTheyWere) {
    auto clip = makeVideoClip();
    const QList<QRectF> stored = {QRectF(20, 30, 60, 40), QRectF(150.5, 100.25, 80, 50)};
    clip->setGaussAreas(stored);
    auto panel = openBlur(clip);
    press(*panel, "sureBtn");
    // Compared exactly and in order. Writing the areas again from the rectangles would swap these
    // two, so OK has to leave an unchanged list alone.
    EXPECT_EQ(clip->gaussAreas(), stored);
    EXPECT_TRUE(panel->dragViews().isEmpty());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(ZQAVBuilder::sharedInstance().player()->editItem(), nullptr);
}

TEST_F(BlurPanel, CancelWithoutStoredAreasLeavesNoneEvenAfterAdd) {
    auto clip = makeVideoClip();
    auto panel = openBlur(clip);
    press(*panel, "addItemBtn");
    press(*panel, "addItemBtn");
    // Add writes to the clip at once, so Cancel has something to take back here and must return to
    // an empty list.
    EXPECT_EQ(clip->gaussAreas().size(), 2);
    press(*panel, "cancelBtn");
    EXPECT_TRUE(clip->gaussAreas().isEmpty());
    EXPECT_TRUE(panel->dragViews().isEmpty());
    EXPECT_EQ(ZQAVBuilder::sharedInstance().player()->editItem(), nullptr);
}

TEST_F(BlurPanel, CancelAfterAResizePutsBackTheAreasOfTheOpening) {
    auto clip = makeVideoClip();
    const QList<QRectF> stored = {QRectF(20, 30, 60, 40)};
    clip->setGaussAreas(stored);
    clip->setGaussLevel(30);
    auto panel = openBlur(clip);
    press(*panel, "addItemBtn");
    // After Add the new rectangle is at index 0 and the stored one has moved to index 1. Dragging
    // that one means Cancel has to undo a moved area as well as an added one.
    const QRectF region = panel->dragViews()[1]->updataFrame();
    dragInArea(panel->cutBgView(), region.center(), region.center() + QPointF(25, 0));
    ASSERT_EQ(clip->gaussAreas().size(), 2);
    // A window resize lays the panel out again (and rebuilds its rectangles from the clip's areas).
    panel->resize(380, 700);
    // Runs the layout pass that follows the resize. If the values for Cancel were taken again in
    // this pass, they would hold the two edited areas, and Cancel would keep the edits.
    drain();
    EXPECT_EQ(panel->dragViews().size(), 2);
    editingtest::dragSlider(outlet<ZQSlider>(panel.get(), "sizeValueSlider"), {70});
    EXPECT_NE(clip->gaussLevel(), 30);

    press(*panel, "cancelBtn");
    EXPECT_EQ(clip->gaussAreas(), stored);
    EXPECT_EQ(clip->gaussLevel(), 30);
}

TEST_F(BlurPanel, TheLevelShowsTruncatedAndASliderChangeDoesNotRebuildTheRectangles) {
    auto clip = makeVideoClip();
    clip->setGaussLevel(25.7);
    clip->setGaussAreas({QRectF(20, 30, 60, 40)});
    auto panel = openBlur(clip);
    auto* slider = outlet<ZQSlider>(panel.get(), "sizeValueSlider");
    EXPECT_DOUBLE_EQ(slider->doubleValue(), 25.7);
    // Only the label loses the fraction; the slider and the clip keep it. Below, 47.9 reads 47,
    // where rounding would give 48.
    EXPECT_EQ(outlet<QLabel>(panel.get(), "sizeValue")->text(), QStringLiteral("25"));

    // A QPointer turns null when its object is destroyed, so it tells whether this very rectangle
    // survived a pass.
    QPointer<ZQdraDEditView> box(panel->dragViews()[0]);
    slider->setDoubleValue(47.9);
    // A level change spares the rectangles for one loadImageView() call only; the exemption is
    // used up by the first call below.
    panel->sizeValueChanged();
    EXPECT_DOUBLE_EQ(clip->gaussLevel(), 47.9);
    EXPECT_EQ(outlet<QLabel>(panel.get(), "sizeValue")->text(), QStringLiteral("47"));
    panel->loadImageView();  // the pass that follows the slider keeps the rectangles
    ASSERT_EQ(panel->dragViews().size(), 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(panel->dragViews()[0], box.data());
    panel->loadImageView();  // the next one rebuilds them
    EXPECT_EQ(panel->dragViews().size(), 1);
    // There is one rectangle before and after, so only the cleared pointer proves the rebuild. No
    // event loop runs in between, so the old one must be destroyed within the call.
    EXPECT_FALSE(box);
}

TEST_F(BlurPanel, CropAndRotationAreOffWhileOpenAndBackAfterOkCancelAndRemoval) {
    const double turned = std::numbers::pi;
    const QRectF crop(10, 20, 200, 100);
    // Each way of closing gets its own clip and panel, so what one restores cannot hide a failure
    // in another. Removal calls the panel directly, without a button.
    const std::pair<const char*, std::function<void(ZQGaussEditView&)>> closings[] = {
        {"OK", [](ZQGaussEditView& p) { press(p, "sureBtn"); }},
        {"Cancel", [](ZQGaussEditView& p) { press(p, "cancelBtn"); }},
        {"removal", [](ZQGaussEditView& p) { p.removeView(); }},
    };
    for (const auto& [what, close] : closings) {
        SCOPED_TRACE(what);
        auto clip = makeVideoClip();
        // The half turn is added to the clip's own default angle, because the panel goes back to
        // that default while open, not to zero.
        clip->setRadians(clip->defaultRadians() + turned);
        clip->setCropFrame(crop);
        auto panel = openBlur(clip);
        EXPECT_EQ(clip->radians(), clip->defaultRadians());
        EXPECT_EQ(clip->cropFrame(), QRectF(0, 0, 0, 0));
        close(*panel);
        EXPECT_EQ(clip->radians(), clip->defaultRadians() + turned);
        EXPECT_EQ(clip->cropFrame(), crop);
    }
}

TEST_F(BlurPanel, AFileWithoutAPictureDisablesAddAndWritesNothing) {
    auto clip = makeVideoClip(QStringLiteral("clip_nodata.mp4"));
    // The clip itself must exist; it is only its picture that cannot be had.
    ASSERT_TRUE(clip);
    const QList<QRectF> stored = {QRectF(1, 2, 3, 4)};
    clip->setGaussAreas(stored);
    auto panel = openBlur(clip);
    EXPECT_FALSE(panel->cutBgView()->hasPicture());
    EXPECT_TRUE(panel->dragViews().isEmpty());
    EXPECT_FALSE(outlet<QWidget>(panel.get(), "addItemBtn")->isEnabled());
    EXPECT_FALSE(deleteEnabled(*panel));
    // Called directly, since a click on the disabled button would not reach it. Neither call may
    // write: with no rectangles on screen, a write would replace the stored area with an empty
    // list.
    panel->clickAdd();
    panel->reloadGaussData();
    EXPECT_TRUE(panel->dragViews().isEmpty());
    EXPECT_EQ(clip->gaussAreas(), stored);
    press(*panel, "sureBtn");
    EXPECT_EQ(clip->gaussAreas(), stored);
}

}  // namespace

namespace {

using editingtest::buttonTitle;
using editingtest::labelText;

TEST_F(BlurPanel, TextsFollowTheLanguageButTheCheckBoxTitleIsSetOnce) {
    auto blur = openBlur(makeVideoClip());
    auto crop = open<ZQCutEditView>(makeVideoClip());
    EXPECT_EQ(buttonTitle(blur.get(), "addItemBtn"), QStringLiteral("Add"));
    EXPECT_EQ(buttonTitle(blur.get(), "deleteItemBtn"), QStringLiteral("Delete"));
    EXPECT_EQ(labelText(blur.get(), "sizeLabel"), QStringLiteral("Strength"));
    EXPECT_EQ(buttonTitle(crop.get(), "sureBtn"), QStringLiteral("OK"));
    EXPECT_EQ(buttonTitle(crop.get(), "checkRatioBtn"), QStringLiteral("Keep aspect ratio"));

    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    // Guards the checks below: if the German text were the same as the English one, they would
    // pass without any label having changed.
    ASSERT_NE(AppSettings::GetAppLang("add"), QStringLiteral("Add"));
    // Both panels are already open, so this notice is what has to make them read their texts
    // again.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    EXPECT_EQ(buttonTitle(blur.get(), "addItemBtn"), AppSettings::GetAppLang("add"));
    EXPECT_EQ(buttonTitle(blur.get(), "deleteItemBtn"), AppSettings::GetAppLang("delete"));
    EXPECT_EQ(labelText(blur.get(), "sizeLabel"), AppSettings::GetAppLang("percent"));
    EXPECT_EQ(buttonTitle(blur.get(), "cancelBtn"), AppSettings::GetAppLang("cancel"));
    EXPECT_EQ(buttonTitle(crop.get(), "sureBtn"), AppSettings::GetAppLang("ok"));
    // The OK button of this same panel has just changed, so the notice did arrive and the title
    // stayed on purpose of the rule in the test's name.
    EXPECT_EQ(buttonTitle(crop.get(), "checkRatioBtn"), QStringLiteral("Keep aspect ratio"));
}

}  // namespace
