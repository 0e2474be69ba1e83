/*
 * Composes frames from painted test pictures and reads their pixels back to check how a clip's
 * turn, flips, crop, blur areas and colour settings show in the result. The fixture holds a
 * timeline with one clip and a compositor made from it; tests change the clip in place and compose
 * again, so a new setting has to reach the next frame without a new compositor. Settings stay on
 * the clip between frames, which is why loops set each one they vary on every pass. The mirrored
 * recording gets a timeline of its own, and the last two tests call the compositor's static colour
 * functions directly.
 */
#include "CompositorTestSupport.h"

#include <QPainter>

#include <numbers>

using namespace compositortest;

namespace {

constexpr double kPi = std::numbers::pi;

// Colours by their place in the composed frame, after any turn or flip, not by their place in the
// source.
struct Quadrants {
    QColor topLeft, topRight, bottomLeft, bottomRight;
};

// Checks the four quadrant colours of the picture lying at `rect` (pixels) in the frame.
void expectQuadrants(const QImage& frame, const QRectF& rect, const Quadrants& q, const char* name) {
    // `u` and `v` run from 0 to 1 across `rect`, from its top left. Sampling at 0.25 and 0.75 hits
    // the middle of each quadrant, away from the seams and edges where scaling blends colours.
    const auto at = [&](double u, double v) {
        return frame.pixelColor(int(rect.x() + u * rect.width()), int(rect.y() + v * rect.height()));
    };
    EXPECT_TRUE(sameColour(at(0.25, 0.25), q.topLeft)) << name << " top left";
    EXPECT_TRUE(sameColour(at(0.75, 0.25), q.topRight)) << name << " top right";
    EXPECT_TRUE(sameColour(at(0.25, 0.75), q.bottomLeft)) << name << " bottom left";
    EXPECT_TRUE(sameColour(at(0.75, 0.75), q.bottomRight)) << name << " bottom right";
}

// Vertical stripes 4 pixels wide, black and white.
QImage stripes(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            image.setPixelColor(x, y, (x / 4) % 2 ? Qt::white : Qt::black);
    return image;
}

// How far a row segment of the frame is from plain stripes: 0 for pure black/white, more when blurred.
int greyness(const QImage& frame, int x0, int x1, int y) {
    // Each pixel counts by its distance from the nearer of black and white: 0 and 255 give 0, a
    // mid grey of 128 gives 127. The worst pixel decides, and the red channel is enough because
    // the stripes have no colour. `x1` itself is not read.
    int worst = 0;
    for (int x = x0; x < x1; ++x) {
        const int v = frame.pixelColor(x, y).red();
        worst = std::max(worst, std::min(v, 255 - v));
    }
    return worst;
}

// Each test starts from a neutral clip: the source's own size, scale 1, no turn. Only what the
// test sets can then change the picture.
class AdjustTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clip = timeline.addVideo(3.0);
        clip->setDefaultSize(QSizeF(kSource));
        clip->setScaleSize(QSizeF(1, 1));
        clip->setRadians(0);
        compositor = makeCompositor(timeline);
    }
    // Composes at 1 s, well inside the 3 s clip.
    QImage frameOf(const QImage& source, const QSize& render = kRender) {
        return compose(*compositor, 1.0, {{1, source}}, render);
    }

    Timeline timeline;
    std::shared_ptr<ZQAVVideoItem> clip;
    std::shared_ptr<ZQAVVideoCompositor> compositor;
};

}  // namespace

