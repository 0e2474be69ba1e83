// The edit layer over the preview with the engine's real items: boxes per template part, which box is
// active, what a press tells the text panel, a second item replacing the first, drags writing the item's
// frame in render units at any magnification, and the in-place field drawn as wide as the engine's text.
#include "PreviewTestSupport.h"
#include "TestSupport.h"

#include "app/preview/ZQAVEditDragView.h"
#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreViewGeometry.h"
#include "app/preview/ZQAVTextEditDragView.h"
#include "app/project/ZQNotificationNames.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/LayerSnapshot.h"

#include <QTest>

#include <cmath>

namespace {

using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

// Puts the item on the builder's timeline and lets the builder make its layers.
template <class T>
std::shared_ptr<T> onTimeline(std::shared_ptr<T> item) {
    // Hands back the same pointer, so a test goes on to edit the very item the timeline holds. The
    // tests call advance(1.0) afterwards, before they touch the item's layers.
    ZQAVBuilder::sharedInstance().addAsset(item);
    return item;
}

void post(const QString& name, const ItemPtr& item) {
    // A null item is posted as an invalid QVariant, not as a variant holding an empty pointer, so
    // the end notice with nullptr really carries nothing.
    core::NotificationCenter::defaultCenter().post(name, item ? QVariant::fromValue(item) : QVariant());
}

// Each test builds a surface, posts the edit notices the edit layer listens to, and then reads the
// boxes back through layer(). makeSurface has to come first, because the other helpers dereference
// surface without a check.
class EditLayer : public previewtest::PreviewFixture {
  protected:
    // A surface showing the 640 x 360 render rectangle at magnification m.
    void makeSurface(double m) {
        surface = std::make_unique<ZQAVPreScrollView>();
        surface->setRenderSize(QSizeF(640, 360));
        // The widget takes the render rectangle's proportions, so the picture fills it: m = 0.5
        // gives 320 x 180 pixels and m = 1.5 gives 960 x 540.
        surface->resize(int(std::lround(640 * m)), int(std::lround(360 * m)));
        surface->show();
        drain();
    }
    ZQAVPlayerWrapperView& layer() const { return *surface->playBgView(); }
    // The viewport point of a render point.
    QPoint toWidget(const QPointF& render) const {
        // The mapping also turns the y axis over, since render points count upwards and widget
        // points downwards. toPoint rounds to a whole pixel, which at m = 0.5 can shift the point
        // by up to one render unit.
        return ZQAVPreViewGeometry::renderToWidget(surface->viewport()->size(), surface->renderSize())
            .map(render)
            .toPoint();
    }
    // The index follows the order of the parts: the background box comes first if the template has
    // one, then the texts in textArray order.
    bool active(int i) const { return !layer().dragViews().at(i)->nonCanDrag(); }

