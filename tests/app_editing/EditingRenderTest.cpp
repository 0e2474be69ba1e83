// Renders of the edit panels for review (saved under the render folder) with a few pixels checked: the
// panel's grey and its blue frame, the video tab at the defaults, the text panel, and the preset grid with
// the ring on its one chosen cell.
#include "EditingTestSupport.h"

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQMotionImageView.h"
#include "app/editing/ZQVideoEditView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/library/ZQPlistHelper.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"
#include "tests/frameworks/RenderArtifacts.h"

using namespace editingtest;

namespace {

class EditingRenderTest : public EditingFixture {};

const QColor kPanelGrey(24, 24, 24);
const QColor kFrameBlue = EditPanelLook::frameColor();

}  // namespace

TEST_F(EditingRenderTest, TheVideoTabAtTheDefaults) {
    auto panel = openPanel<ZQVideoEditView>(makeVideoClip());
    const QImage image = renders::grab(panel.get());
    renders::save(image, QStringLiteral("editing-video-panel"));
    EXPECT_TRUE(renders::near(renders::pixel(image, 0, 320), kFrameBlue));
    EXPECT_TRUE(renders::near(renders::pixel(image, 339, 320), kFrameBlue));
    EXPECT_TRUE(renders::near(renders::pixel(image, 4, 320), kPanelGrey));
    for (const auto& [name, text] : {std::pair{"speedValueLabel", "1.0x"}, {"contrastValu", "50"},
                                     {"saturationValue", "50"}, {"brightValue", "0"}, {"hueValue", "0"}})
        EXPECT_EQ(labelText(panel.get(), name), text);
    // The OK button's blue in the bottom strip.
    auto* ok = outlet<QWidget>(panel.get(), "sureBtn");
    const QPoint okCentre = ok->mapTo(panel.get(), ok->rect().center());
    EXPECT_TRUE(renders::near(renders::pixel(image, okCentre.x() - 30, okCentre.y()), QColor(24, 119, 225), 6));
}

TEST_F(EditingRenderTest, TheTextPanel) {
    auto panel = openPanel<ZQWordEditView>(makeTemplate());
    const QImage image = renders::grab(panel.get());
    renders::save(image, QStringLiteral("editing-text-panel"));
    EXPECT_TRUE(renders::near(renders::pixel(image, 0, 10), kFrameBlue));
    // The swatch shows the first text's colour (white).
    auto* swatch = outlet<QWidget>(panel.get(), "subColorView");
    const QPoint centre = swatch->mapTo(panel.get(), swatch->rect().center());
    EXPECT_TRUE(renders::near(renders::pixel(image, centre.x(), centre.y()), Qt::white));
}

TEST_F(EditingRenderTest, TheMotionGridWithOneRing) {
    std::unique_ptr<ZQMotionEditView> picker(ViewExtension::loadForNib<ZQMotionEditView>());
    picker->resize(282, 320);
    picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
    picker->show();
    click(picker->cells()[4]->icon());
    const QImage image = renders::grab(picker.get());
    renders::save(image, QStringLiteral("editing-motion-grid"));
    const QColor ring = EditPanelLook::ringColor();
    for (int i = 0; i < std::min<qsizetype>(6, picker->cells().size()); ++i) {
        const QWidget* icon = picker->cells()[i]->icon();
        const QPoint edge = icon->mapTo(picker.get(), QPoint(icon->width() / 2, 0));
        EXPECT_EQ(renders::near(renders::pixel(image, edge.x(), edge.y()), ring), i == 4) << "cell " << i;
    }
}
