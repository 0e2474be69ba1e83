/*
 * Converts 8-bit 4:2:0 pictures to BGRA and back, one row at a time in float. Both directions
 * build their factors from the same luma weights and range scale, so they undo each other but for
 * rounding and the resampling of chroma. The two public functions check format, size and matrix
 * first and return false for what they do not handle; the row loops check nothing and rely on
 * that. Scratch rows are allocated once per picture and reused.
 */
#include "platform/media/Yuv420Conversion.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// The row loops are built for AVX2 too, chosen when the library loads. ThreadSanitizer cannot start a
// program whose libraries choose such versions at load time (the choice runs before its runtime does),
// so its builds keep the baseline loops.
#if defined(__SANITIZE_THREAD__)
#define VT_ROW_LOOP
#else
#define VT_ROW_LOOP [[gnu::target_clones("avx2", "default")]]
#endif

namespace media {

namespace {

// The luma weights of red and blue that define a YUV matrix.
struct LumaWeights {
    // Green is not stored: the three weights add up to 1.
    float red, blue;
};

// No value for an unspecified matrix (2) or one not listed; both conversions then return false, so
// the caller has to settle the matrix beforehand.
std::optional<LumaWeights> lumaWeights(int matrix) {
    switch (matrix) {
    case AVCOL_SPC_BT709: return LumaWeights{0.2126f, 0.0722f};
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return LumaWeights{0.299f, 0.114f};
    case AVCOL_SPC_FCC: return LumaWeights{0.30f, 0.11f};
    case AVCOL_SPC_SMPTE240M: return LumaWeights{0.212f, 0.087f};
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return LumaWeights{0.2627f, 0.0593f};
    default: return std::nullopt;
    }
}

// Limited range spans 16-235 for luma and 16-240 around 128 for chroma; full range 0-255 for both.
struct RangeScale {
    // `luma` and `chroma` are the shares of the 0-255 scale that the codes span. Chroma's centre,
    // 128, is the same in both ranges and so is not kept here.
    float lumaOffset, luma, chroma;
};

RangeScale rangeScale(int range) {
    if (range == AVCOL_RANGE_JPEG) return {0.0f, 1.0f, 1.0f};
    return {16.0f, 219.0f / 255.0f, 224.0f / 255.0f};
}

struct ToRgb {
    float lumaOffset, lumaScale;  // R = (Y - offset) * scale + ...
    float redFromV, greenFromU, greenFromV, blueFromU;
};

// Solves the YUV definition for RGB: red and blue come from V and U directly, and green is what
// remains of luma once their shares are taken out, hence the division by its weight. The green
// factors are positive and bgraRow subtracts them. For BT.709 in limited range, `lumaScale` is
// 255/219, so luma 235 gives (235 - 16) * 255/219 = 255, and `redFromV` is 2 * 0.7874 * 255/224,
// about 1.793.
ToRgb toRgb(const LumaWeights& w, const RangeScale& r) {
    const float green = 1.0f - w.red - w.blue;
    const float toFull = 1.0f / r.chroma;
    return {r.lumaOffset,
            1.0f / r.luma,
            2.0f * (1.0f - w.red) * toFull,
            2.0f * w.blue * (1.0f - w.blue) / green * toFull,
            2.0f * w.red * (1.0f - w.red) / green * toFull,
            2.0f * (1.0f - w.blue) * toFull};
}

// Adding a half makes the truncating cast round to nearest. The clamp has to come before the cast,
// as converting a negative float to unsigned is undefined: -3 gives 0, and 254.6 gives 255.
inline uint32_t level(float value) {
    return uint32_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// One row's chroma offsets from 128 at every even and odd luma column: the nearer chroma row weighs three
// quarters, the other one a quarter; across, even columns sit on a chroma sample (or three quarters of
// the way to it when centred) and odd columns between two.
VT_ROW_LOOP void chromaForRow(const uint8_t* __restrict nearRow, const uint8_t* __restrict farRow,
                              int chromaWidth, bool centred, float* __restrict column, float* __restrict even,
                              float* __restrict odd) {
    // Sample k goes to `column[k + 1]`, leaving a slot at each end for a repeated edge value, so
    // that the loops below can read both neighbours without a test.
    for (int k = 0; k < chromaWidth; ++k)
        column[k + 1] = (3.0f * float(nearRow[k]) + float(farRow[k])) * 0.25f - 128.0f;
    column[0] = column[1];
    column[chromaWidth + 1] = column[chromaWidth];
    if (centred) {
        for (int k = 1; k <= chromaWidth; ++k) {
            // A centred sample lies midway between its two luma columns, so the even one leans to
            // the sample on the left and the odd one to that on the right. Between samples 10 and
            // 20, the two columns get 12.5 and 17.5.
            even[k - 1] = 0.75f * column[k] + 0.25f * column[k - 1];
            odd[k - 1] = 0.75f * column[k] + 0.25f * column[k + 1];
        }
    } else {
        for (int k = 1; k <= chromaWidth; ++k) {
            // Here the sample lies on the even column itself; between samples 10 and 20 the odd
            // column gets 15.
            even[k - 1] = column[k];
            odd[k - 1] = 0.5f * (column[k] + column[k + 1]);
        }
    }
}

VT_ROW_LOOP void bgraRow(const uint8_t* __restrict luma, const float* __restrict evenU,
                         const float* __restrict oddU, const float* __restrict evenV,
                         const float* __restrict oddV, int width, const ToRgb& m, uint32_t* __restrict out) {
    const float offset = m.lumaOffset, scale = m.lumaScale;
    const float rv = m.redFromV, gu = m.greenFromU, gv = m.greenFromV, bu = m.blueFromU;
    const int pairs = width / 2;
    for (int k = 0; k < pairs; ++k) {
        const float la = (float(luma[2 * k]) - offset) * scale, lb = (float(luma[2 * k + 1]) - offset) * scale;
        const float ua = evenU[k], va = evenV[k], ub = oddU[k], vb = oddV[k];
        out[2 * k] = 0xff000000u | level(la + rv * va) << 16 | level(la - gu * ua - gv * va) << 8 | level(la + bu * ua);
        out[2 * k + 1] =
            0xff000000u | level(lb + rv * vb) << 16 | level(lb - gu * ub - gv * vb) << 8 | level(lb + bu * ub);
    }
    // An odd width ends on an even column without a partner. Its chroma is there because the
    // chroma width rounds up: at width 5, `pairs` is 2 and the chroma rows hold indices 0 to 2.
    if (width % 2) {
        const float l = (float(luma[width - 1]) - offset) * scale, u = evenU[pairs], v = evenV[pairs];
        out[width - 1] = 0xff000000u | level(l + rv * v) << 16 | level(l - gu * u - gv * v) << 8 | level(l + bu * u);
    }
}

struct ToYuv {
    float red, green, blue;  // full-scale luma weights
    float lumaOffset, lumaScale;
    float uFromBlue, vFromRed;  // scale of (B - luma) and (R - luma)
};

// B - luma reaches at most (1 - blue weight) * 255, so dividing by twice that weight term keeps
// chroma within half the scale: in limited range pure blue gives U = 128 + 112 = 240.
ToYuv toYuv(const LumaWeights& w, const RangeScale& r) {
    return {w.red,
            1.0f - w.red - w.blue,
            w.blue,
            r.lumaOffset,
            r.luma,
            r.chroma / (2.0f * (1.0f - w.blue)),
            r.chroma / (2.0f * (1.0f - w.red))};
}

// Shifts 16, 8 and 0 give red, green and blue. Alpha is not read, so a premultiplied picture
// converts as if it lay over black.
inline float channel(uint32_t pixel, int shift) {
    return float((pixel >> shift) & 0xffu);
}

VT_ROW_LOOP void lumaRow(const uint32_t* __restrict in, int width, const ToYuv& m, uint8_t* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        const float y = m.red * channel(p, 16) + m.green * channel(p, 8) + m.blue * channel(p, 0);
        out[x] = uint8_t(level(m.lumaOffset + m.lumaScale * y));
    }
}

// The chroma of one row pair: red, green and blue summed down the two rows, then [1 2 1] across around
// each even column (edges repeat), then converted.
VT_ROW_LOOP void chromaRow(const uint32_t* __restrict top, const uint32_t* __restrict bottom, int width,
                           const ToYuv& m, float* __restrict sums, uint8_t* __restrict outU,
                           uint8_t* __restrict outV) {
    // `sums` holds three planes of width + 2 floats, each with a spare slot at both ends for the
    // repeated edges.
    float* red = sums;
    float* green = sums + (width + 2);
    float* blue = sums + 2 * (width + 2);
    for (int x = 0; x < width; ++x) {
        const uint32_t a = top[x], b = bottom[x];
        red[x + 1] = channel(a, 16) + channel(b, 16);
        green[x + 1] = channel(a, 8) + channel(b, 8);
        blue[x + 1] = channel(a, 0) + channel(b, 0);
    }
    for (float* plane : {red, green, blue}) {
        plane[0] = plane[1];
        plane[width + 1] = plane[width];
    }
    const int chromaWidth = (width + 1) / 2;
    for (int k = 0; k < chromaWidth; ++k) {
        // Through the shift by one, index 2k + 1 is luma column 2k. The weights 1, 2, 1 over two
        // summed rows total 8, hence 0.125. At width 5 the last k is 2 and reads up to index 6,
        // the repeated right edge.
        const float r = (red[2 * k] + 2.0f * red[2 * k + 1] + red[2 * k + 2]) * 0.125f;
        const float g = (green[2 * k] + 2.0f * green[2 * k + 1] + green[2 * k + 2]) * 0.125f;
        const float b = (blue[2 * k] + 2.0f * blue[2 * k + 1] + blue[2 * k + 2]) * 0.125f;
        const float y = m.red * r + m.green * g + m.blue * b;
        outU[k] = uint8_t(level(128.0f + m.uFromBlue * (b - y)));
        outV[k] = uint8_t(level(128.0f + m.vFromRed * (r - y)));
    }
}

// Both formats have the same layout; the range is taken from the tags, not from the format.
bool isFourTwoZero(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

}  // namespace

// When it returns false, `into` is left as it was.
bool yuv420ToBgra(const AVFrame& frame, const ColorTags& tags, QImage& into) {
    if (!isFourTwoZero(frame.format) || frame.width <= 0 || frame.height <= 0) return false;
    const bool centred = frame.chroma_location == AVCHROMA_LOC_CENTER;
    // An unspecified location is read as left. Others are refused, as the row and column weights
    // fit just these two sitings.
    if (!centred && frame.chroma_location != AVCHROMA_LOC_LEFT && frame.chroma_location != AVCHROMA_LOC_UNSPECIFIED)
        return false;
    const std::optional<LumaWeights> weights = lumaWeights(tags.matrix);
    if (!weights) return false;
    // A picture of the right size and format is reused. It is moved, not copied, because a second
    // reference would make scanLine() duplicate the pixels; if another holder shares them,
    // scanLine() detaches and that holder's picture stays unchanged.
    QImage image = into.size() == QSize(frame.width, frame.height) &&
                           into.format() == QImage::Format_ARGB32_Premultiplied
                       ? std::move(into)
                       : QImage(frame.width, frame.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;

    const ToRgb m = toRgb(*weights, rangeScale(tags.range));
    const int width = frame.width, height = frame.height;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    std::vector<float> scratch(size_t(chromaWidth + 2) + 4 * size_t(chromaWidth));
    float* column = scratch.data();
    float* evenU = column + chromaWidth + 2;
    float* oddU = evenU + chromaWidth;
    float* evenV = oddU + chromaWidth;
    float* oddV = evenV + chromaWidth;
    const auto chromaRowOf = [&](int plane, int row) {
        return frame.data[plane] + ptrdiff_t(row) * frame.linesize[plane];
    };
    for (int y = 0; y < height; ++y) {
        const int nearRow = y / 2;
        // Even rows look to the chroma row above and odd rows to the one below, held inside the
        // plane: rows 0, 1, 2, 3 of a 4-row picture pair near and far as 0/0, 0/1, 1/0, 1/1.
        const int farRow = y % 2 ? std::min(nearRow + 1, chromaHeight - 1) : std::max(nearRow - 1, 0);
        chromaForRow(chromaRowOf(1, nearRow), chromaRowOf(1, farRow), chromaWidth, centred, column, evenU, oddU);
        chromaForRow(chromaRowOf(2, nearRow), chromaRowOf(2, farRow), chromaWidth, centred, column, evenV, oddV);
        bgraRow(frame.data[0] + ptrdiff_t(y) * frame.linesize[0], evenU, oddU, evenV, oddV, width, m,
                reinterpret_cast<uint32_t*>(image.scanLine(y)));
    }
    into = std::move(image);
    return true;
}

// `frame` must already have its size, format and writable planes: the rows are written straight
// into `frame.data`. The colour tags choose the factors but are not stored on the frame.
bool bgraToYuv420(const QImage& image, AVFrame& frame, const ColorTags& tags) {
    const QImage::Format format = image.format();
    if (frame.format != AV_PIX_FMT_YUV420P || image.width() != frame.width || image.height() != frame.height ||
        image.isNull() ||
        (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32 && format != QImage::Format_RGB32))
        return false;
    const std::optional<LumaWeights> weights = lumaWeights(tags.matrix);
    if (!weights) return false;
    const ToYuv m = toYuv(*weights, rangeScale(tags.range));
    const int width = frame.width, height = frame.height;
    const auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y)); };
    for (int y = 0; y < height; ++y) lumaRow(row(y), width, m, frame.data[0] + ptrdiff_t(y) * frame.linesize[0]);
    std::vector<float> sums(3 * size_t(width + 2));
    // With an odd height the last row is paired with itself: at height 5, j = 2 reads row 4 twice.
    for (int j = 0; j < (height + 1) / 2; ++j)
        chromaRow(row(2 * j), row(std::min(2 * j + 1, height - 1)), width, m, sums.data(),
                  frame.data[1] + ptrdiff_t(j) * frame.linesize[1], frame.data[2] + ptrdiff_t(j) * frame.linesize[2]);
    // chromaRow centres its filter on even columns, which is the left siting; yuv420ToBgra reads
    // this field to choose its weights.
    frame.chroma_location = AVCHROMA_LOC_LEFT;
    return true;
}

}  // namespace media
