// Renders of the preview for review (saved with renders::save): the panel with a picture and an active
// box with its handles, checked on a few pixels, and the full-screen window with its bar (an artefact
// only; its geometry is tested in the panel tests).
#include "PreviewTestSupport.h"

#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQBasicDragView.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVPreViewController.h"
#include "app/preview/ZQAVPreViewFullScreenWindow.h"
#include "app/preview/ZQAVPreViewGeometry.h"
#include "app/preview/ZQAVPreViewMiniBarPanel.h"
#include "app/project/ZQNotificationNames.h"
#include "tests/frameworks/RenderArtifacts.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"

#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// Four vertical bars over the render size.
QImage bars(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200), QColor(200, 200, 40)};
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRect(i * size.width() / 4, 0, size.width() / 4 + 1, size.height()), colours[i]);
    return image;
}

class PreviewRender : public previewtest::PreviewFixture {
  protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        port = new previewtest::FakePlayerPort;
        port->duration = 72;
        port->maxVideo = 72;  // video to the end: no black past it
        panel = std::make_unique<ZQAVPreView>(nullptr, port);
        panel->resize(680, 440);
        panel->show();
        panel->preScrollView()->setFrame(bars(QSize(640, 360)));
        port->playing = true;
        port->rate = 1;
        panel->controller().positionUpdate(30);
        drain();
    }
    void TearDown() override {
        panel.reset();
        PreviewFixture::TearDown();
    }
    previewtest::FakePlayerPort* port = nullptr;
    std::unique_ptr<ZQAVPreView> panel;
};

TEST_F(PreviewRender, PanelWithAnActiveBoxOverThePicture) {
    auto photo = previewtest::photoLayer();
    photo->setFrame(QRectF(200, 100, 240, 140));
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                   QVariant::fromValue(std::shared_ptr<ZQAVBaseItem>(photo)));
    drain();
    const QImage image = renders::grab(panel.get());
    renders::save(image, "preview_panel_with_box");

    // The panel's own background under the controls' row, at its right end.
    EXPECT_TRUE(renders::near(renders::pixel(image, image.width() - 3, image.height() - 3), QColor(24, 24, 25)));
    // Inside the box: the photo layer's picture, not the bars.
    ZQAVPreScrollView* surface = panel->preScrollView();
    const QPoint origin = surface->mapTo(panel.get(), QPoint(0, 0));
    const QTransform map = ZQAVPreViewGeometry::renderToWidget(surface->viewport()->size(), surface->renderSize());
    // The frame line (inset 4: the item's outline) in pale yellow, midway along the box's bottom edge.
    const QPoint bottomEdge = origin + map.map(QPointF(320, 100)).toPoint();
    bool yellowNear = false;
    for (int dy = -1; dy <= 1; ++dy)
        yellowNear |= bool(renders::near(renders::pixel(image, bottomEdge.x() + 12, bottomEdge.y() + dy),
                                         QColor::fromRgbF(1.0, 0.99, 0.61), 40));
    EXPECT_TRUE(yellowNear);
    // The right-top handle's middle in dark grey.
    const QPoint handle = origin + map.map(QPointF(440, 240)).toPoint();
    EXPECT_TRUE(renders::near(renders::pixel(image, handle.x(), handle.y()), QColor(24, 24, 24), 6));
    // Away from the box, the video's first bar.
    const QPoint bar = origin + map.map(QPointF(40, 300)).toPoint();
    EXPECT_TRUE(renders::near(renders::pixel(image, bar.x(), bar.y()), QColor(200, 40, 40), 3));
}

TEST_F(PreviewRender, TextTemplateBoxesOverThePicture) {
    auto rich = previewtest::textTemplate(true);
    core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                   QVariant::fromValue(std::shared_ptr<ZQAVBaseItem>(rich)));
    drain();
    const QImage image = renders::grab(panel.get());
    renders::save(image, "preview_text_template_boxes");
    // The active first text is drawn in white inside its box.
    ZQAVPreScrollView* surface = panel->preScrollView();
    const QPoint origin = surface->mapTo(panel.get(), QPoint(0, 0));
    const QRect box = surface->viewportTransform()
                          .mapRect(surface->playBgView()->dragViews().at(1)->frame())
                          .toAlignedRect()
                          .translated(origin);
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) white += qGray(image.pixel(x, y)) > 230;
    EXPECT_GT(white, 20);
}

TEST_F(PreviewRender, FullScreenWindowWithItsBar) {
    panel->onFullScreenAction();
    ZQAVPreViewFullScreenWindow* window = panel->fullScreenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == window->screen()->size(); }));
    drain();
    const QImage image = renders::grab(window);
    renders::save(image, "preview_full_screen");
    EXPECT_EQ(image.size(), window->screen()->size());
    panel->onExitFullScreenAction();
}

}  // namespace
