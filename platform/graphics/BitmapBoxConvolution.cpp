/*
 * Averages each pixel over an odd-sided window around it, with running sums that are updated
 * rather than rebuilt from pixel to pixel. convolve checks its arguments, allocates a separate
 * target and hands both pictures to convolvePixels. convolveRect cuts out the part of a rectangle
 * that lies on the picture, sends it through convolve and copies the result back row by row.
 * Failures travel as a code and message in the caller's optional error object.
 */
#include "platform/graphics/BitmapBoxConvolution.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace graphics {

namespace {

const QString kConvolutionDomain = QStringLiteral("graphics.boxConvolution");

bool fail(core::Error* error, int code, const QString& message) {
    if (error) *error = core::Error(kConvolutionDomain, code, message);
    return false;
}

bool checkArguments(const QImage& image, int kernelWidth, int kernelHeight, core::Error* error) {
    // The null test comes first because a null QImage has depth 0 and would otherwise be reported
    // as a wrong pixel depth.
    if (image.isNull()) return fail(error, 1, QStringLiteral("no picture"));
    if (image.depth() != 32) return fail(error, 2, QStringLiteral("the picture does not hold 32-bit pixels"));
    for (int k : {kernelWidth, kernelHeight}) {
        if (k < 1 || k > BitmapBoxConvolution::kMaxKernel || k % 2 == 0)
            return fail(error, 3,
                        QStringLiteral("kernel side %1 is not an odd number from 1 to %2")
                            .arg(k)
                            .arg(BitmapBoxConvolution::kMaxKernel));
    }
    return true;
}

// Sums over sliding windows whose indices outside 0..n-1 repeat the end elements: each step adds the
// entering element and drops the leaving one. Column sums of the window's rows are kept while walking down
// (at most kMaxKernel * 255 each); each output row then slides along them.
void convolvePixels(const QImage& source, QImage& target, int kernelWidth, int kernelHeight) {
    const int w = source.width(), h = source.height();
    const int rx = kernelWidth / 2, ry = kernelHeight / 2;
    const auto clampX = [w](int x) { return std::clamp(x, 0, w - 1); };
    const auto clampY = [h](int y) { return std::clamp(y, 0, h - 1); };
    const quint64 area = quint64(kernelWidth) * kernelHeight;

    std::vector<quint32> columns(size_t(w) * 4, 0);
    for (int i = -ry; i <= ry; ++i) {
        const uchar* row = source.constScanLine(clampY(i));
        for (size_t j = 0; j < columns.size(); ++j) columns[j] += row[j];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = target.scanLine(y);
        quint64 sum[4] = {0, 0, 0, 0};
        for (int i = -rx; i <= rx; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += columns[size_t(clampX(i)) * 4 + c];
        // With a 3 x 1 kernel and channel values 10, 20, 60, the sum starts as 10 + 10 + 20 = 40
        // and gives (40 + 1) / 3 = 13; adding area / 2 rounds to nearest. It then gains 60 and
        // loses the repeated 10, so 90 gives 30, and the last pixel gets 140, hence 47.
        for (int x = 0; x < w; ++x) {
            const quint32* leaving = columns.data() + size_t(clampX(x - rx)) * 4;
            const quint32* entering = columns.data() + size_t(clampX(x + rx + 1)) * 4;
            for (int c = 0; c < 4; ++c) {
                out[x * 4 + c] = uchar((sum[c] + area / 2) / area);
                sum[c] = sum[c] + entering[c] - leaving[c];
            }
        }
        // Moves the column sums on to row y + 1. The leaving row is read from the source again,
        // which is why the output must not overwrite it.
        const uchar* leavingRow = source.constScanLine(clampY(y - ry));
        const uchar* enteringRow = source.constScanLine(clampY(y + ry + 1));
        for (size_t j = 0; j < columns.size(); ++j) columns[j] = columns[j] + enteringRow[j] - leavingRow[j];
    }
}

}  // namespace

std::optional<QImage> BitmapBoxConvolution::convolve(const QImage& image, int kernelWidth, int kernelHeight,
                                                     core::Error* error) {
    if (!checkArguments(image, kernelWidth, kernelHeight, error)) return std::nullopt;
    QImage target(image.size(), image.format());
    if (target.isNull()) {
        fail(error, 4, QStringLiteral("out of memory"));
        return std::nullopt;
    }
    convolvePixels(image, target, kernelWidth, kernelHeight);
    return target;
}

bool BitmapBoxConvolution::convolveRect(QImage& image, const QRect& rect, int kernelSize,
                                        core::Error* error) {
    // Checked before the rectangle, so bad arguments are an error even when the rectangle misses
    // the picture, which by itself counts as success.
    if (!checkArguments(image, kernelSize, kernelSize, error)) return false;
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty()) return true;
    const auto blurred = convolve(image.copy(area), kernelSize, kernelSize, error);
    if (!blurred) return false;
    // Nothing has been written to the picture before this point, so a failed convolution leaves it
    // unchanged.
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(image.scanLine(area.y() + y) + size_t(area.x()) * 4, blurred->constScanLine(y),
                    size_t(area.width()) * 4);
    return true;
}

}  // namespace graphics
