// Renders of the edit panels for review (saved under the render folder) with a few pixels checked: the
// panel's grey and its blue frame, the video tab at the defaults, the picture tab's duration stepper, the
// text panel, and the preset grid with the ring on its one chosen cell.
#include "EditingTestSupport.h"

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQAudioEditView.h"
#include "app/editing/ZQImageEditView.h"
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

TEST_F(EditingRenderTest, ThePictureTabWithItsDurationRow) {
    auto panel = openPanel<ZQImageEditView>(makePhoto());
    const QImage image = renders::grab(panel.get());
    renders::save(image, QStringLiteral("editing-picture-image-tab"));
    EXPECT_TRUE(renders::near(renders::pixel(image, 0, 320), kFrameBlue));
    // The stepper, off: its grey 101 outline, and grey 101 arrows in the middle of each half.
    auto* stepper = outlet<QWidget>(panel.get(), "durtionStepper");
    const QRect box = stepper->geometry();
    EXPECT_TRUE(renders::near(renders::pixel(image, box.left(), box.center().y() - 4), QColor(101, 101, 101), 12));
    for (const int y : {box.top() + box.height() / 4, box.top() + 3 * box.height() / 4})
        EXPECT_TRUE(renders::near(renders::pixel(image, box.center().x(), y), QColor(101, 101, 101), 12)) << y;
    EXPECT_TRUE(renders::near(renders::pixel(image, box.center().x() - 6, box.top() + 3), kPanelGrey));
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

TEST_F(EditingRenderTest, TheOtherPanelsAndTabs) {
    // Every other face a panel shows: the audio panel, a picture's motion tab, a picture layer's mask
    // tab, a picture-in-picture clip's mask tab, a main clip's audio tab and the text panel with its
    // picture active. Each keeps the panel's frame and the OK button's blue.
    auto audio = openPanel<ZQAudioEditView>(makeAudioClip());
    auto photo = openPanel<ZQImageEditView>(makePhoto());
    photo->actionForMotion();
    auto layer = openPanel<ZQImageEditView>(makePhotoLayer());
    layer->actionForMotion();
    auto pip = openPanel<ZQVideoEditView>(makePipClip());
    pip->actionForAudioEdit();
    auto clip = openPanel<ZQVideoEditView>(makeVideoClip());
    clip->actionForAudioEdit();
    auto title = makeTemplate();
    auto text = openPanel<ZQWordEditView>(title);
    core::NotificationCenter::defaultCenter().post(QStringLiteral("NotificationEidtText"),
                                                   ZQBasicEditView::itemObject(title->photoLayer()));
    const std::pair<QWidget*, const char*> faces[] = {
        {audio.get(), "editing-audio-panel"},         {photo.get(), "editing-picture-motion-tab"},
        {layer.get(), "editing-layer-mask-tab"},      {pip.get(), "editing-pip-mask-tab"},
        {clip.get(), "editing-video-audio-tab"},      {text.get(), "editing-text-panel-picture"},
    };
    for (const auto& [panel, name] : faces) {
        const QImage image = renders::grab(panel);
        renders::save(image, QString::fromLatin1(name));
        EXPECT_TRUE(renders::near(renders::pixel(image, 0, 320), kFrameBlue)) << name;
        auto* ok = outlet<QWidget>(panel, "sureBtn");
        const QPoint okCentre = ok->mapTo(panel, ok->rect().center());
        EXPECT_TRUE(renders::near(renders::pixel(image, okCentre.x() - 30, okCentre.y()), QColor(24, 119, 225), 6))
            << name;
    }
}

}  // namespace
