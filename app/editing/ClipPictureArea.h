// ClipPictureArea — the picture area of the crop and blur panels (outlet "cutBgView"): a grey view whose
// scene has the area's points as coordinates (origin at the lower-left corner, y upwards, one scene unit
// per point), holding the clip's still picture (ClipPictureView, "imageView") and the panel's region
// rectangles. It takes the still picture from the clip (a video's frame at 1/600 s, or the picture file),
// shows a placeholder when there is none, places the picture in the area (ClipPictureGeometry), and over a
// main-track video clip mirrors the preview (ClipMirror).
//
// Owned by its panel; main thread only.
#pragma once

class ClipMirror;

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QImage>

#include <memory>
#include <optional>

class ZQAVBaseItem;
class ZQAVMainItem;

// The still picture (stretched into its frame) with the mirror's newest frame over it, or the placeholder.
class ClipPictureView : public QGraphicsObject {
    Q_OBJECT
  public:
    explicit ClipPictureView(QGraphicsItem* parent = nullptr);

    // In the area's coordinates.
    QRectF frame() const { return QRectF(pos(), size_); }
    void setFrame(const QRectF& frame);
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // The live frame drawn over the picture; a null image shows the picture alone.
    QImage mirrorImage() const { return mirror_; }
    void setMirrorImage(const QImage& image);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  private:
    QSizeF size_;
    QImage image_;
    QImage mirror_;
};

class ClipPictureArea : public QGraphicsView {
    Q_OBJECT
  public:
    explicit ClipPictureArea(QWidget* parent = nullptr);
    ~ClipPictureArea() override;

    // The still picture of the clip (video and picture-in-picture clips: the frame at 1/600 s; main-track
    // and layer pictures: the picture file); a null image when none can be taken.
    static QImage stillPicture(const std::shared_ptr<ZQAVBaseItem>& item);

    // The clip's natural size (`defaultSize`), measured first for a video clip that has not yet been drawn,
    // so that `scaleSize` is never a division by an unmeasured zero.
    static QSizeF naturalSize(const std::shared_ptr<ZQAVMainItem>& clip);

    // Takes the clip's still picture and, for a main-track video clip, starts the mirror.
    void setItem(const std::shared_ptr<ZQAVBaseItem>& item);
    bool hasPicture() const { return !picture_.isNull(); }
    QSizeF pictureSize() const { return picture_.size(); }
    ClipPictureView* imageView() const { return imageView_; }
    ClipMirror* mirror() const { return mirror_.get(); }

    // Places the picture view in the area as it is now; nothing (and the picture view hidden) when there
    // is no picture or no room for it. Answers the picture view's frame.
    std::optional<QRectF> placePicture();
    // The picture view's frame of the last placing, if it placed one.
    std::optional<QRectF> pictureFrame() const { return pictureFrame_; }

    // Pauses the builder's player (a press or a drag on a region rectangle).
    static void pausePlayer();

    // Adds a region rectangle (or any item) to the area.
    void addBox(QGraphicsItem* item);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

  private:
    void fitScene();

    QGraphicsScene* scene_ = nullptr;
    ClipPictureView* imageView_ = nullptr;
    QImage picture_;
    std::optional<QRectF> pictureFrame_;
    std::unique_ptr<ClipMirror> mirror_;
};
