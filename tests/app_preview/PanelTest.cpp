// The panel with a fake engine player: keys (space on key up and "s" play; typed into a text box they do
// not, and Delete or Ctrl+C there do not reach the window's menu), full screen (the surface fills the
// screen by the one mapping, the bar hides after 3 s and comes back on mouse moves only while in full
// screen, Escape leaves, the panel looks as before), and controls named after their outlets.
#include "PreviewTestSupport.h"

#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVPreViewController.h"
#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "app/preview/ZQAVPreViewGeometry.h"
#include "app/preview/ZQAVPreViewMiniBarPanel.h"
#include "app/preview/ZQAVTextEditDragView.h"
#include "app/project/ZQNotificationNames.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTextCursor>

namespace {

using previewtest::FakePlayerPort;

class Panel : public previewtest::PreviewFixture {
  protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        port = new FakePlayerPort;
        port->duration = 10;  // a film to play
        window = std::make_unique<QMainWindow>();
        panel = new ZQAVPreView(nullptr, port);
        window->setCentralWidget(panel);
        window->resize(680, 440);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        drain();
    }
    void TearDown() override {
        window.reset();
        PreviewFixture::TearDown();
    }

    FakePlayerPort* port = nullptr;  // owned by the panel
    std::unique_ptr<QMainWindow> window;
    ZQAVPreView* panel = nullptr;
};

// The full-screen window is a top-level window of its own: closing every window may delete it before
// the panel, which must then not delete it again.
TEST_F(Panel, ThePanelOutlivesItsFullScreenWindowClosedWithTheOthers) {
    QPointer<QWidget> fullScreen(panel->fullScreenWindow());
    ASSERT_TRUE(fullScreen);
    ASSERT_TRUE(fullScreen->isWindow());
    fullScreen->deleteLater();
    window->deleteLater();
    QMainWindow* host = window.release();
    QPointer<QMainWindow> hostAlive(host);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fullScreen);
    EXPECT_FALSE(hostAlive);
}

TEST_F(Panel, ControlsCarryTheirOutletNames) {
    for (const char* name : {"preContentView", "preScrollView", "ratioField", "ratioValueField", "timeField",
                             "preFpsBtn", "playBtn", "nextFpsBtn", "stopBtn", "volumeBtn", "fullScreenBtn",
                             "progressSlider", "volumeBgView", "volumeSlider"}) {
        EXPECT_NE(panel->findChild<QWidget*>(name), nullptr) << name;
    }
    for (const char* name : {"miniBarView", "miniBarTimeField", "miniBarTotalTimeField", "miniBarProgressSlider",
                             "miniBarVolumeSlider", "miniBarVolumeBtn", "miniBarMaxVolumeBtn", "miniBarPreBtn",
                             "miniBarPlayBtn", "miniBarNextBtn", "miniBarMiniBtn"}) {
        EXPECT_NE(panel->miniBarPanel()->findChild<QWidget*>(name), nullptr) << name;
    }
}

TEST_F(Panel, SpaceOnKeyUpAndTheKeyEquivalentSPlay) {
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_EQ(port->calls.count("play"), 1);
    // Through the window system, as a real key press comes, so that shortcuts apply.
    QTest::keyClick(window->windowHandle(), Qt::Key_S);
    // A shortcut clicks its button after the button's short press animation.
    QTRY_COMPARE(port->calls.count("pause"), 1);
}

TEST_F(Panel, MovingOneVolumeSliderMovesTheOther) {
    ZQSlider* mini = panel->miniBarVolumeSlider();
    mini->setDoubleValue(30);
    // The slider's action, as a drag sends it.
    panel->controller().volumeChanged(mini->doubleValue(), mini->maxValue());
    EXPECT_DOUBLE_EQ(panel->volumeSlider()->doubleValue(), 30);
    EXPECT_DOUBLE_EQ(port->volumes.back(), 0.3);
}

TEST_F(Panel, TypingIntoATextBoxNeitherPlaysNorReachesTheMenu) {
    int deletes = 0, copies = 0;
    auto* deleteAction = window->addAction(QStringLiteral("Delete clip"));
    deleteAction->setShortcut(QKeySequence::Delete);
    QObject::connect(deleteAction, &QAction::triggered, [&] { ++deletes; });
    auto* copyAction = window->addAction(QStringLiteral("Copy clip"));
    copyAction->setShortcut(QKeySequence::Copy);
    QObject::connect(copyAction, &QAction::triggered, [&] { ++copies; });

    auto rich = previewtest::textTemplate(false);
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                   QVariant::fromValue(std::shared_ptr<ZQAVBaseItem>(rich)));
    auto* box = qobject_cast<ZQAVTextEditDragView*>(panel->playBgView()->dragViews().value(0));
    ASSERT_NE(box, nullptr);
    box->textFild()->beginEditing();
    QTextCursor cursor = box->textFild()->textCursor();
    cursor.movePosition(QTextCursor::End);
    box->textFild()->setTextCursor(cursor);
    drain();
    ASSERT_TRUE(box->textFild()->isEditing());

    // Keys come through the window system, where shortcuts are matched.
    QWindow* focus = window->windowHandle();
    QTest::keyClick(focus, Qt::Key_S);
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_FALSE(port->calls.contains("play"));
    EXPECT_FALSE(port->calls.contains("pause"));
    EXPECT_EQ(box->title(), QStringLiteral("Titles "));

    // Backspace and Delete edit the text; Delete and Ctrl+C do not reach the window's actions.
    QTest::keyClick(focus, Qt::Key_Backspace);
    QTest::keyClick(focus, Qt::Key_Home);
    QTest::keyClick(focus, Qt::Key_Delete);
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(box->title(), QStringLiteral("itles"));
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(copies, 0);

    // 0.1 s later the text reaches the item and the item's new frame is reported.
    advance(0.2);
    EXPECT_EQ(rich->textArray()[0]->text(), QStringLiteral("itles"));

    // Without an editing field the same keys reach the window.
    box->setNonCanDrag(true);
    panel->setFocus();
    QTest::keyClick(focus, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
}