    std::unique_ptr<ZQAVPreScrollView> surface;
};

TEST_F(EditLayer, TemplateWithBackgroundAndTwoTextsGivesThreeBoxesWithTheFirstTextActive) {
    makeSurface(1.0);
    auto rich = onTimeline(previewtest::textTemplate(true));
    // The photo layer is asserted only after this advance, and the later checks on contentLayer()
    // need the layers to exist by then.
    advance(1.0);
    ASSERT_TRUE(rich->photoLayer());
    post(AppNotification::KNotificationEditFile, rich);

    const auto& views = layer().dragViews();
    ASSERT_EQ(views.size(), 3);
    auto* background = qobject_cast<ZQAVEditDragView*>(views[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->textEdit());
    EXPECT_NE(qobject_cast<ZQAVTextEditDragView*>(views[1]), nullptr);
    EXPECT_NE(qobject_cast<ZQAVTextEditDragView*>(views[2]), nullptr);
    EXPECT_FALSE(active(0));
    EXPECT_TRUE(active(1));
    EXPECT_FALSE(active(2));
    // A box is its item's frame grown by 4 on each side, so an item of 200 x 120 gets a box of 208
    // x 128.
    EXPECT_EQ(background->frame(), rich->photoLayer()->frame().adjusted(-4, -4, 4, 4));
    EXPECT_EQ(views[1]->frame(), rich->textArray()[0]->frame().adjusted(-4, -4, 4, 4));
    // The items' own layers are hidden while the boxes show them.
    EXPECT_EQ(rich->photoLayer()->contentLayer()->duration(), 0);
    EXPECT_EQ(rich->textArray()[1]->contentLayer()->duration(), 0);

    // Ending the edit must both remove the boxes and give the layers a duration again, otherwise
    // the item would stay invisible in the preview.
    post(AppNotification::KNotificationEndEdit, rich);
    EXPECT_TRUE(layer().dragViews().isEmpty());
    EXPECT_GT(rich->photoLayer()->contentLayer()->duration(), 0);
    EXPECT_GT(rich->textArray()[0]->contentLayer()->duration(), 0);
}

TEST_F(EditLayer, TemplateWithoutBackgroundStartsOnItsFirstText) {
    makeSurface(1.0);
    // This template is not put on the timeline: the boxes are built from the item alone. With no
    // background box, index 0 is already the first text.
    auto rich = previewtest::textTemplate(false);
    ASSERT_FALSE(rich->photoLayer());
    post(AppNotification::KNotificationEditFile, rich);
    ASSERT_EQ(layer().dragViews().size(), 2);
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(1));
}

TEST_F(EditLayer, PressingABoxMakesItTheOnlyActiveOneAndTellsTheTextPanelWhichPart) {
    makeSurface(1.0);
    auto rich = onTimeline(previewtest::textTemplate(true));
    advance(1.0);
    post(AppNotification::KNotificationEditFile, rich);
    const auto& views = layer().dragViews();
    ASSERT_EQ(views.size(), 3);

    // A point of the background box that no text box covers.
    QPointF inBackground;
    bool found = false;
    const QRectF bg = views[0]->frame();
    // Scans the background box in steps of 5 and stops at the first point outside both text boxes.
    // The margin of 10 keeps the point off the 8 x 8 handles along the edges, so the click lands
    // on the body.
    for (double y = bg.top() + 10; y < bg.bottom() - 10 && !found; y += 5) {
        for (double x = bg.left() + 10; x < bg.right() - 10 && !found; x += 5) {
            const QPointF p(x, y);
            if (!views[1]->frame().contains(p) && !views[2]->frame().contains(p)) {
                inBackground = p;
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);

    // Created after the edit notice, so whatever opening the boxes posted is not counted and the
    // first click must account for exactly one notice.
    apptest::NotificationRecorder recorder({AppNotification::NotificationEidtText});
    QTest::mouseClick(surface->viewport(), Qt::LeftButton, {}, toWidget(inBackground));
    ASSERT_EQ(recorder.count(AppNotification::NotificationEidtText), 1);
    // The notice carries the part, not the whole template: the photo layer for the background box,
    // a text item for a text box. Both are compared as base item pointers, the type the variant
    // holds.
    EXPECT_EQ(recorder.notifications()[0].object.value<ItemPtr>(), ItemPtr(rich->photoLayer()));
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(1));
    EXPECT_FALSE(active(2));

    // The second text's field takes the caret: its box becomes the active one.
    const QRectF second = views[2]->frame();
    QTest::mouseClick(surface->viewport(), Qt::LeftButton, {}, toWidget(second.center()));
    ASSERT_EQ(recorder.count(AppNotification::NotificationEidtText), 2);
    EXPECT_EQ(recorder.notifications()[1].object.value<ItemPtr>(), ItemPtr(rich->textArray()[1]));
    EXPECT_FALSE(active(0));
    EXPECT_TRUE(active(2));

    // A press on the left strip of the inactive first text box moves the caret into its field: that box
    // becomes the active one.
    const QRectF first = views[1]->frame();
    // The box reaches 4 beyond the text's frame, so left + 2 lies in the middle of that strip,
    // beside the text and not on it. The delay of 1000 ms separates this press from the click
    // before it.
    QTest::mouseClick(surface->viewport(), Qt::LeftButton, {}, toWidget(QPointF(first.left() + 2, first.center().y())),
                      1000);
    EXPECT_TRUE(active(1));
    EXPECT_FALSE(active(2));
    // Looks at the last notice and not at a fixed index, so only the final state counts and the
    // number of notices on the way is left open.
    EXPECT_EQ(recorder.notifications().last().object.value<ItemPtr>(), ItemPtr(rich->textArray()[0]));
}

TEST_F(EditLayer, ASecondItemReplacesTheFirstItemsBoxesAndShowsItsLayersAgain) {
    makeSurface(1.0);
    auto rich = onTimeline(previewtest::textTemplate(true));
    advance(1.0);
    post(AppNotification::KNotificationEditFile, rich);
    ASSERT_EQ(layer().dragViews().size(), 3);

    // End notices of other kinds, or of nothing, leave the boxes.
    post(AppNotification::KNotificationEndEdit, nullptr);
    post(AppNotification::KNotificationEndEdit,
         ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), media::Time::zero()));
    EXPECT_EQ(layer().dragViews().size(), 3);

