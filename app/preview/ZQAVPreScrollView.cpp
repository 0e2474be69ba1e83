#include "app/preview/ZQAVPreScrollView.h"

#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreViewGeometry.h"
#include "app/preview/ZQAVScroller.h"
#include "app/preview/ZQTextFieldEdit.h"
#include "platform/media/PlayerFrame.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

ZQAVPreScrollView::ZQAVPreScrollView(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)), playBgView_(new ZQAVPlayerWrapperView) {
    setScene(scene_);
    scene_->addItem(playBgView_);
    setFrameShape(QFrame::NoFrame);
    // The area's flat scrollers, though the picture always fits and they stay out of sight.
    setHorizontalScrollBar(new ZQAVScroller(Qt::Horizontal, this));
    setVerticalScrollBar(new ZQAVScroller(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    setBackgroundBrush(Qt::black);
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
}

QImage ZQAVPreScrollView::scaledFrame(const QImage& image, const QSize& size) {
    if (image.isNull() || size.isEmpty()) return {};
    if (image.size() == size) return image;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    return out;
}

void ZQAVPreScrollView::setRenderSize(const QSizeF& size) {
    renderSize_ = size;
    playBgView_->setFrame(QRectF(QPointF(0, 0), size));
    updateMagnification();
}

QRectF ZQAVPreScrollView::renderRectInViewport() const {
    // The view's own placement (the one mapping, up to its whole-pixel scrolling), so that the frame and
    // the drag views over it agree to the pixel.
    return viewportTransform().mapRect(QRectF(QPointF(0, 0), renderSize_));
}

void ZQAVPreScrollView::updateMagnification() {
    magnification_ = ZQAVPreViewGeometry::magnification(viewport()->size(), renderSize_);
    // y upwards: the scene is flipped. The scene rectangle is exactly what the viewport shows under the one
    // mapping, so the view places the render rectangle where the frame is drawn, to the pixel.
    setTransform(QTransform::fromScale(magnification_, -magnification_));
    const QTransform map = ZQAVPreViewGeometry::renderToWidget(viewport()->size(), renderSize_);
    if (magnification_ > 0) {
        QRectF shown = map.inverted().mapRect(QRectF(viewport()->rect()));
        // The view rounds its scroll position to whole pixels; what remains is taken out by moving the
        // shown rectangle (at most twice: the second time there is nothing left to round).
        for (int attempt = 0; attempt < 3; ++attempt) {
            scene_->setSceneRect(shown);
            centerOn(shown.center());
            const QPointF error = map.map(QPointF(0, 0)) - viewportTransform().map(QPointF(0, 0));
            if (std::abs(error.x()) < 0.01 && std::abs(error.y()) < 0.01) break;
            shown.translate(-error.x() / magnification_, error.y() / magnification_);
        }
    }
    scaled_ = QImage();
    viewport()->update();
}

void ZQAVPreScrollView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    updateMagnification();
}

void ZQAVPreScrollView::setFrame(const QImage& frame) {
    frame_ = frame;
    scaled_ = QImage();
    viewport()->update();
}

void ZQAVPreScrollView::setStillImage(bool shown, const QImage& image) {
    stillShown_ = shown;
    stillImage_ = image;
    viewport()->update();
}

void ZQAVPreScrollView::drawBackground(QPainter* painter, const QRectF&) {
    painter->save();
    painter->resetTransform();
    painter->fillRect(viewport()->rect(), Qt::black);
    const QRectF target = renderRectInViewport();
    const QRect pixels(QPoint(int(std::lround(target.x())), int(std::lround(target.y()))),
                       QSize(int(std::lround(target.width())), int(std::lround(target.height()))));
    if (!frame_.isNull() && !pixels.isEmpty()) {
        if (scaled_.size() != pixels.size()) scaled_ = scaledFrame(frame_, pixels.size());
        painter->drawImage(pixels.topLeft(), scaled_);
    }
    if (stillShown_ && !pixels.isEmpty()) {
        painter->fillRect(pixels, Qt::black);
        if (!stillImage_.isNull()) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF fitted = media::fitResizeAspect(QSizeF(stillImage_.size()), QSizeF(pixels.size()));
            painter->drawImage(fitted.translated(pixels.topLeft()), stillImage_);
        }
    }
    painter->restore();
}

bool ZQAVPreScrollView::fieldIsEditing() const {
    auto* field = dynamic_cast<ZQTextFieldEdit*>(scene_->focusItem());
    return field && field->isEditing();
}

void ZQAVPreScrollView::keyPressEvent(QKeyEvent* event) {
    if (fieldIsEditing()) {
        QGraphicsView::keyPressEvent(event);
        event->accept();
        return;
    }
    event->ignore();
}

void ZQAVPreScrollView::keyReleaseEvent(QKeyEvent* event) {
    if (fieldIsEditing()) {
        event->accept();
        return;
    }
    event->ignore();
}

void ZQAVPreScrollView::mousePressEvent(QMouseEvent* event) {
    QGraphicsView::mousePressEvent(event);
    // A press outside the text field ends its editing.
    if (auto* field = dynamic_cast<ZQTextFieldEdit*>(scene_->focusItem());
        field && !field->sceneBoundingRect().contains(mapToScene(event->position().toPoint()))) {
        if (!itemAt(event->position().toPoint())) field->endEditing();
    }
    event->accept();
}

void ZQAVPreScrollView::mouseMoveEvent(QMouseEvent* event) {
    QGraphicsView::mouseMoveEvent(event);
    event->accept();
}

void ZQAVPreScrollView::mouseReleaseEvent(QMouseEvent* event) {
    QGraphicsView::mouseReleaseEvent(event);
    event->accept();
}

void ZQAVPreScrollView::wheelEvent(QWheelEvent* event) { event->accept(); }
