// ZQDrawImageView — a coloured view that draws one image stretched over its whole bounds after its colour.
// Owned by its parent widget; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QImage>

class ZQDrawImageView : public ZQColorView {
    Q_OBJECT
public:
    explicit ZQDrawImageView(QWidget* parent = nullptr) : ZQColorView(parent) {}
    static QList<QObject*> instantiateNib() { return {new ZQDrawImageView}; }

    QImage image() const { return image_; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
