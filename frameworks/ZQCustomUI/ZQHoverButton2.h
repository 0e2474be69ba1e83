// ZQHoverButton2 — the toolbar's image button: a hover button that can be selected, showing its selected
// image (when it has one) in every state while selected. Owned by its parent widget; main thread only.
#pragma once

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

class ZQHoverButton2 : public ZQHoverButton {
    Q_OBJECT
public:
    explicit ZQHoverButton2(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQHoverButton2}; }

    QPixmap selectedImage() const { return selectedImage_; }
    void setSelectedImage(const QPixmap& image);
    bool selected() const { return selected_; }
    void setSelected(bool on);

    QPixmap currentImage() const override;

private:
    QPixmap selectedImage_;
    bool selected_ = false;
};