    auto photo = onTimeline(previewtest::photoLayer());
    advance(1.0);
    // No end notice for the template is posted before this one. The new edit alone has to drop the
    // three old boxes, give the template's layers their duration back and hide the photo's layer.
    post(AppNotification::KNotificationEditFile, photo);
    ASSERT_EQ(layer().dragViews().size(), 1);
    EXPECT_TRUE(active(0));
    EXPECT_EQ(qobject_cast<ZQAVEditDragView*>(layer().dragViews()[0])->stackItem(), photo);
    EXPECT_GT(rich->photoLayer()->contentLayer()->duration(), 0);
    EXPECT_EQ(photo->contentLayer()->duration(), 0);
}

TEST_F(EditLayer, DraggingABoxSetsTheItemsFrameInRenderUnitsAtAnyMagnification) {
    for (const double m : {0.5, 1.5}) {
        SCOPED_TRACE(m);
        makeSurface(m);
        auto photo = onTimeline(previewtest::photoLayer());
        advance(1.0);
        // The frame is set before the edit starts, so the box opens at (100 - 4, 80 - 4) with a
        // size of 208 x 128.
        photo->setFrame(QRectF(100, 80, 200, 120));
        post(AppNotification::KNotificationEditFile, photo);
        ASSERT_EQ(layer().dragViews().size(), 1);
        EXPECT_EQ(layer().dragViews()[0]->frame(), QRectF(96, 76, 208, 128));
        // The view places the scene by the same mapping as the frame is drawn.
        for (const QPointF p : {QPointF(0, 0), QPointF(640, 360), QPointF(96, 76)}) {
            const QPointF byView = surface->viewportTransform().map(p);
            const QPointF byMapping =
                ZQAVPreViewGeometry::renderToWidget(surface->viewport()->size(), surface->renderSize()).map(p);
            EXPECT_NEAR(byView.x(), byMapping.x(), 0.01);
            EXPECT_NEAR(byView.y(), byMapping.y(), 0.01);
        }

        // A body drag of (+60, -30) widget pixels: right and up on the screen.
        const QPoint from = toWidget(QPointF(200, 140));
        // Widget pixels turn into render units by dividing by m, and y changes sign. At m = 0.5
        // the item moves by (+120, +60) to (220, 140); at m = 1.5 by (+40, +20) to (140, 100).
        const QPoint to = from + QPoint(60, -30);
        QTest::mousePress(surface->viewport(), Qt::LeftButton, {}, from);
        // A move event names no button as its cause but reports the left one as held, which is how
        // Qt describes a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), surface->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface->viewport(), &move);
        QTest::mouseRelease(surface->viewport(), Qt::LeftButton, {}, to);
        const QRectF frame = photo->frame();
        EXPECT_NEAR(frame.x(), 100 + 60 / m, 1.0);
        EXPECT_NEAR(frame.y(), 80 + 30 / m, 1.0);  // y upwards
        EXPECT_EQ(frame.size(), QSizeF(200, 120));

        // The right-bottom handle dragged past the opposite corner: a 0 x 0 item, kept.
        const QPoint handle = toWidget(layer().dragViews()[0]->frame().topLeft() +
                                       QPointF(layer().dragViews()[0]->frame().width() - 4, 4));  // the handle's centre
        // Well after the first press, so that it is no double click.
        QTest::mousePress(surface->viewport(), Qt::LeftButton, {}, handle, 1000);
        // With y upwards, topLeft() is the corner at the lower left of the screen, so adding
        // (width - 4, 4) reaches the lower right handle. At m = 0.5 the box is now at (216, 136),
        // which puts the press at (420, 140).
        EXPECT_EQ(layer().dragViews()[0]->region(), 8);
        // Scaling by m makes this 400 units left and 300 up at either magnification. That exceeds
        // the box's 208 x 128, so the drag is sure to pass the opposite corner and the box stops
        // at 8 x 8.
        const QPoint far = handle + QPoint(-int(400 * m), -int(300 * m));
        QMouseEvent past(QEvent::MouseMove, QPointF(far), surface->viewport()->mapToGlobal(QPointF(far)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface->viewport(), &past);
        QTest::mouseRelease(surface->viewport(), Qt::LeftButton, {}, far);
        EXPECT_EQ(photo->frame().size(), QSizeF(0, 0));
        EXPECT_EQ(layer().dragViews()[0]->frame().size(), QSizeF(8, 8));

        // Ending the edit gives the item's layer its duration back, so the empty picture checked
        // below comes from the 0 x 0 size and not from a layer hidden for editing.
        post(AppNotification::KNotificationEndEdit, photo);
        // The 0 x 0 item, masked, draws nothing over the video and divides by nothing.
        photo->setMaskImageName(QStringLiteral("maskCircle"));
        const double inside = photo->startTime().seconds() + 0.1;
        ASSERT_TRUE(photo->contentLayer());
        // Renders the 640 x 360 area at a tenth of its size, which is enough to see whether any
        // pixel is covered at all.
        const QImage drawn = graphics::LayerRenderer::renderImage(*photo->contentLayer()->snapshot(), inside,
                                                                  QSize(64, 36), QSizeF(640, 360));
        ASSERT_FALSE(drawn.isNull());
        bool anything = false;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) anything |= qAlpha(drawn.pixel(x, y)) != 0;
        EXPECT_FALSE(anything);
        // Without this, makeSurface would construct the next surface before the assignment
        // destroys the old one, and two edit layers would exist side by side for a moment.
        surface.reset();
    }
}

