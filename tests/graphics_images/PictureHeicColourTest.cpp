// A HEIC decodes in the colours its stream describes: its range (limited or full), its matrix (BT.601 or
// BT.709), with or without a colour box beside the stream, to the same pixels as libheif's own decoder gives.
#include "platform/graphics/ImageDecode.h"

#include "HeicFiles.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace graphics;

namespace {

// A dark red (a photo's brick wall), a light sky blue and a green leaf, over a grey ramp: each matrix and
// range turns some of them differently.
QImage colourChart() {
    QImage image(QSize(128, 64), QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 32; y < image.height(); ++y) image.setPixel(x, y, qRgb(x * 2, x * 2, x * 2));
    QPainter painter(&image);
    painter.fillRect(0, 0, 48, 32, QColor(180, 51, 42));
    painter.fillRect(48, 0, 40, 32, QColor(120, 180, 230));
    painter.fillRect(88, 0, 40, 32, QColor(60, 140, 50));
    return image;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage left = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage right = b.convertToFormat(QImage::Format_RGBA8888);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const uchar* l = left.constScanLine(y);
        const uchar* r = right.constScanLine(y);
        for (int i = 0; i < left.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(l[i]) - int(r[i])));
    }
    return largest;
}

}  // namespace

TEST(PictureHeicColours, EveryColourDescriptionDecodesAsLibheifsOwnDecoderDecodesIt) {
    const QImage chart = colourChart();
    const struct {
        const char* name;
        heicfiles::Colours colours;
    } cases[] = {
        {"limited range, BT.709, no colour box", {1, 1, 1, false, false}},
        {"limited range, BT.601, no colour box", {6, 6, 6, false, false}},
        {"full range, BT.709, no colour box", {1, 1, 1, true, false}},
        {"full range, BT.601, no colour box", {6, 6, 6, true, false}},
        {"limited range, BT.709, colour box", {1, 1, 1, false, true}},
        {"limited range, BT.601, colour box", {6, 6, 6, false, true}},
        {"full range, BT.709, colour box", {1, 1, 1, true, true}},
        {"full range, BT.601, colour box", {6, 6, 6, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray heic = heicfiles::encodedHeic(chart, c.colours);
        ASSERT_FALSE(heic.isEmpty()) << "libheif cannot encode it";
        const QImage theirs = heicfiles::libheifsOwnDecode(heic);
        ASSERT_FALSE(theirs.isNull());
        const DecodedImage ours = ImageDecode::decode(heic);
        ASSERT_TRUE(ours.ok()) << ours.error.toString().toStdString();
        // Both decoders are libde265 under the same conversion to RGB: the same pixels exactly.
        EXPECT_EQ(largestDifference(ours.image, theirs), 0)
            << "the dark red comes out " << ours.image.pixelColor(10, 10).name().toStdString() << " where "
            << theirs.pixelColor(10, 10).name().toStdString() << " is libheif's";
        // And both show the chart, within what lossy coding changes.
        for (const QPoint at : {QPoint(24, 16), QPoint(68, 16), QPoint(108, 16), QPoint(64, 48)}) {
            const QColor shown = ours.image.pixelColor(at), drawn = chart.pixelColor(at);
            EXPECT_LE(std::abs(shown.red() - drawn.red()) + std::abs(shown.green() - drawn.green()) +
                          std::abs(shown.blue() - drawn.blue()),
                      12)
                << shown.name().toStdString() << " where " << drawn.name().toStdString() << " was coded";
        }
    }
}
