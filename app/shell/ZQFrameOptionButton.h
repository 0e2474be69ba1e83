// ZQFrameOptionButton — a hover button of the start window with a background picture per state, shown in
// a separate view behind it (`bgImageView`): idle, hovered, pressed (also while checked after the pointer
// left). Without that view it is a plain hover button. Owned by its parent view; main thread only.
#pragma once

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

class ZQFrameOptionButton : public ZQHoverButton {
    Q_OBJECT
  public:
    explicit ZQFrameOptionButton(QWidget* parent = nullptr);

    QLabel* bgImageView() const { return bgImageView_; }
    void setBgImageView(QLabel* view) { bgImageView_ = view; }
    QPixmap bgImage() const { return bgImage_; }
    void setBgImage(const QPixmap& image) { bgImage_ = image; }
    QPixmap hoverBgImage() const { return hoverBgImage_; }
    void setHoverBgImage(const QPixmap& image) { hoverBgImage_ = image; }
    QPixmap downBgImage() const { return downBgImage_; }
    void setDownBgImage(const QPixmap& image) { downBgImage_ = image; }

    // Shows that picture in the background view; while the hover state is locked, the hover picture.
    void changeBgImage(const QPixmap& image);
    // The picture the background view shows now (null without a view).
    QPixmap shownBgImage() const;

  protected:
    // The state's picture in the upper part, the title under it.
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    static QPixmap orFallback(const QPixmap& image, const QPixmap& fallback) {
        return image.isNull() ? fallback : image;
    }

    QPointer<QLabel> bgImageView_;
    QPixmap bgImage_, hoverBgImage_, downBgImage_;
};