TEST_F(EditLayer, AMainTrackClipUsesTheEnginesClipEditModeAndDrawsNoBox) {
    makeSurface(1.0);
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_noaudio.mp4")), media::Time::zero());
    ZQAVBuilder::sharedInstance().addAsset(clip);
    advance(1.0);
    post(AppNotification::KNotificationEditFile, clip);
    EXPECT_TRUE(layer().dragViews().isEmpty());
    // The clip is edited through the player's editItem, so that is where the start and end of the
    // edit show: it is set by the first notice and null after the second.
    EXPECT_EQ(ZQAVBuilder::sharedInstance().player()->editItem(), ItemPtr(clip));
    post(AppNotification::KNotificationEndEdit, clip);
    EXPECT_EQ(ZQAVBuilder::sharedInstance().player()->editItem(), nullptr);
}

TEST_F(EditLayer, AMotionChoicePlaysOnTheBoxOnceAndResetBringsTheBoxBack) {
    makeSurface(1.0);
    auto photo = onTimeline(previewtest::photoLayer());
    advance(1.0);
    photo->setFrame(QRectF(100, 80, 200, 120));
    post(AppNotification::KNotificationEditFile, photo);
    // The pointer is kept across the motion and the reset, so the test also relies on the same box
    // object living on until the end.
    ZQBasicDragView* box = layer().dragViews().at(0);
    const QRectF base = box->frame();

    photo->setAnimationType(9);  // a scale-in entrance
    ASSERT_TRUE(photo->animation());
    post(AppNotification::NotificationAddImageAnimation, photo);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        advance(0.05);
        // Samples ten steps of 0.05, half a second in all. A changed transform, opacity or
        // position each counts as motion, and |= remembers a single hit even if the box is back at
        // rest by the last step.
        moved |= !box->transform().isIdentity() || box->opacity() < 1.0 || box->pos() != base.topLeft();
    }
    EXPECT_TRUE(moved);
    advance(photo->animation()->activeDuration() + 0.5);
    EXPECT_TRUE(box->transform().isIdentity());
    EXPECT_EQ(box->frame(), base);

    // The panel's Reset restored the item's frame: the box follows.
    photo->setFrame(QRectF(10, 20, 60, 40));
    post(AppNotification::NotificationEditReset, photo);
    // Waits for the full length of a motion plus half a second before reading the box, so a box
    // still in motion is not measured. The frame (10, 20, 60, 40) grown by 4 is (6, 16, 68, 48).
    advance(photo->animation()->activeDuration() + 0.5);
    EXPECT_EQ(box->frame(), QRectF(6, 16, 68, 48));
}