TEST_F(Panel, FullScreenPlacesThePictureByTheOneMappingAndLeavesThePanelAsBefore) {
    ZQAVPreScrollView* surface = panel->preScrollView();
    const QRect normalGeometry = surface->geometry();
    const double normalM = surface->magnification();
    const QRectF normalRect = surface->renderRectInViewport();

    panel->onFullScreenAction();
    drain();
    ASSERT_EQ(surface->window(), panel->fullScreenWindow());
    EXPECT_EQ(panel->normalPreViewFrame(), normalGeometry);
    struct Case {
        QSize screen;
        QRectF expected;
    };
    // A 16:9 picture: fills a 16:9 screen; on a 16:10 screen fills the width and sits on the bottom.
    const Case cases[] = {{{1280, 720}, {0, 0, 1280, 720}}, {{1280, 800}, {0, 80, 1280, 720}}};
    for (const Case& c : cases) {
        panel->fullScreenWindow()->resize(c.screen);
        drain();
        EXPECT_EQ(surface->size(), c.screen);
        EXPECT_EQ(surface->renderRectInViewport(), c.expected);
        // The bar: centred, 100 points above the bottom.
        const QRect bar = panel->miniBarPanel()->geometry();
        EXPECT_EQ(bar.x() + bar.width() / 2, c.screen.width() / 2);
        EXPECT_EQ(bar.bottom() + 1, c.screen.height() - 100);
    }

    // Shown, gone 3 s later, back with a mouse move, again for 3 s.
    EXPECT_TRUE(panel->miniBarPanel()->isVisible());
    advance(2.9);
    EXPECT_TRUE(panel->miniBarPanel()->isVisible());
    advance(0.2);
    EXPECT_FALSE(panel->miniBarPanel()->isVisible());
    QTest::mouseMove(surface->viewport(), QPoint(300, 300));
    drain();
    EXPECT_TRUE(panel->miniBarPanel()->isVisible());
    advance(3.1);
    EXPECT_FALSE(panel->miniBarPanel()->isVisible());
    QTest::mousePress(surface->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(surface->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(panel->miniBarPanel()->isVisible());

    // Escape in the bar leaves.
    QTest::keyClick(panel->miniBarPanel(), Qt::Key_Escape);
    drain();
    EXPECT_EQ(surface->window(), window.get());
    EXPECT_FALSE(panel->fullScreenWindow()->isVisible());
    EXPECT_EQ(surface->geometry(), normalGeometry);
    EXPECT_DOUBLE_EQ(surface->magnification(), normalM);
    EXPECT_EQ(surface->renderRectInViewport(), normalRect);

    // After leaving, mouse moves do not bring the bar back.
    QTest::mouseMove(surface->viewport(), QPoint(20, 20));
    drain();
    EXPECT_FALSE(panel->miniBarPanel()->isVisible());
}

TEST(PreviewGeometry, PortraitPictureIsCentredWithBlackOnBothSides) {
    const QRectF r = ZQAVPreViewGeometry::renderRectInWidget(QSizeF(1280, 720), QSizeF(360, 640));
    EXPECT_DOUBLE_EQ(r.height(), 720);
    EXPECT_DOUBLE_EQ(r.width(), 405);
    EXPECT_DOUBLE_EQ(r.left(), (1280 - 405) / 2.0);
    EXPECT_DOUBLE_EQ(ZQAVPreViewGeometry::magnification(QSizeF(1280, 720), QSizeF(360, 640)), 1.125);
    // Render (0, 0) is the picture's lower-left corner on the screen.
    const QTransform map = ZQAVPreViewGeometry::renderToWidget(QSizeF(1280, 720), QSizeF(360, 640));
    EXPECT_EQ(map.map(QPointF(0, 0)), QPointF(r.left(), 720));
    EXPECT_EQ(map.map(QPointF(360, 640)), QPointF(r.right(), 0));
}

TEST_F(Panel, RatioChangeResizesTheContainerAndKeepsTheLabelForCustomCodes) {
    ZQAVDefaultSettings::SetEditFrameRatio(1);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationUpdatePreviewRatio);
    EXPECT_EQ(panel->ratioValueField()->text(), "9 : 16");
    const QSize container = panel->preContentView()->size();
    EXPECT_NEAR(double(container.height()) / container.width(), 16.0 / 9.0, 0.02);
    EXPECT_EQ(panel->preScrollView()->renderSize(), QSizeF(360, 640));
}

}  // namespace
