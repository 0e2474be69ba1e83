// ZQCGImageRefUtil — a picture paired with the rectangle it is to be drawn in, in the pixel coordinates
// of the frame being composed (the compositor uses it for the blurred patches of a clip's blur areas).
// A plain value holder; the one who makes it owns it and uses it on one thread.
#pragma once

#include <QImage>
#include <QRectF>

class ZQCGImageRefUtil {
  public:
    ZQCGImageRefUtil() = default;
    ZQCGImageRefUtil(const QImage& imageRef, const QRectF& imageFrame)
        : imageRef_(imageRef), imageFrame_(imageFrame) {}

    const QImage& imageRef() const { return imageRef_; }
    void setImageRef(const QImage& image) { imageRef_ = image; }
    QRectF imageFrame() const { return imageFrame_; }
    void setImageFrame(const QRectF& frame) { imageFrame_ = frame; }

  private:
    QImage imageRef_;
    QRectF imageFrame_;
};
