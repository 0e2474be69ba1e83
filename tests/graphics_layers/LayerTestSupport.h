// Helpers of the layer tests: render a tree into a small picture, read pixels in y-up layer coordinates and
// compare colours with one tolerance.
#pragma once

#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace layertest {

// Channel tolerance of every pixel comparison (antialiasing and premultiplication rounding).
inline constexpr int kTolerance = 3;

inline QImage render(const std::shared_ptr<graphics::Layer>& root, double time, QSize size = {100, 100}) {
    return graphics::LayerRenderer::renderImage(*root->snapshot(), time, size, QSizeF(size));
}

// The pixel whose centre is at (x + 0.5, y + 0.5) of y-up layer space.
inline QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

inline QImage solid(QColor color, QSize size = {8, 8}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

inline std::shared_ptr<graphics::Layer> rootLayer(QSize size = {100, 100}) {
    auto root = graphics::Layer::create();
    root->setFrame(QRectF(QPointF(0, 0), QSizeF(size)));
    return root;
}

inline std::shared_ptr<graphics::Layer> box(const QRectF& frame, QColor color) {
    auto layer = graphics::Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

inline ::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = kTolerance) {
    const QColor a = actual.toRgb(), e = expected.toRgb();
    if (std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance &&
        std::abs(a.blue() - e.blue()) <= tolerance && std::abs(a.alpha() - e.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgba(" << a.red() << "," << a.green() << "," << a.blue() << ","
                                         << a.alpha() << ") expected rgba(" << e.red() << "," << e.green() << ","
                                         << e.blue() << "," << e.alpha() << ")";
}

inline const QColor kClear(0, 0, 0, 0);

}  // namespace layertest
