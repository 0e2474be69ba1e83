/*
 * Turns a transition code and a progress value into one blended picture by calling the matching
 * function of graphics::transitions with fixed parameters. The geometry those calls need is taken
 * from the first picture alone, and a code without a case, a null first picture and a null result
 * all end in the same std::nullopt.
 */
#include "Veltrane/Utils/Helper/ZQAVTransitionHelper.h"

#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "platform/graphics/NamedTransitions.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

namespace transitions = graphics::transitions;

std::optional<QImage> ZQAVTransitionHelper::transitionWithType(int64_t type, const QImage& inputImage,
                                                               const QImage& targetImage, double progress) {
    if (inputImage.isNull()) return std::nullopt;
    const double w = inputImage.width(), h = inputImage.height();
    const QRectF extent(0, 0, w, h);
    // For a 1280x720 picture this is (640, 360); the flash and mod cases pass it on.
    const QPointF centre(w / 2, h / 2);
    const QImage& from = inputImage;
    const QImage& to = targetImage;

    QImage frame;
    switch (type) {
        case ZQAVTransitionTypeDissolve:
            frame = transitions::dissolve(from, to, progress);
            break;
        case ZQAVTransitionTypeCopyMachine:
            frame = transitions::copyMachine(from, to, progress, extent,
                                             QColor::fromRgbF(0.6f, 1.0f, 0.8f, 1.0f), 0.0f, 20.0f, 1.0f);
            break;
        case ZQAVTransitionTypePageCurl:
            // The "to" picture also shades the curl.
            frame = transitions::pageCurl(from, to, progress, to, -0.7853981633974483f);
            break;
        case ZQAVTransitionTypeFlash:
            frame = transitions::flash(from, to, progress, centre, extent,
                                       QColor::fromRgbF(1.0f, 0.8f, 0.6f, 1.0f), 2.58f, 0.5f, 1.38f, 0.85f);
            break;
        case ZQAVTransitionTypeMod:
            frame = transitions::mod(from, to, progress, centre, 0.3141592653589793f, 30.0f, 10.0f);
            break;
        case ZQAVTransitionTypeSwipe:
            frame = transitions::swipe(from, to, progress, extent, QColor::fromRgbF(0, 0, 0, 0),
                                       0.9424777960769379f, 80.0f, 0.0f);
            break;
        default:
            return std::nullopt;
    }
    // A null picture becomes an empty optional here, so a caller that tests the optional need not
    // test isNull() as well.
    if (frame.isNull()) return std::nullopt;
    return frame;
}
