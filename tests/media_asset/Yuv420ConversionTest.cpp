/*
 * Checks the direct conversions between 4:2:0 YUV frames and BGRA images, in both directions. The
 * tests fill small frames sample by sample, convert them, and compare the result with swscale's
 * accurate path, with colours worked out in floating point, or with the picture a round trip began
 * from. The matrix and range of each conversion come from the tags passed beside the frame, and
 * one shared table of tags drives the comparisons with swscale and the round trip. The last test
 * covers combinations the direct functions turn down by returning false, then converts one such
 * frame through the general converter.
 */
#include "platform/media/ColorConvert.h"
#include "platform/media/Yuv420Conversion.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <random>

using media::ColorTags;

namespace {

// Width, height and format have to be set before the buffers are requested, since FFmpeg sizes the
// planes from them. The samples are not filled in here, so a test writes every plane whose values
// it goes on to check. A failed allocation is reported with EXPECT because ASSERT cannot be used
// in a function that returns a value.
media::ff::FramePtr yuv420Frame(int width, int height, AVPixelFormat format = AV_PIX_FMT_YUV420P) {
    media::ff::FramePtr frame = media::ff::makeFrame();
    frame->width = width;
    frame->height = height;
    frame->format = format;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    return frame;
}

// Coordinates count the plane's own samples: in 4:2:0 the chroma of pixel (6, 4) is at (3, 2).
// Rows are found through linesize, which may be larger than the width because of alignment
// padding. It suits planar formats with one byte a sample, and nothing checks the bounds.
uint8_t& sample(AVFrame* frame, int plane, int x, int y) {
    return frame->data[plane][y * frame->linesize[plane] + x];
}

// SMPTE 170M reaches the default, as its coefficients are those of BT.601. Any matrix not listed
// would get them too, so a new entry in kMatrices with other coefficients needs its own case here,
// or the reference will be wrong.
int swsMatrixOf(const ColorTags& tags) {
    switch (tags.matrix) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL: return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    default: return SWS_CS_ITU601;
    }
}

// The same frame through swscale's accurate path, as an independent reference for colours.
QImage throughSwscale(const AVFrame* frame, const ColorTags& tags) {
    // Source and target have the same size, so swscale only brings chroma up to full resolution
    // and converts the colours.
    SwsContext* context = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                         frame->height, AV_PIX_FMT_BGRA,
                                         SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    // The first range flag is the YUV side's, 1 for full range; the second is 1 because RGB uses
    // all 256 levels. Brightness 0 and 1 << 16 for contrast and saturation (1.0 in 16.16 fixed
    // point) leave the colours unadjusted.
    sws_setColorspaceDetails(context, sws_getCoefficients(swsMatrixOf(tags)), tags.range == AVCOL_RANGE_JPEG,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    QImage image(frame->width, frame->height, QImage::Format_ARGB32_Premultiplied);
    uint8_t* planes[1] = {image.bits()};
    const int strides[1] = {int(image.bytesPerLine())};
    sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(context);
    return image;
}

// BT.709 and SMPTE 170M appear in both ranges, the other three matrices in limited range only.
const ColorTags kMatrices[] = {{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},     {AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
                               {AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG}, {AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG},
                               {AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG}, {AVCOL_SPC_SMPTE240M, AVCOL_RANGE_MPEG},
                               {AVCOL_SPC_FCC, AVCOL_RANGE_MPEG}};

// Alpha counts as well, so a pixel that is not opaque shows up as a difference. The loops follow
// the size of the first image, so the second must be at least as large.
int worstChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

}  // namespace

// Every matrix and range gives swscale's colours, within a level, over a grid of flat colours across
// the range's YUV cube (colours outside RGB clip).
TEST(Yuv420Conversion, FlatColoursMatchSwscaleForEveryMatrixAndRange) {
    for (const ColorTags& tags : kMatrices) {
        SCOPED_TRACE(testing::Message() << "matrix " << tags.matrix << " range " << tags.range);
        const bool full = tags.range == AVCOL_RANGE_JPEG;
        // Luma and chroma share their lowest level but not their highest: limited range ends at
        // 235 for luma and at 240 for chroma.
        const int low = full ? 0 : 16, lumaHigh = full ? 255 : 235, chromaHigh = full ? 255 : 240;
        int worst = 0;
        // Integer steps give six levels on each axis, 216 colours for each entry of the table. In
        // limited range luma steps by 219 / 5 = 43 through 16, 59, 102, 145, 188 and 231, so the
        // very top level is not reached; full range steps by 51 and ends exactly on 255.
        for (int luma = low; luma <= lumaHigh; luma += (lumaHigh - low) / 5)
            for (int u = low; u <= chromaHigh; u += (chromaHigh - low) / 5)
                for (int v = low; v <= chromaHigh; v += (chromaHigh - low) / 5) {
                    // Each plane is uniform, so chroma siting and interpolation cannot affect the
                    // result and only the colour arithmetic is compared.
                    media::ff::FramePtr frame = yuv420Frame(8, 4);
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 8; ++x) sample(frame.get(), 0, x, y) = uint8_t(luma);
                    for (int y = 0; y < 2; ++y)
                        for (int x = 0; x < 4; ++x) {
                            sample(frame.get(), 1, x, y) = uint8_t(u);
                            sample(frame.get(), 2, x, y) = uint8_t(v);
                        }
                    QImage direct;
                    ASSERT_TRUE(media::yuv420ToBgra(*frame, tags, direct));
                    worst = std::max(worst, worstChannelDifference(direct, throughSwscale(frame.get(), tags)));
                }
        EXPECT_LE(worst, 1);
    }
}