TEST_F(AdjustTest, RotationsAndFlipsTurnTheClipAsSet) {
    struct Case {
        const char* name;
        double radians;
        bool flipH, flipV;
        QRectF rect;  // where the turned picture lies in a 160x90 frame
        Quadrants expected;
    };
    // The 4:3 picture is fitted to the frame's height of 90: 120 wide when upright, leaving (160 -
    // 120) / 2 = 20 at each side, and 90 * 3 / 4 = 67.5 wide after a quarter turn, leaving 46.25.
    const QRectF upright(20, 0, 120, 90), turned(46.25, 0, 67.5, 90);
    // Positive radians turn the picture counter-clockwise: at 90 degrees the green top-right
    // quadrant comes to the top left and the red one goes down to the bottom left.
    const Case cases[] = {
        {"none", 0, false, false, upright, {Qt::red, Qt::green, Qt::blue, Qt::white}},
        {"90", kPi / 2, false, false, turned, {Qt::green, Qt::white, Qt::red, Qt::blue}},
        {"180", kPi, false, false, upright, {Qt::white, Qt::blue, Qt::green, Qt::red}},
        {"270", 3 * kPi / 2, false, false, turned, {Qt::blue, Qt::red, Qt::white, Qt::green}},
        {"flip horizontal", 0, true, false, upright, {Qt::green, Qt::red, Qt::white, Qt::blue}},
        {"flip vertical", 0, false, true, upright, {Qt::blue, Qt::white, Qt::red, Qt::green}},
    };
    for (const Case& c : cases) {
        // All three are set on each pass, as the cases share one clip and a flip would otherwise
        // carry over into the next.
        clip->setRadians(c.radians);
        clip->setFlipHorizontal(c.flipH);
        clip->setFlipVertical(c.flipV);
        const QImage frame = frameOf(quadrants(kSource));
        expectQuadrants(frame, c.rect, c.expected, c.name);
        // Bars beside the picture.
        EXPECT_TRUE(sameColour(frame.pixelColor(5, 45), Qt::black)) << c.name;
    }
}

TEST(AdjustFromFile, AMirroredRecordingStandsAsItsFileShowsIt) {
    // The stored pictures are 320x180; the file shows them transposed, as a 180x320 portrait whose
    // top-left corner is the stored top-left corner: a left-right flip, then a quarter turn.
    Timeline timeline;
    auto clip = timeline.addVideo(3.0, QStringLiteral("clip_mirrored.mp4"));
    ASSERT_TRUE(clip->sourceMirrored());
    auto compositor = makeCompositor(timeline);
    const QSize stored(320, 180);
    struct Case {
        const char* name;
        bool flipH;
        Quadrants expected;
    };
    // Stored as red, green over blue, white, the picture flips to green, red over white, blue; a
    // counter-clockwise quarter turn then gives red, blue over green, white. Without the flip, the
    // turn alone gives the second row.
    const Case cases[] = {
        {"as the file shows it", false, {Qt::red, Qt::blue, Qt::green, Qt::white}},
        // The clip's own mirror undoes the file's: the plain quarter turn is left.
        {"mirrored back by the clip's flip", true, {Qt::green, Qt::white, Qt::red, Qt::blue}},
    };
    for (const Case& c : cases) {
        clip->setFlipHorizontal(c.flipH);
        const QImage frame = compose(*compositor, 1.0, {{1, quadrants(stored)}}, kRender);
        ASSERT_FALSE(frame.isNull()) << c.name;
        // The picture stands upright in the frame: taller than wide, bars beside it.
        QRect picture;
        // The picture's place is measured from the frame. value() is the strongest channel, so
        // pure blue counts as bright as white, while the black bars stay out.
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixelColor(x, y).value() > 60) picture |= QRect(x, y, 1, 1);
        // An all-black frame fails here as well: the rectangle stays null, and 0 is not greater
        // than 0.
        EXPECT_GT(picture.height(), picture.width()) << c.name;
        expectQuadrants(frame, QRectF(picture), c.expected, c.name);
    }
}

// A quadrant is 4:3 like the whole picture, so it is enlarged to the same 120x90 area. Samples far
// from the centre must be red too, which tells a fitted crop from one left in its old place, and
// 0.03 of the width lies in the left bar.
TEST_F(AdjustTest, CropShowsTheSelectedPartFitted) {
    // The top-left quadrant, measured from the bottom left in the clip's natural pixels.
    clip->setCropFrame(QRectF(0, 120, 160, 120));
    const QImage frame = frameOf(quadrants(kSource));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::red));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.3, 0.2), Qt::red));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.7, 0.8), Qt::red));
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.03, 0.5), Qt::black));

    clip->setCropFrame(QRectF(160, 0, 160, 120));  // bottom right
    EXPECT_TRUE(sameColour(pixelAt(frameOf(quadrants(kSource)), 0.5, 0.5), Qt::white));
}

