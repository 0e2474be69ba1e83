// ZQCheckHoverButton — a check box made of images: the state image (image, hover, pressed) while off and
// the check-on image while on, with its title beside the image. A click does not change the state: the
// owner sets it in its action (state 0 off, 1 on). Owned by its parent widget; main thread only.
#pragma once

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

class ZQCheckHoverButton : public ZQHoverButton {
    Q_OBJECT
public:
    explicit ZQCheckHoverButton(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQCheckHoverButton}; }

    QPixmap checkOnImage() const { return checkOnImage_; }
    void setCheckOnImage(const QPixmap& image);
    int state() const { return state_; }
    // Any value other than 0 is on (1).
    void setState(int state);

    QPixmap currentImage() const override;

protected:
    bool titleBesideImage() const override { return true; }

private:
    QPixmap checkOnImage_;
    int state_ = 0;
};
