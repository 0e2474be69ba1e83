// ZQAVCommonUtil: where a photo clip's picture is drawn for its motion code.
#include "Veltrane/Utils/ZQAVCommonUtil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Returns the picture to draw and writes its rectangle to `frame`, which may be null. Only codes
// 11 and 12 return a changed picture; the rest just move or resize the rectangle.
QImage ZQAVCommonUtil::imageWithCGImage(const QImage& image, int64_t animationType, const QSizeF& renderSize,
                                        double tween, QRectF* frame) {
    const double W = renderSize.width(), H = renderSize.height();
    const double w0 = image.width(), h0 = image.height();
    // Has to come before the divisions by H, w0 and h0 below.
    if (image.isNull() || !(W > 0) || !(H > 0)) {
        if (frame) *frame = QRectF();
        return image;
    }
    // Fits the whole picture inside the render size: at 1920x1080, a 1000x1000 picture gets 1.08
    // and becomes 1080x1080.
    const double s = (W / H <= w0 / h0) ? W / w0 : H / h0;
    const double w = w0 * s, h = h0 * s;
    // The motion runs while `tween` goes from 0 to 2, then holds its last position.
    const double t = std::min(tween, 2.0);
    const double p = t / 2;

    // Codes 1...8: the picture enlarged 1.2 times, sliding by a fifth of the render size.
    const double big = 1.2;
    // With W and w both 1920, this goes from 0 to -384; the picture is then 2304 wide, so both
    // edges stay covered.
    const double slideLeftX = 0.6 * W - 0.2 * W * p - 0.6 * w;
    const double slideRightX = 0.6 * W - 0.2 * W * (1 - p) - 0.6 * w;
    const double riseY = 0.2 * H * (p - 1);
    const double sinkY = -0.2 * H * p;
    const double centredBigX = (W - big * w) / 2;

    QRectF placed((W - w) / 2, (H - h) / 2, w, h);
    QImage result = image;
    switch (animationType) {
        case 1:
            placed = QRectF(slideLeftX, -0.1 * H, big * w, big * h);
            break;
        case 2:
            placed = QRectF(slideRightX, -0.1 * H, big * w, big * h);
            break;
        case 3:
            placed = QRectF(centredBigX, riseY, big * w, big * h);
            break;
        case 4:
            placed = QRectF(centredBigX, sinkY, big * w, big * h);
            break;
        case 5:
            placed = QRectF(slideLeftX, riseY, big * w, big * h);
            break;
        case 6:
            placed = QRectF(slideLeftX, sinkY, big * w, big * h);
            break;
        case 7:
            placed = QRectF(slideRightX, riseY, big * w, big * h);
            break;
        case 8:
            placed = QRectF(slideRightX, sinkY, big * w, big * h);
            break;
        case 9:
        case 10: {
            // Code 9 shrinks from 1.2 to 1 and code 10 grows from 1 to 1.2, both about the centre.
            const double k = animationType == 9 ? 1.2 - 0.2 * p : 1 + 0.2 * p;
            placed = QRectF((W - k * w) / 2, (H - k * h) / 2, k * w, k * h);
            break;
        }
        case 11:
        case 12: {
            // Both codes end upright: 11 starts at 45 degrees and 12 at -45.
            const double angle = (animationType == 11 ? (1 - p) : (p - 1)) * std::numbers::pi / 4;
            result = rotateCGImage(image, angle, false, false);
            // The rotated picture's own size is scaled by the same `s`, so its content keeps its
            // size and its centre stays put.
            const double rw = result.width() * s, rh = result.height() * s;
            placed = QRectF((W - w) / 2 - (rw - w) / 2, (H - h) / 2 - (rh - h) / 2, rw, rh);
            break;
        }
        default:
            break;
    }
    if (frame) *frame = placed;
    return result;
}
