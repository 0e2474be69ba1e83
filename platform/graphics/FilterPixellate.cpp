// Pixellate: square cells aligned on the centre, each filled with the mean of the pixels it covers.
#include "platform/graphics/FilterKernels.h"
#include "platform/graphics/NamedFilters.h"

namespace graphics::filters {

// Cell edges pass through the centre, so cells at the picture's border may be partial and are
// averaged over just the pixels inside. With width 10, scale 4 and centre x 5 the columns fall
// into cells of 1, 4, 4 and 1 pixels. A NaN or sub-pixel scale counts as 1.
QImage pixellate(const QImage& image, QPointF center, float scale) {
    const QImage in = kernels::premultiplied(image);
    if (in.isNull()) return {};
    const int w = in.width(), h = in.height();
    const double s = (std::isnan(scale) || scale < 1.0f) ? 1.0 : double(scale);
    const double cx = std::isnan(center.x()) ? 0.0 : center.x(),
                 cy = std::isnan(center.y()) ? 0.0 : center.y();
    // The cell of every column and of every row, by the pixel's centre; rows count y up.
    const auto cellOf = [s](double pos, double origin) { return qint64(std::floor((pos - origin) / s)); };
    std::vector<int> colCell(static_cast<size_t>(w));
    int cols = 0;
    for (int x = 0; x < w; ++x) {
        // Compares this pixel's centre with its left neighbour's, so cells are numbered densely
        // from 0 even where cellOf is negative, and the number can index the sums directly.
        if (x > 0 && cellOf(x + 0.5, cx) != cellOf(x - 0.5, cx)) ++cols;
        colCell[size_t(x)] = cols;
    }
    // Turns the last cell index into a count.
    ++cols;
    // Runs of rows that share a cell row.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < h;) {
        const qint64 cell = cellOf(h - y - 0.5, cy);
        int end = y + 1;
        while (end < h && cellOf(h - end - 0.5, cy) == cell) ++end;
        bands.emplace_back(y, end);
        y = end;
    }
    QImage out = kernels::newImage(in.size());
    if (out.isNull()) return {};
    // A band goes to one worker as a whole, so no two threads write the same row or share sums. A
    // non-null image has at least one row, so there is at least one band to divide by.
    kernels::parallelFor(int(bands.size()), 12.0 * w * (double(h) / bands.size()), [&](int begin, int end) {
        std::vector<uint64_t> sums(size_t(cols) * 4);
        std::vector<uint32_t> counts(static_cast<size_t>(cols));
        for (int band = begin; band < end; ++band) {
            const auto [y0, y1] = bands[size_t(band)];
            std::fill(sums.begin(), sums.end(), 0);
            std::fill(counts.begin(), counts.end(), 0);
            for (int y = y0; y < y1; ++y) {
                const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    uint64_t* cell = sums.data() + size_t(colCell[size_t(x)]) * 4;
                    // The sums are 64-bit because a 32-bit one could wrap after about 16.8 million
                    // pixels of value 255 in a single cell.
                    cell[0] += qRed(src[x]), cell[1] += qGreen(src[x]), cell[2] += qBlue(src[x]),
                        cell[3] += qAlpha(src[x]);
                    ++counts[size_t(colCell[size_t(x)])];
                }
            }
            std::vector<QRgb> colours(static_cast<size_t>(cols));
            for (int c = 0; c < cols; ++c) {
                const float n = float(std::max<uint32_t>(1, counts[size_t(c)]));
                const uint64_t* cell = sums.data() + size_t(c) * 4;
                colours[size_t(c)] = kernels::pack({cell[0] / n, cell[1] / n, cell[2] / n, cell[3] / n});
            }
            for (int y = y0; y < y1; ++y) {
                QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
                for (int x = 0; x < w; ++x) dst[x] = colours[size_t(colCell[size_t(x)])];
            }
        }
    });
    return out;
}

}  // namespace graphics::filters
