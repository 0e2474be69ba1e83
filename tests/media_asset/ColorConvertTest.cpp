#include "platform/media/ColorConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using media::BgraToYuv;
using media::ColorTags;
using media::FrameToBgra;

namespace {

media::ff::FramePtr yuvFrame(int width, int height, int luma) {
    media::ff::FramePtr frame = media::ff::makeFrame();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int y = 0; y < height; ++y) memset(frame->data[0] + y * frame->linesize[0], luma, size_t(width));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < height / 2; ++y) memset(frame->data[plane] + y * frame->linesize[plane], 128, size_t(width / 2));
    return frame;
}

}  // namespace

// Every grey level decodes to the exact value within rounding in all three channels, limited and full
// range, on a frame converted on one thread and one converted in bands on several.
TEST(FrameToBgra, GreyLevelsComeBackWithinHalfALevelInEveryChannel) {
    for (const QSize size : {QSize(64, 48), QSize(1280, 720)}) {
        for (const int range : {int(AVCOL_RANGE_MPEG), int(AVCOL_RANGE_JPEG)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " range " << range);
            FrameToBgra converter;
            const int low = range == AVCOL_RANGE_JPEG ? 0 : 16, high = range == AVCOL_RANGE_JPEG ? 255 : 235;
            double worst = 0;
            for (int luma = low; luma <= high; luma += 3) {
                media::ff::FramePtr frame = yuvFrame(size.width(), size.height(), luma);
                const QImage image = converter.convert(frame.get(), ColorTags{AVCOL_SPC_BT709, range});
                ASSERT_EQ(image.size(), size);
                const double exact = (luma - low) * 255.0 / (high - low);
                for (const QPoint at : {QPoint(0, 0), QPoint(size.width() / 2, size.height() / 2),
                                        QPoint(size.width() - 1, size.height() - 1)}) {
                    const QRgb p = image.pixel(at);
                    for (int channel : {qRed(p), qGreen(p), qBlue(p)})
                        worst = std::max(worst, std::abs(channel - exact));
                    ASSERT_EQ(qAlpha(p), 255);
                }
            }
            EXPECT_LE(worst, 0.6);
        }
    }
}

// A converter reuses the memory of its pictures once they are let go, and only then: a picture still held
// keeps its pixels while later frames are converted, whichever way the frame is converted (the direct
// 4:2:0 path, swscale at the frame's size for another format, swscale scaling).
TEST(FrameToBgra, PicturesStillHeldKeepTheirPixelsAndTheMemoryOfThoseLetGoIsReused) {
    struct Path {
        const char* name;
        AVPixelFormat format;
        QSize out;  // empty: the frame's own size
    };
    for (const Path& path : {Path{"direct 4:2:0", AV_PIX_FMT_YUV420P, QSize()},
                             Path{"swscale 4:2:2", AV_PIX_FMT_YUV422P, QSize()},
                             Path{"swscale scaled", AV_PIX_FMT_YUV420P, QSize(32, 24)}}) {
        SCOPED_TRACE(path.name);
        const auto frameOf = [&](int luma) {
            media::ff::FramePtr frame = media::ff::makeFrame();
            frame->width = 64;
            frame->height = 48;
            frame->format = path.format;
            EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
            const int chromaRows = path.format == AV_PIX_FMT_YUV422P ? 48 : 24;
            for (int y = 0; y < 48; ++y) memset(frame->data[0] + y * frame->linesize[0], luma, 64);
            for (int plane = 1; plane < 3; ++plane)
                for (int y = 0; y < chromaRows; ++y) memset(frame->data[plane] + y * frame->linesize[plane], 128, 32);
            return frame;
        };
        const ColorTags tags{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG};
        FrameToBgra converter;
        QImage dark = converter.convert(frameOf(40).get(), tags, path.out);
        const QImage light = converter.convert(frameOf(200).get(), tags, path.out);
        ASSERT_FALSE(dark.isNull());
        ASSERT_FALSE(light.isNull());
        EXPECT_NE(dark.constBits(), light.constBits());
        EXPECT_EQ(qGreen(dark.pixel(5, 5)), 40);
        EXPECT_EQ(qGreen(light.pixel(5, 5)), 200);

        const uchar* darkMemory = dark.constBits();
        dark = QImage();
        // Memory freed to the heap would go to the next allocation of its size, this one; the
        // converter's own comes back to it.
        QImage other(light.size(), QImage::Format_ARGB32_Premultiplied);
        other.fill(0);
        const QImage middle = converter.convert(frameOf(120).get(), tags, path.out);
        EXPECT_EQ(middle.constBits(), darkMemory);
        EXPECT_EQ(qGreen(middle.pixel(5, 5)), 120);
        EXPECT_EQ(qGreen(middle.pixel(middle.width() - 1, middle.height() - 1)), 120);
        EXPECT_EQ(qGreen(light.pixel(5, 5)), 200);
    }
}

