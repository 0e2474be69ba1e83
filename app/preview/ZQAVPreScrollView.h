// ZQAVPreScrollView — the preview's surface: shows the render rectangle magnified to fit (the one mapping of
// ZQAVPreViewGeometry: m = min(w / W, h / H), centred left to right, on the bottom edge), with the player's
// frame as its background, the still-image layer over it, and the edit layer (ZQAVPlayerWrapperView) with
// its drag views as the scene's items. The scene is the render rectangle with y upwards, so item frames
// and drag views are in render points whatever the magnification.
//
// The frame arrives at the render size (ZQAVPlayerLayer's frame listener) and is scaled here once, bilinear,
// to the size it is shown at. The surface is a plain widget (no OpenGL viewport).
//
// Key presses and releases go on to the panel unless the in-place text field is editing; mouse presses,
// moves and drags stay here. Owned by its parent widget (the panel's container or the full-screen window).
// Main thread only.
#pragma once

#include <QGraphicsView>
#include <QImage>

class ZQAVPlayerWrapperView;

class ZQAVPreScrollView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit ZQAVPreScrollView(QWidget* parent = nullptr);

    // `image` scaled to `size` with the surface's bilinear filter (what the surface draws).
    static QImage scaledFrame(const QImage& image, const QSize& size);

    // The render size (the scene) and the magnification that fits it into the widget.
    QSizeF renderSize() const { return renderSize_; }
    void setRenderSize(const QSizeF& size);
    double magnification() const { return magnification_; }
    // Where the render rectangle lies in the viewport.
    QRectF renderRectInViewport() const;

    ZQAVPlayerWrapperView* playBgView() const { return playBgView_; }

    // The picture of the player's frame (render size); a null picture shows black.
    void setFrame(const QImage& frame);
    const QImage& frame() const { return frame_; }
    // The still-image layer: black with `image` fitted inside, over the video; hidden shows the video.
    void setStillImage(bool shown, const QImage& image);
    bool stillShown() const { return stillShown_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void updateMagnification();
    bool fieldIsEditing() const;

    QGraphicsScene* scene_;
    ZQAVPlayerWrapperView* playBgView_;
    QSizeF renderSize_;
    double magnification_ = 0;
    QImage frame_;
    QImage scaled_;  // frame_ at the shown size, made on the first paint after a change
    bool stillShown_ = false;
    QImage stillImage_;
};