// The horizontal extent of light pixels of `image` inside `area` (y down), in pixels; -1 without any.
double inkWidth(const QImage& image, const QRect& area) {
    // The start values make the first light pixel set both ends, and right stays -1 when there is
    // none.
    int left = INT_MAX, right = -1;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Both limits leave out faint antialiased edge pixels and any dark surroundings, so
            // only clearly light glyph pixels count.
            if (qAlpha(p) > 128 && qGray(p) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Both end columns count and gaps between letters are included: light pixels from column 12 to
    // column 30 give 19.
    return right < 0 ? -1 : right - left + 1;
}

TEST_F(EditLayer, TheFieldDrawsItsTextAsWideAsTheEngineDrawsTheTextLayer) {
    for (const double m : {0.5, 1.5}) {
        SCOPED_TRACE(m);
        makeSurface(m);
        auto rich = previewtest::textTemplate(false);
        auto title = rich->textArray()[0];
        post(AppNotification::KNotificationEditFile, rich);
        ASSERT_EQ(layer().dragViews().size(), 2);
        for (ZQBasicDragView* view : layer().dragViews()) view->setNonCanDrag(true);  // text only, no frames
        drain();

        const QImage shown = surface->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRectF box = layer().dragViews()[0]->frame();
        // toAlignedRect rounds outwards, so glyph pixels on a fractional box edge are not cut off.
        const QRect boxOnScreen =
            ZQAVPreViewGeometry::renderToWidget(surface->viewport()->size(), surface->renderSize())
                .mapRect(box)
                .toAlignedRect();
        const double fieldInk = inkWidth(shown, boxOnScreen);

        // The engine's picture gets the same pixels per render unit as the surface, so the two
        // widths can be compared directly.
        const QSize pixels(int(std::ceil(title->textLayer()->bounds().width() * m)),
                           int(std::ceil(title->textLayer()->bounds().height() * m)));
        auto snapshot = title->textLayer()->snapshot();
        const QImage engine = graphics::LayerRenderer::renderImage(*snapshot, 0, pixels, title->textLayer()->frame().size());
        const double engineInk = inkWidth(engine.convertToFormat(QImage::Format_ARGB32), engine.rect());
        // inkWidth returns -1 for an empty picture. Without these two checks, two blank pictures
        // would agree with each other and the comparison would pass.
        ASSERT_GT(engineInk, 0);
        ASSERT_GT(fieldInk, 0);
        EXPECT_NEAR(fieldInk, engineInk, 2.0);

        post(AppNotification::KNotificationEndEdit, rich);
        surface.reset();
    }
}

}  // namespace
