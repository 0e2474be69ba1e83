#include "platform/graphics/ImageReaderLimit.h"

#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>
#include <limits>
#include <mutex>

namespace graphics::ImageReaderLimit {

namespace {

// RGBA with a 32-bit float a channel, the deepest QImage format (a TIFF reader may give it).
constexpr int kDeepestBytesPerPixel = 16;

void raise() {
    const int needed = megabytesFor(PictureDecodeLimits{}, kDeepestBytesPerPixel);
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < needed) QImageReader::setAllocationLimit(needed);
}

// Set as the application object is made, on the main thread before any worker reads a picture: the
// setting is a plain value that Qt's readers read without a lock.
void raiseAtStart() {
    ensure();
}
Q_COREAPP_STARTUP_FUNCTION(raiseAtStart)

}  // namespace

int megabytesFor(const PictureDecodeLimits& limits, int bytesPerPixel) {
    constexpr qint64 kMegabyte = 1 << 20;
    const qint64 bytes = limits.maxPixels * bytesPerPixel;
    return int(std::min<qint64>((bytes + kMegabyte - 1) / kMegabyte, std::numeric_limits<int>::max()));
}

void ensure() {
    static std::once_flag once;
    std::call_once(once, raise);
}

}  // namespace graphics::ImageReaderLimit
