// A crop and a blur area written by the panels, as the engine's compositor shows them in the preview's
// frame: the cropped region of a colour-bar clip fills the frame's height (its aspect kept); a blur area straddling the edge of two
// bars mixes them inside the area and leaves the same edge sharp outside it.
#include "ClipPanelTestSupport.h"

#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/editing/ZQdraDEditView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVPlayerLayer.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

namespace {

using namespace clippanel;
using media::Time;

int difference(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class ClipPanelsEngine : public editingtest::EditingFixture {
  protected:
    void SetUp() override {
        editingtest::EditingFixture::SetUp();
        // The builder hears of the clip's edits itself here.
        ZQAVBuilder::sharedInstance().installAsNoticeReceiver();
        // A host layer of the render size, as the preview gives the player.
        host = graphics::Layer::create();
        host->setFrame(QRectF(0, 0, 640, 360));
        ZQAVBuilder::sharedInstance().player()->setPlayParentLayer(host);
        // 2 s of 640 x 360 SMPTE bars: the project's 16:9 render size, so frame and picture share pixels.
        clip = ZQAVVideoItem::create(editingtest::fixtureUrl(QStringLiteral("colorbars.mp4")),
                                     media::TimeRange::make(Time::zero(), Time::makeWithSeconds(2.0, 600)),
                                     Time::zero());
        ZQAVBuilder::sharedInstance().addAsset(clip);
        advance(1.0);
        ASSERT_TRUE(testsupport::waitUntil([] { return ZQAVBuilder::sharedInstance().player()->playItem() != nullptr; },
                                            20000));
    }
    void TearDown() override {
        ZQAVBuilder::sharedInstance().player()->pause();
        editingtest::EditingFixture::TearDown();
    }
    // The engine's frame at `seconds` (top-down pixels of the 640 x 360 render size).
    QImage frameAt(double seconds) {
        auto player = ZQAVBuilder::sharedInstance().player();
        player->seekToTime(Time::makeWithSeconds(seconds, 600));
        const bool shown = waitFor([this] { drain(); }, [&] {
            const auto layer = player->playerLayer();
            return layer && !layer->currentFrame().isNull() &&
                   std::abs(layer->currentFrame().time.seconds() - seconds) < 1e-6;
        });
        EXPECT_TRUE(shown);
        return shown ? player->playerLayer()->currentFrame().image.convertToFormat(QImage::Format_ARGB32) : QImage();
    }
    // Writes `rect` (picture units, y up) through the panel as a drag of its box would.
    template <class Panel>
    static void writeThrough(Panel& panel, ZQBasicDragView* box, const QRectF& rect) {
        const QRectF view = panel.cutBgView()->pictureFrame().value();
        panel.dragEditViewUpdataFrame(box, ClipPictureGeometry::pictureToRegion(rect, view, panel.cutBgView()->pictureSize()));
    }

    std::shared_ptr<graphics::Layer> host;
    std::shared_ptr<ZQAVVideoItem> clip;
};

TEST_F(ClipPanelsEngine, TheCroppedRegionFillsTheFrame) {
    const QImage whole = frameAt(0.5);
    ASSERT_FALSE(whole.isNull());
    ASSERT_EQ(whole.size(), QSize(640, 360));
    // Inside the second bar of the top row (x 149 to 217, top-down y 0 to 210).
    const QRectF crop(160, 200, 45, 150);  // y up: top-down 10 to 160
    const QColor bar = whole.pixelColor(182, 85);

    ZQAVBuilder::sharedInstance().beginEditMainItem(clip);
    auto panel = open<ZQCutEditView>(clip);
    drain();
    writeThrough(*panel, panel->dragView(), crop);
    editingtest::click(editingtest::outlet<QWidget>(panel.get(), "sureBtn"));
    EXPECT_EQ(clip->cropFrame(), crop);

    const QImage cropped = frameAt(0.6);
    ASSERT_FALSE(cropped.isNull());
    // The 45 x 150 region fitted to the frame: the full height, 108 wide in the middle (x 266 to 374).
    for (const QPoint p : {QPoint(320, 3), QPoint(320, 180), QPoint(320, 356), QPoint(270, 180), QPoint(370, 180)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_LE(difference(cropped.pixelColor(p), bar), 8);
    }
    for (const QPoint p : {QPoint(260, 180), QPoint(380, 180)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_GT(difference(cropped.pixelColor(p), bar), 40);
    }
    // Without the crop the frame's middle shows another bar.
    EXPECT_GT(difference(whole.pixelColor(320, 180), bar), 40);
}

TEST_F(ClipPanelsEngine, ABlurAreaMixesTheBarsInsideAndLeavesTheEdgeSharpOutside) {
    const QImage before = frameAt(0.5);
    ASSERT_FALSE(before.isNull());
    // The edge between the second and third bars lies at x 217; the area covers it from top-down y 60 to 160.
    const QRectF area(187, 200, 60, 100);

    ZQAVBuilder::sharedInstance().beginEditMainItem(clip);
    auto panel = open<ZQGaussEditView>(clip);
    drain();
    editingtest::click(editingtest::outlet<QWidget>(panel.get(), "addItemBtn"));
    ASSERT_EQ(panel->dragViews().size(), 1);
    ZQdraDEditView* box = panel->dragViews()[0];
    const QRectF view = panel->cutBgView()->pictureFrame().value();
    box->setUpdataFrame(ClipPictureGeometry::pictureToRegion(area, view, panel->cutBgView()->pictureSize()));
    writeThrough(*panel, box, area);
    auto* slider = editingtest::outlet<ZQSlider>(panel.get(), "sizeValueSlider");
    editingtest::dragSlider(slider, {100});
    editingtest::click(editingtest::outlet<QWidget>(panel.get(), "sureBtn"));
    ASSERT_EQ(clip->gaussAreas().size(), 1);
    expectRect(clip->gaussAreas()[0], area, 1e-6);

    const QImage after = frameAt(0.6);
    ASSERT_FALSE(after.isNull());
    // Inside the area, beside the edge: a mix of the two bars.
    const QPoint inside(214, 110);
    EXPECT_GT(difference(after.pixelColor(inside), before.pixelColor(inside)), 20);
    // The same edge outside the area (top-down y 190): sharp, as before.
    for (const QPoint p : {QPoint(214, 190), QPoint(220, 190), QPoint(214, 30)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_LE(difference(after.pixelColor(p), before.pixelColor(p)), 6);
    }
    // Away from the area everything is as before.
    EXPECT_LE(difference(after.pixelColor(500, 100), before.pixelColor(500, 100)), 6);
}

}  // namespace