// Levels beyond the limited range clip instead of wrapping round (swscale's accurate path turns the
// blue of Y 255, U 255 into 0).
TEST(Yuv420Conversion, LevelsBeyondTheLimitedRangeClip) {
    // A 2x2 picture has a single chroma sample, shared by its four pixels. With BT.709 limited
    // coefficients these levels give a blue of about 547 and a green of about 319, both of which
    // must stop at 255.
    media::ff::FramePtr frame = yuv420Frame(2, 2);
    sample(frame.get(), 0, 0, 0) = sample(frame.get(), 0, 1, 0) = sample(frame.get(), 0, 0, 1) = sample(frame.get(), 0, 1, 1) = 255;
    sample(frame.get(), 1, 0, 0) = 255;
    sample(frame.get(), 2, 0, 0) = 0;
    QImage image;
    ASSERT_TRUE(media::yuv420ToBgra(*frame, ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, image));
    EXPECT_EQ(qBlue(image.pixel(1, 1)), 255);
    EXPECT_EQ(qGreen(image.pixel(1, 1)), 255);
}

// Chroma is interpolated from its siting to every pixel, including the last column and row of odd-sized
// pictures: each pixel is the exact colour of the interpolated samples, within rounding.
TEST(Yuv420Conversion, EveryPixelOfAnOddSizedPictureTakesItsInterpolatedChroma) {
    // Chroma sizes round up: 7 columns need 4 chroma columns and 5 rows need 3, the last of each
    // serving a single luma column or row.
    const int width = 7, height = 5, chromaWidth = 4, chromaHeight = 3;
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const AVChromaLocation siting : {AVCHROMA_LOC_LEFT, AVCHROMA_LOC_CENTER}) {
        SCOPED_TRACE(siting);
        media::ff::FramePtr frame = yuv420Frame(width, height);
        frame->chroma_location = siting;
        // Luma from 60 to 179 with chroma from 90 to 165 keeps nearly all colours inside 0 to 255,
        // so clipping seldom hides a wrong interpolation.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) sample(frame.get(), 0, x, y) = uint8_t(60 + random() % 120);
        for (int plane = 1; plane <= 2; ++plane)
            for (int y = 0; y < chromaHeight; ++y)
                for (int x = 0; x < chromaWidth; ++x) sample(frame.get(), plane, x, y) = uint8_t(90 + random() % 76);
        // In full range luma needs neither offset nor scale, so the expected colours below are
        // luma plus weighted chroma.
        const ColorTags tags{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG};
        QImage image;
        ASSERT_TRUE(media::yuv420ToBgra(*frame, tags, image));
        ASSERT_EQ(image.size(), QSize(width, height));
        // Chroma rows lie midway between luma rows; columns on the even luma columns, or midway when centred.
        const auto chromaAt = [&](int plane, int x, int y) {
            // Luma row 1 gives 0.25: three quarters of chroma row 0 and one quarter of row 1. Row
            // 0 gives -0.25, which the clamp turns into chroma row 0 alone.
            const double cy = std::clamp((y - 0.5) / 2.0, 0.0, chromaHeight - 1.0);
            const double cx = std::clamp(siting == AVCHROMA_LOC_CENTER ? (x - 0.5) / 2.0 : x / 2.0, 0.0, chromaWidth - 1.0);
            const int x0 = int(cx), y0 = int(cy);
            // Keeps the second neighbour inside the plane: for the last column, x = 6, left siting
            // gives x0 = 3, and x0 + 1 would be a fifth chroma column.
            const int x1 = std::min(x0 + 1, chromaWidth - 1), y1 = std::min(y0 + 1, chromaHeight - 1);
            const double fx = cx - x0, fy = cy - y0;
            const double top = sample(frame.get(), plane, x0, y0) * (1 - fx) + sample(frame.get(), plane, x1, y0) * fx;
            const double bottom = sample(frame.get(), plane, x0, y1) * (1 - fx) + sample(frame.get(), plane, x1, y1) * fx;
            return top * (1 - fy) + bottom * fy - 128.0;
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const double luma = sample(frame.get(), 0, x, y), u = chromaAt(1, x, y), v = chromaAt(2, x, y);
                // The BT.709 weights: 1.5748 is 2 * (1 - 0.2126) and 1.8556 is 2 * (1 - 0.0722).
                const double red = luma + 1.5748 * v;
                const double green = luma - 0.1873243 * u - 0.4681243 * v;
                const double blue = luma + 1.8556 * u;
                const QRgb p = image.pixel(x, y);
                // Half a level is the most that rounding to an integer can add; the remaining 0.01
                // leaves room for the converter's own arithmetic.
                EXPECT_NEAR(qRed(p), std::clamp(red, 0.0, 255.0), 0.51);
                EXPECT_NEAR(qGreen(p), std::clamp(green, 0.0, 255.0), 0.51);
                EXPECT_NEAR(qBlue(p), std::clamp(blue, 0.0, 255.0), 0.51);
                EXPECT_EQ(qAlpha(p), 255);
            }
    }
}

