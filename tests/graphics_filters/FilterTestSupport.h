// Small picture builders and comparisons shared by the filter and transition tests.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace filtertest {

// Per channel, for values computed by hand from the formulas (float rounding may move one level).
constexpr int kTolerance = 1;

inline QImage filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qPremultiply(colour));
    return image;
}

inline QImage solid(QRgb colour) {
    return filled(4, 4, colour);
}

// A colourful opaque test picture with smooth gradients and some sharp edges.
inline QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = (x * 255) / std::max(1, w - 1);
            const int g = (y * 255) / std::max(1, h - 1);
            const int b = ((x / 7 + y / 5) % 2) ? 220 : 40;
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

// The largest per-channel difference of two pictures of the same size (premultiplied), or 256 when the
// sizes or nullness differ.
inline int maxDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 256;
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < pa.height(); ++y)
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Mean of one channel (0 R, 1 G, 2 B, 3 A) over the picture, premultiplied values.
inline double channelMean(const QImage& image, int channel) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : channel == 2 ? qBlue(p) : qAlpha(p);
        }
    return sum / (double(image.width()) * image.height());
}

inline bool isGrey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return false;
        }
    return true;
}

inline void expectPixelNear(const QImage& image, int x, int y, QRgb expected, const char* what) {
    ASSERT_FALSE(image.isNull()) << what;
    const QRgb p = image.pixel(x, y);
    EXPECT_NEAR(qRed(p), qRed(expected), kTolerance) << what << " red";
    EXPECT_NEAR(qGreen(p), qGreen(expected), kTolerance) << what << " green";
    EXPECT_NEAR(qBlue(p), qBlue(expected), kTolerance) << what << " blue";
    EXPECT_NEAR(qAlpha(p), qAlpha(expected), kTolerance) << what << " alpha";
}

using Filter = std::function<QImage(const QImage&)>;

}  // namespace filtertest