TEST_F(AdjustTest, BlurAreasBlurInsideOnlyAndAreClampedToThePicture) {
    struct Case {
        const char* name;
        QRectF area;
        QSizeF defaultSize;
        bool bottomLeftBlurred, bottomRightBlurred;
    };
    // Areas are measured from the bottom left, like the crop. Clamping turns 250 to 650 into 250
    // to 320 across, and the area from -100 to 160 by -100 to 120 into the bottom-left quadrant;
    // an area with nothing left inside blurs nothing.
    const Case cases[] = {
        {"bottom-left quadrant", {0, 0, 160, 120}, kSource, true, false},
        {"zero default size counts as the picture's", {0, 0, 160, 120}, {0, 0}, true, false},
        {"reaching past the right edge", {250, 0, 400, 120}, kSource, false, true},
        {"wholly outside", {900, 900, 50, 50}, kSource, false, false},
        {"negative origin", {-100, -100, 260, 220}, kSource, true, false},
    };
    for (const Case& c : cases) {
        clip->setGaussAreas({c.area});
        clip->setGaussLevel(10);
        clip->setDefaultSize(c.defaultSize);
        // Natural size rendered 1:1, so only the blur touches the stripes.
        const QImage frame = frameOf(stripes(kSource), kSource);
        // The sample positions below are in source pixels, so they hold only for a frame of the
        // source's size.
        ASSERT_EQ(frame.size(), kSource);
        // Image rows count from the top: row 200 lies 40 above the bottom, within the areas'
        // height of 120, and row 40 lies above them and must stay sharp in every case.
        const int bottomLeft = greyness(frame, 40, 120, 200);
        const int bottomRight = greyness(frame, 280, 312, 200);
        const int top = greyness(frame, 40, 280, 40);
        EXPECT_EQ(bottomLeft > 60, c.bottomLeftBlurred) << c.name << " " << bottomLeft;
        EXPECT_EQ(bottomRight > 60, c.bottomRightBlurred) << c.name << " " << bottomRight;
        EXPECT_LT(top, 20) << c.name;
    }
}

TEST_F(AdjustTest, ColourControlsAndHueChangeTheClip) {
    clip->setSaturation(0);
    const QColor grey = pixelAt(frameOf(solid(kSource, Qt::red)), 0.5, 0.5);
    EXPECT_LE(std::abs(grey.red() - grey.green()), 3);
    EXPECT_LE(std::abs(grey.green() - grey.blue()), 3);
    // Black would pass the two grey checks as well, so some brightness must be left.
    EXPECT_GT(grey.red(), 20);

    // Saturation goes back to 1 first, since a grey picture would show no change of hue.
    clip->setSaturation(1);
    // Half a turn takes red to the cyan side, making red the weakest channel.
    clip->setHue(kPi);
    const QColor turned = pixelAt(frameOf(solid(kSource, Qt::red)), 0.5, 0.5);
    EXPECT_LT(turned.red(), turned.green());
    EXPECT_LT(turned.red(), turned.blue());

    // Back at 0 the red returns, so earlier settings leave no trace in later frames.
    clip->setHue(0);
    EXPECT_TRUE(sameColour(pixelAt(frameOf(solid(kSource, Qt::red)), 0.5, 0.5), Qt::red));
}

TEST(CompositorColour, RgbToHsvGivesHueAsATurnFraction) {
    struct Case {
        float r, g, b;
        std::array<float, 3> hsv;
    };
    // Black has no hue and is marked with -1, while a mid grey gets 0. Magenta lies at 300 of 360
    // degrees, hence 5/6.
    const Case cases[] = {
        {0, 0, 0, {-1, 0, 0}},       {1, 0, 0, {0, 1, 1}},        {0, 1, 0, {1.0f / 3, 1, 1}},
        {0, 0, 1, {2.0f / 3, 1, 1}}, {1, 0, 1, {5.0f / 6, 1, 1}}, {0.5f, 0.5f, 0.5f, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        const auto hsv = ZQAVVideoCompositor::rgbToHSV(c.r, c.g, c.b);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hsv[i], c.hsv[i], 1e-5) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(CompositorColour, RemovingTheBlackBackgroundClearsPureBlackOnly) {
    QImage picture = solid({4, 2}, Qt::black);
    // One step of red away from black is enough to keep a pixel opaque: the match is exact, with
    // no tolerance for dark colours.
    picture.setPixelColor(1, 0, QColor(1, 0, 0));
    const QImage cleared = ZQAVVideoCompositor::removeBlackBgWithImage(picture);
    EXPECT_EQ(qAlpha(cleared.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cleared.pixel(1, 0)), 255);
}
