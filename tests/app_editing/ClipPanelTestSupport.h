// Helpers of the crop and blur panel tests: a panel made from its interface and given a clip at a chosen
// size, mouse drags on the picture area in its own points (y upwards), the frame number that the media
// fixtures print into a picture's top-left block, and waiting for the mirror's decoded frames.
#pragma once

#include "EditingTestSupport.h"
#include "tests/frameworks/WidgetEvents.h"

#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>

namespace clippanel {

// A panel of type T from its interface, sized, given `item` and shown.
template <class T>
std::unique_ptr<T> open(const std::shared_ptr<ZQAVBaseItem>& item, QSize size = QSize(340, 640)) {
    std::unique_ptr<T> panel(ViewExtension::loadForNib<T>());
    panel->resize(size);
    panel->setBaseItem(item);
    panel->show();
    return panel;
}

// The viewport point of a point of the area (y upwards).
inline QPointF toViewport(ClipPictureArea* area, const QPointF& point) {
    return QPointF(area->mapFromScene(point));
}

// Presses at `from`, drags through `to`, releases there; points in the area's coordinates.
inline void dragInArea(ClipPictureArea* area, const QPointF& from, const QPointF& to) {
    QWidget* viewport = area->viewport();
    events::press(viewport, toViewport(area, from));
    events::drag(viewport, toViewport(area, to));
    events::release(viewport, toViewport(area, to));
}

// Presses on a box at `at` (area coordinates) and releases without moving.
inline void pressInArea(ClipPictureArea* area, const QPointF& at) {
    events::press(area->viewport(), toViewport(area, at));
    events::release(area->viewport(), toViewport(area, at));
}

// The fixtures' frame-number block: luma 16 + 3N (limited range) in the top-left 32 x 32 pixels of a
// 30 fps clip, so the frame number is the block's grey level over 3 x 255 / 219.
inline int frameNumber(const QImage& image) {
    const QColor c = image.pixelColor(8, 8);
    const double grey = (c.red() + c.green() + c.blue()) / 3.0;
    return int(std::lround(grey / (3 * 255.0 / 219.0)));
}

// Runs the main loop until `done` holds or twenty seconds have passed (sanitizer builds on a busy
// machine decode slowly); answers `done`.
inline bool waitFor(const std::function<void()>& drain, const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) {
        drain();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

inline void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

}  // namespace clippanel