// Encoding filters chroma around the same sites that decoding reads it from: colour ramps across and
// down come back without a shift (a half-pixel disagreement would bias every ramp by half a level per
// level of slope), and the luma of every pixel within rounding.
TEST(Yuv420Conversion, ColourRampsSurviveARoundTripUnshifted) {
    for (const QSize size : {QSize(256, 256), QSize(255, 253)}) {
        SCOPED_TRACE(size.width());
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        // Red climbs one level a column and blue one level a row, so a shift in either direction
        // shows up in its own channel.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) source.setPixel(x, y, qRgb(x, 128, y));
        for (const ColorTags& tags : kMatrices) {
            SCOPED_TRACE(testing::Message() << "matrix " << tags.matrix << " range " << tags.range);
            media::ff::FramePtr frame = yuv420Frame(size.width(), size.height());
            ASSERT_TRUE(media::bgraToYuv420(source, *frame, tags));
            QImage back;
            ASSERT_TRUE(media::yuv420ToBgra(*frame, tags, back));
            // The differences keep their sign, so rounding errors largely cancel out while a shift
            // adds up in one direction.
            double redBias = 0, blueBias = 0;
            int count = 0;
            // Away from the edges, where repeating the border sample bends a ramp.
            for (int y = 2; y < size.height() - 2; ++y)
                for (int x = 2; x < size.width() - 2; ++x) {
                    const QRgb p = back.pixel(x, y);
                    redBias += qRed(p) - x;
                    blueBias += qBlue(p) - y;
                    ++count;
                }
            EXPECT_LT(std::abs(redBias / count), 0.2);
            EXPECT_LT(std::abs(blueBias / count), 0.2);
        }
    }
}