// A picture encoded and decoded again keeps its colour: no level drifts by more than the 4:2:0 round
// trip's rounding, on a flat colour where chroma subsampling loses nothing.
TEST(BgraToYuv, FlatColourSurvivesTheRoundTrip) {
    for (const QSize size : {QSize(64, 48), QSize(1280, 720)}) {
        SCOPED_TRACE(size.height());
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgb(0x30, 0xa0, 0x50));
        media::ff::FramePtr frame = media::ff::makeFrame();
        frame->width = size.width();
        frame->height = size.height();
        frame->format = AV_PIX_FMT_YUV420P;
        ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        const ColorTags tags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG};
        ASSERT_TRUE(BgraToYuv().convert(source, frame.get(), tags));
        const QImage back = FrameToBgra().convert(frame.get(), tags);
        const QRgb p = back.pixel(size.width() / 3, size.height() / 3);
        EXPECT_NEAR(qRed(p), 0x30, 2);
        EXPECT_NEAR(qGreen(p), 0xa0, 2);
        EXPECT_NEAR(qBlue(p), 0x50, 2);
    }
}

// Scaled down in the conversion, a picture is the one converted at full size and then smoothly scaled,
// within a level or two: the colour matrix and range hold in the scaled pass too, and one converter goes
// back and forth between sizes without reusing the other size's set-up.
TEST(FrameToBgra, ScaledConversionMatchesAFullConversionScaledAfterwards) {
    const QSize natural(1280, 720);
    media::ff::FramePtr frame = media::ff::makeFrame();
    frame->width = natural.width();
    frame->height = natural.height();
    frame->format = AV_PIX_FMT_YUV420P;
    ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    // Smooth ramps of luma and of both chroma planes: every colour differs between the matrices.
    for (int y = 0; y < natural.height(); ++y)
        for (int x = 0; x < natural.width(); ++x)
            frame->data[0][y * frame->linesize[0] + x] = uint8_t(16 + (x + y) * 219 / (natural.width() + natural.height()));
    for (int y = 0; y < natural.height() / 2; ++y)
        for (int x = 0; x < natural.width() / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = uint8_t(40 + x * 176 / (natural.width() / 2));
            frame->data[2][y * frame->linesize[2] + x] = uint8_t(216 - y * 176 / (natural.height() / 2));
        }
    for (const ColorTags tags : {ColorTags{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, ColorTags{AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG}}) {
        SCOPED_TRACE(tags.matrix);
        FrameToBgra converter;
        const QImage full = converter.convert(frame.get(), tags);
        ASSERT_EQ(full.size(), natural);
        for (const QSize size : {QSize(640, 360), QSize(427, 240)}) {
            SCOPED_TRACE(size.width());
            const QImage scaled = converter.convert(frame.get(), tags, size);
            ASSERT_EQ(scaled.size(), size);
            const QImage expected = full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            double sum = 0;
            int worst = 0;
            for (int y = 1; y < size.height() - 1; ++y)
                for (int x = 1; x < size.width() - 1; ++x) {
                    const QRgb a = scaled.pixel(x, y), b = expected.pixel(x, y);
                    for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                        sum += std::abs(d);
                        worst = std::max(worst, std::abs(d));
                    }
                }
            EXPECT_LE(sum / (3.0 * (size.width() - 2) * (size.height() - 2)), 0.75);
            EXPECT_LE(worst, 3);
        }
        EXPECT_TRUE(converter.convert(frame.get(), tags) == full);
    }
}
