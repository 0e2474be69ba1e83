/*
 * Shows a clip's still picture, with live frames over it, in a scene whose y axis points up.
 * setItem loads the picture and starts the mirror for a video, but leaves the frame as it was;
 * placePicture then fits the picture to the present size, shows or hides the view and tells the
 * mirror how large its frames need to be. The placeholder is painted by the area's background, not
 * by the picture view. The view flips y for the whole scene, so images are flipped back as they
 * are drawn.
 */
#include "app/editing/ClipPictureArea.h"

#include "app/editing/ClipMirror.h"

#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/EditPanelLook.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/graphics/ImageDecode.h"
#include "platform/media/ImageGenerator.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// The placeholder of a clip without a picture: a dark card crossed from corner to corner.
void drawPlaceholder(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, EditPanelLook::grey(51));
    painter.setPen(QPen(EditPanelLook::grey(90), 1.0));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.topRight());
}

// Draws `image` stretched into (0, 0, size) of a y-up item.
void drawUpright(QPainter& painter, const QImage& image, const QSizeF& size) {
    // The shift and the flip cancel the view's own flip: with a height of 100 the image's top row,
    // y = 0, lands at y = 100, the upper edge in the scene. Without them the picture would stand
    // on its head.
    painter.save();
    painter.translate(0, size.height());
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    painter.restore();
}

}  // namespace

ClipPictureView::ClipPictureView(QGraphicsItem* parent) : QGraphicsObject(parent) {
    setObjectName(QStringLiteral("imageView"));
    // Taking no buttons leaves presses on the picture to whatever else in the scene or view
    // handles them.
    setAcceptedMouseButtons(Qt::NoButton);
}

void ClipPictureView::setFrame(const QRectF& frame) {
    if (frame.size() != size_) {
        // The scene must hear of the change while boundingRect still gives the old size, so this
        // comes before size_ is assigned.
        prepareGeometryChange();
        size_ = frame.size();
    }
    setPos(frame.topLeft());
    update();
}

void ClipPictureView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ClipPictureView::setMirrorImage(const QImage& image) {
    mirror_ = image;
    update();
}

void ClipPictureView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // A mirror frame is not drawn on its own; it needs the still picture beneath it.
    if (image_.isNull()) return;
    drawUpright(*painter, image_, size_);
    if (!mirror_.isNull()) drawUpright(*painter, mirror_, size_);
}

ClipPictureArea::ClipPictureArea(QWidget* parent)
    : QGraphicsView(parent), scene_(new QGraphicsScene(this)), imageView_(new ClipPictureView) {
    setObjectName(QStringLiteral("cutBgView"));
    setScene(scene_);
    // The scene takes ownership of the picture view, which is why imageView_ is a plain pointer.
    scene_->addItem(imageView_);
    imageView_->hide();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setRenderHint(QPainter::SmoothPixmapTransform);
    // y upwards, one scene unit per point.
    setTransform(QTransform::fromScale(1, -1));
    // The scene rectangle must match the widget from the start, as scene coordinates are taken to
    // be the area's points.
    fitScene();
}

// Defined here because the header only declares ClipMirror, and destroying the unique_ptr needs
// the complete type.
ClipPictureArea::~ClipPictureArea() = default;

// Picks the source by the item's dynamic type; a null item, a missing asset or another type of
// item gives a null image, which hasPicture then reports as no picture.
QImage ClipPictureArea::stillPicture(const std::shared_ptr<ZQAVBaseItem>& item) {
    if (!item) return {};
    if (std::dynamic_pointer_cast<ZQAVVideoItem>(item) || std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) {
        const auto asset = item->asset();
        if (!asset) return {};
        return media::ImageGenerator(asset).imageAtTime(media::Time::make(1, 600)).image;
    }
    if (std::dynamic_pointer_cast<ZQAVPhotoItem>(item) || std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item))
        return graphics::ImageDecode::readFile(item->assetUrl().toLocalFile()).image;
    return {};
}

QSizeF ClipPictureArea::naturalSize(const std::shared_ptr<ZQAVMainItem>& clip) {
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(clip)) return video->videoDefaultSize();
    return clip ? clip->defaultSize() : QSizeF();
}

// Replaces the picture, the live frame and the mirror together, so that no frame of the former
// clip stays over the new picture. Call placePicture afterwards: a new mirror has no maximum size
// until then, and the visibility still reflects the former clip.
void ClipPictureArea::setItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    picture_ = stillPicture(item);
    imageView_->setImage(picture_);
    imageView_->setMirrorImage({});
    mirror_.reset();
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(item); video && hasPicture()) {
        // The guarded pointer turns null when the scene deletes the view, so a frame handed over
        // after that is dropped.
        QPointer<ClipPictureView> view(imageView_);
        mirror_ = std::make_unique<ClipMirror>(video, [view](const QImage& frame) {
            if (view) view->setMirrorImage(frame);
        });
    }
    viewport()->update();
}

std::optional<QRectF> ClipPictureArea::placePicture() {
    fitScene();
    pictureFrame_ = hasPicture() ? ClipPictureGeometry::pictureFrame(QSizeF(size()), picture_.size()) : std::nullopt;
    imageView_->setVisible(pictureFrame_.has_value());
    if (pictureFrame_) {
        imageView_->setFrame(*pictureFrame_);
        if (mirror_) {
            const QSizeF pixels = pictureFrame_->size() * devicePixelRatioF();
            // Frames are asked for in device pixels, rounded up so they are not smaller than the
            // view: 333.5 points at a ratio of 1.5 are 500.25 pixels, asked for as 501.
            mirror_->setMaximumSize(QSize(int(std::ceil(pixels.width())), int(std::ceil(pixels.height()))));
        }
    }
    viewport()->update();
    return pictureFrame_;
}

void ClipPictureArea::pausePlayer() { ZQAVBuilder::sharedInstance().player()->pause(); }

void ClipPictureArea::addBox(QGraphicsItem* item) { scene_->addItem(item); }

void ClipPictureArea::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    fitScene();
}

// Keeps the scene exactly as large as the widget, so nothing can scroll and scene (0, 0) stays at
// the lower-left corner.
void ClipPictureArea::fitScene() { setSceneRect(QRectF(0, 0, width(), height())); }

void ClipPictureArea::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, EditPanelLook::panelColor());
    if (hasPicture()) return;
    // No picture: a placeholder card inside the area less 4 points on every side.
    const QRectF card = QRectF(0, 0, width(), height()).adjusted(4, 4, -4, -4);
    // An area of 8 points or less on a side leaves the card no size, and only the background is
    // painted.
    if (card.width() > 0 && card.height() > 0) drawPlaceholder(*painter, card);
}