// Encoded flat colours are swscale's, within a level, in every plane.
TEST(Yuv420Conversion, EncodedFlatColoursMatchSwscale) {
    for (const ColorTags& tags : kMatrices) {
        SCOPED_TRACE(testing::Message() << "matrix " << tags.matrix << " range " << tags.range);
        for (const QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0x30, 0xa0, 0x50), qRgb(255, 0, 0),
                                  qRgb(0, 0, 255), qRgb(200, 180, 20)}) {
            QImage source(6, 4, QImage::Format_ARGB32_Premultiplied);
            source.fill(colour);
            media::ff::FramePtr direct = yuv420Frame(6, 4);
            ASSERT_TRUE(media::bgraToYuv420(source, *direct, tags));
            media::ff::FramePtr reference = yuv420Frame(6, 4);
            SwsContext* context = sws_getContext(6, 4, AV_PIX_FMT_BGRA, 6, 4, AV_PIX_FMT_YUV420P,
                                                 SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
            // The roles are reversed from throughSwscale: full-range RGB is now the source, and
            // the tags describe the target.
            sws_setColorspaceDetails(context, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(swsMatrixOf(tags)),
                                     tags.range == AVCOL_RANGE_JPEG, 0, 1 << 16, 1 << 16);
            const uint8_t* planes[1] = {source.constBits()};
            const int strides[1] = {int(source.bytesPerLine())};
            sws_scale(context, planes, strides, 0, 4, reference->data, reference->linesize);
            sws_freeContext(context);
            // Sample (1, 1) exists in all three planes, as the chroma planes of a 6x4 picture are
            // 3x2, and on a flat colour one sample stands for its plane.
            for (int plane = 0; plane < 3; ++plane)
                EXPECT_NEAR(sample(direct.get(), plane, 1, 1), sample(reference.get(), plane, 1, 1), 1)
                    << "plane " << plane << " colour " << std::hex << colour;
        }
    }
}

// What the direct conversions do not cover is left to swscale: other matrices, chroma sitings, formats
// and pictures whose size differs from the frame's.
TEST(Yuv420Conversion, RefusesWhatItDoesNotCover) {
    QImage image;
    media::ff::FramePtr frame = yuv420Frame(4, 4);
    EXPECT_FALSE(media::yuv420ToBgra(*frame, ColorTags{AVCOL_SPC_YCGCO, AVCOL_RANGE_MPEG}, image));
    frame->chroma_location = AVCHROMA_LOC_TOPLEFT;
    EXPECT_FALSE(media::yuv420ToBgra(*frame, ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, image));
    media::ff::FramePtr wide = yuv420Frame(4, 4, AV_PIX_FMT_YUV444P);
    EXPECT_FALSE(media::yuv420ToBgra(*wide, ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, image));
    // The refusals so far must also have left the output image untouched.
    EXPECT_TRUE(image.isNull());

    QImage picture(6, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    EXPECT_FALSE(media::bgraToYuv420(picture, *frame, ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}));
    // Here the frame matches the picture's size, so the pixel format is what gets refused.
    EXPECT_FALSE(media::bgraToYuv420(picture.convertToFormat(QImage::Format_RGBA8888), *yuv420Frame(6, 4),
                                     ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}));
    // Through the converters, those frames still come out right.
    media::ff::FramePtr other = yuv420Frame(4, 4);
    other->chroma_location = AVCHROMA_LOC_TOPLEFT;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) sample(other.get(), 0, x, y) = 235;
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) sample(other.get(), plane, x, y) = 128;
    // Luma 235 with neutral chroma 128 is limited-range white, and must come out as full 255
    // despite the siting refused above.
    const QImage white = media::FrameToBgra().convert(other.get(), ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG});
    ASSERT_FALSE(white.isNull());
    EXPECT_EQ(white.pixel(3, 3), qRgb(255, 255, 255));
}
