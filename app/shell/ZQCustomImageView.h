// ZQCustomImageView — an image view by which its window can be dragged: a mouse-down on it is left to the
// window, which moves when its background is dragged. Owned by its parent view; main thread only.
#pragma once

#include <QLabel>

class ZQCustomImageView : public QLabel {
    Q_OBJECT
  public:
    explicit ZQCustomImageView(QWidget* parent = nullptr);
    bool mouseDownCanMoveWindow() const { return true; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
