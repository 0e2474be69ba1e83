// What the X screen shows, read as a user's screenshot tool reads it: `xwd -root`, which composes the
// picture window by window when windows use colour maps or visuals other than the screen's own. (Copying
// from the root window with its inferiors included has the server compose windows it keeps off the
// screen, and a plain GetImage of the root does the same for windows of another depth: neither shows
// what a screenshot or a colour-map-aware viewer shows.)
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <cstdint>

namespace screenreading {

inline uint32_t xwdField(const QByteArray& data, int index) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + index * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The whole screen from `xwd -root`; null when xwd cannot run or writes a format this does not read.
inline QImage screenshot() {
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!xwd.waitForFinished(20000) || xwd.exitCode() != 0) return {};
    const QByteArray data = xwd.readAllStandardOutput();
    if (data.size() < 100) return {};
    const uint32_t headerSize = xwdField(data, 0), width = xwdField(data, 4), height = xwdField(data, 5);
    const uint32_t byteOrder = xwdField(data, 7), bitsPerPixel = xwdField(data, 11),
                   bytesPerLine = xwdField(data, 12);
    const uint32_t colours = xwdField(data, 19);
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    const int bytes = int(bitsPerPixel / 8);
    if ((bytes != 3 && bytes != 4) || start + qsizetype(bytesPerLine) * height > data.size()) return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const auto* pixels = reinterpret_cast<const uint8_t*>(data.constData()) + start;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = pixels + y * bytesPerLine + x * bytes;
            // Least significant byte first (blue, green, red) unless the file says otherwise.
            const bool msbFirst = byteOrder == 1;
            const int r = msbFirst ? p[bytes - 3] : p[2], g = msbFirst ? p[bytes - 2] : p[1],
                      b = msbFirst ? p[bytes - 1] : p[0];
            image.setPixel(int(x), int(y), qRgb(r, g, b));
        }
    return image;
}

// The screen over `area` (screen coordinates).
inline QImage screenAt(const QRect& area) {
    const QImage whole = screenshot();
    return whole.isNull() ? QImage() : whole.copy(area);
}

}  // namespace screenreading
