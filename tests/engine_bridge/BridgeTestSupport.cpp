/*
 * Starts the engine at most once per process and supplies the pictures the bridge tests compare.
 * Noise bytes become a QImage through toImage, results come back through toRgba, and maxDifference
 * reduces two byte rows to one number. The only shared state is the start's outcome.
 */
#include "BridgeTestSupport.h"

#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace bridgetest {

bool startEngine() {
    static std::once_flag once;
    static bool started = false;
    const char* display = std::getenv("DISPLAY");
    // Tested on each call and before the once flag, so a call without a display does not use up
    // the single start.
    if (display == nullptr || display[0] == 0) return false;
    std::call_once(once, [] { started = ZQOpenGLTransitionHelper::initDraw(); });
    EXPECT_TRUE(started) << "the engine did not start through the bridge although DISPLAY is set";
    return started;
}

std::vector<uint8_t> noiseRgba(int width, int height, uint32_t seed) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    uint32_t state = seed * 2654435761u + 7u;
    for (size_t i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly. Alpha 255
        // keeps premultiplied conversions lossless.
        bytes[i] = i % 4 == 3 ? 255 : uint8_t(state >> 24);
    }
    return bytes;
}

QImage toImage(const std::vector<uint8_t>& rgba, int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgba.data() + size_t(y) * width * 4, size_t(width) * 4);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::vector<uint8_t> toRgba(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::vector<uint8_t> bytes(size_t(rgba.width()) * size_t(rgba.height()) * 4);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bytes.data() + size_t(y) * rgba.width() * 4, rgba.constScanLine(y),
                    size_t(rgba.width()) * 4);
    return bytes;
}

int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace bridgetest
