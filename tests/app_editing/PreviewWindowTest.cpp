// The preview as a user drives it in the real main window: Space plays and pauses once per press however
// long it is held, in the panel and in full screen; the full-screen bar's progress knob follows the
// pointer while held; a drag of a picture during its motion preview is where the picture stays.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQMotionImageView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/preview/ZQAVEditDragView.h"
#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVPreViewController.h"
#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "app/preview/ZQAVPreViewMiniBarPanel.h"
#include "app/shell/ZQMainWindow.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>

namespace {

using editwindow::EditWindowFixture;

class PreviewWindowTest : public EditWindowFixture {
  protected:
    bool playing() { return preview()->controller().state().isPlaying; }
    // Space held down: its press, `repeats` repeated release and press pairs, and the release that ends it.
    static void holdSpace(QWidget* target, int repeats) {
        auto send = [target](QEvent::Type type, bool repeated) {
            QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeated);
            QApplication::sendEvent(target, &key);
        };
        send(QEvent::KeyPress, false);
        for (int i = 0; i < repeats; ++i) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
    }
    void enterFullScreen() {
        clickOn(preview()->findChild<QWidget*>(QStringLiteral("fullScreenBtn")));
        ASSERT_TRUE(waitFor([&] { return preview()->miniBarPanel()->isVisible(); }, 5)) << "the bar shows";
    }
};

TEST_F(PreviewWindowTest, SpacePlaysAndPausesOncePerPressInThePanelAndInFullScreen) {
    ASSERT_TRUE(addMedia(ZQTrackTypeVideo, testsupport::fixture(QStringLiteral("clip_av.mp4"))));
    struct Case {
        const char* where;
        std::function<QWidget*()> target;
    };
    const QList<Case> cases{
        {"the preview panel", [&]() -> QWidget* { return preview(); }},
        {"the full-screen bar", [&]() -> QWidget* { return preview()->miniBarPanel(); }},
        {"the full-screen window", [&]() -> QWidget* { return preview()->fullScreenWindow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.target() != preview() && !preview()->miniBarPanel()->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(enterFullScreen());
        }
        const bool before = playing();
        holdSpace(c.target(), 7);
        EXPECT_EQ(playing(), !before) << "a long press toggles once";
        holdSpace(c.target(), 0);
        EXPECT_EQ(playing(), before) << "the next press toggles back";
    }
}

TEST_F(PreviewWindowTest, TheFullScreenKnobFollowsThePointerWhileHeld) {
    ASSERT_TRUE(addMedia(ZQTrackTypeVideo, testsupport::fixture(QStringLiteral("clip_av.mp4"))));
    ASSERT_NO_FATAL_FAILURE(enterFullScreen());
    ZQSlider* slider = preview()->miniBarProgressSlider();
    ASSERT_TRUE(slider->isVisible());
    const QPoint knob = slider->knobCenter().toPoint();
    QTest::mousePress(slider, Qt::LeftButton, {}, knob);
    for (const double fraction : {0.3, 0.55, 0.8}) {
        SCOPED_TRACE(fraction);
        const QPoint at(int(slider->width() * fraction), slider->height() / 2);
        QTest::mouseMove(slider, at);
        const double wanted = slider->valueForPoint(QPointF(at));
        // The seek lands and the preview redraws while the button is still down.
        waitFor([] { return false; }, 0.4);
        EXPECT_NEAR(slider->doubleValue(), wanted, 1.0) << "the knob stays under the pointer";
    }
    const QPoint end(int(slider->width() * 0.8), slider->height() / 2);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
    waitFor([] { return false; }, 0.4);
    EXPECT_NEAR(slider->doubleValue(), slider->valueForPoint(QPointF(end)), 1.5) << "and stays once let go";
}

TEST_F(PreviewWindowTest, ADragDuringAMotionPreviewIsWhereThePictureStays) {
    const auto title = std::dynamic_pointer_cast<ZQAVRichTextItem>(addTemplate(ZQTrackTypeText, 4));
    ASSERT_TRUE(title && title->photoLayer());
    auto* panel = qobject_cast<ZQWordEditView*>(openEditPanel(title, ShellPanels::kWord));
    ASSERT_TRUE(panel);
    ZQAVPreScrollView* surface = preview()->preScrollView();
    ZQAVEditDragView* box = nullptr;
    for (ZQBasicDragView* view : preview()->playBgView()->dragViews())
        if (auto* picture = qobject_cast<ZQAVEditDragView*>(view)) box = picture;
    ASSERT_TRUE(box);
    auto onScreen = [&](QPointF scenePoint) { return surface->mapFromScene(scenePoint); };
    // The picture made active with a click, then a motion chosen: its preview starts.
    clickAt(surface->viewport(), onScreen(box->mapToScene(box->boundingRect().center())));
    ASSERT_EQ(panel->subEditItem(), std::shared_ptr<ZQAVBaseStackItem>(title->photoLayer()));
    const QRectF rest = box->frame();
    ZQMotionEditView* picker = panel->motionEditView();
    ASSERT_GT(picker->cells().size(), 3);
    picker->scrollView()->ensureWidgetVisible(picker->cells()[3]);
    clickOn(picker->cells()[3]->icon());
    ASSERT_NE(title->photoLayer()->animationType(), 0);
    advance(0.1);
    EXPECT_FALSE(box->transform().isIdentity() && box->opacity() == 1.0 && box->frame() == rest)
        << "the preview moves the box";

    // Mid-preview the box is pressed where it shows and dragged 60 points right and 20 up (scene points,
    // y up).
    const QPointF from = box->mapToScene(box->boundingRect().center());
    const QPointF to = from + QPointF(60, 20);
    QTest::mousePress(surface->viewport(), Qt::LeftButton, {}, onScreen(from));
    QTest::mouseMove(surface->viewport(), onScreen((from + to) / 2));
    QTest::mouseMove(surface->viewport(), onScreen(to));
    QTest::mouseRelease(surface->viewport(), Qt::LeftButton, {}, onScreen(to));
    const QRectF dragged = box->frame();
    EXPECT_NEAR(dragged.x() - rest.x(), 60, 2);
    EXPECT_NEAR(dragged.y() - rest.y(), 20, 2);
    // The rest of the preview's time passes: the box and the picture stay where the drag left them.
    advance(3.0);
    drain();
    EXPECT_EQ(box->frame(), dragged);
    EXPECT_TRUE(box->transform().isIdentity());
    EXPECT_DOUBLE_EQ(box->opacity(), 1.0);
    const QRectF picture = title->photoLayer()->frame();
    EXPECT_NEAR(picture.x() - (rest.x() + 4), 60, 2) << "the picture's frame follows the drag";
    EXPECT_NEAR(picture.y() - (rest.y() + 4), 20, 2);
}

}  // namespace
