// Text layers: upright text in its colour, alignment, wrapping, underline, stroke, shear and the fallback of
// an attributed string without font or colour.
#include "LayerTestSupport.h"

#include "platform/graphics/AttributedText.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/graphics/TextLayer.h"
#include "platform/graphics/TextLayerPainter.h"

#include <gtest/gtest.h>

using namespace graphics;

namespace {

// Where ink of a colour lies in a picture (y-down picture rows).
struct Ink {
    int count = 0;
    // Mean pixel indices of the matching pixels; both stay 0 when none matches, so check count
    // before relying on them.
    double meanX = 0, meanY = 0;
    // Smallest rectangle around the matches, null until the first one. QRect's right() and
    // bottom() name the last pixel inside, not the one after it.
    QRect box;
};

// Scans the whole picture once, summing positions as it goes and turning the sums into means at
// the end. Rows count downwards here, unlike the y-up coordinates of layertest::at, so a smaller y
// is higher up.
Ink inkOf(const QImage& image, const std::function<bool(QColor)>& matches) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!matches(image.pixelColor(x, y))) continue;
            ++ink.count;
            ink.meanX += x;
            ink.meanY += y;
            // Uniting with a null rectangle yields the other one, so the first match needs no
            // special case.
            ink.box |= QRect(x, y, 1, 1);
        }
    }
    // Without a match the division would be 0 / 0 and leave NaN in the means.
    if (ink.count) {
        ink.meanX /= ink.count;
        ink.meanY /= ink.count;
    }
    return ink;
}

// The limits take only nearly opaque, nearly pure pixels. Antialiased edges mostly drop out, so
// the counts measure the solid core of the ink and tests compare them with loose lower bounds.
bool isRed(QColor c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool isGreen(QColor c) { return c.alpha() > 200 && c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool isBlack(QColor c) { return c.alpha() > 200 && c.red() < 60 && c.green() < 60 && c.blue() < 60; }
// Ignores the colour and accepts fainter pixels than the others, which suits a check that nothing
// was drawn.
bool anyInk(QColor c) { return c.alpha() > 100; }

// A text layer that fills its 200 x 100 root, with red 40 point text. The members are initialized
// before the constructor body runs, so both layers exist when it links them.
struct Scene {
    std::shared_ptr<Layer> root = layertest::rootLayer({200, 100});
    std::shared_ptr<TextLayer> text = TextLayer::create();
    Scene() {
        text->setFrame({0, 0, 200, 100});
        text->setFontSize(40);
        text->setForegroundColor(Qt::red);
        root->addSublayer(text);
    }
    // Takes a new snapshot on each call, so a change to the text between two calls shows up in the
    // next picture.
    QImage render() { return layertest::render(root, 0, {200, 100}); }
};

TEST(TextLayer, DrawsUprightFromTheTopOfItsBounds) {
    Scene scene;
    scene.text->setString("T");
    const Ink ink = inkOf(scene.render(), isRed);
    // Stops when hardly any ink was found, since the box used below would then mean nothing.
    ASSERT_GT(ink.count, 50);
    EXPECT_LT(ink.box.top(), 20);  // hangs from the top of the bounds
    // A T carries more ink in its upper half (the bar) than in its lower half (the stem).
    const int middle = ink.box.center().y();
    const QImage image = scene.render();
    int upper = 0, lower = 0;
    // Both loops include their last index because bottom() and right() are still inside the box.
    for (int y = ink.box.top(); y <= ink.box.bottom(); ++y)
        for (int x = ink.box.left(); x <= ink.box.right(); ++x)
            if (isRed(image.pixelColor(x, y))) (y < middle ? upper : lower)++;
    EXPECT_GT(upper, lower);
}

TEST(TextLayer, AlignmentPlacesEachLine) {
    Scene scene;
    scene.text->setString("ab");
    scene.text->setAlignmentMode(kAlignmentLeft);
    const double left = inkOf(scene.render(), isRed).meanX;
    scene.text->setAlignmentMode(kAlignmentCenter);
    const double centre = inkOf(scene.render(), isRed).meanX;
    scene.text->setAlignmentMode(kAlignmentRight);
    const double right = inkOf(scene.render(), isRed).meanX;
    EXPECT_LT(left, 50);
    // The layer is 200 wide, so centred ink averages near 100. The slack covers the unequal shapes
    // and side bearings of the two letters.
    EXPECT_NEAR(centre, 100, 12);
    EXPECT_GT(right, 150);
}

TEST(TextLayer, WrapsAtTheBoundsWidthOnlyWhenWrapped) {
    TextLayerContent content;
    content.plainText = "several words that are too long for one line";
    content.fontSize = 20;
    // Without a width the text stays on one line, however long; this size is also the one-line
    // reference for the heights below.
    const QSizeF single = TextLayerPainter::measure(content);
    const QSizeF wrapped = TextLayerPainter::measure(content, 120);
    EXPECT_GT(single.width(), 120);
    EXPECT_LE(wrapped.width(), 120);
    // More than twice the height of one line means at least three lines.
    EXPECT_GT(wrapped.height(), 2 * single.height());

    content.plainText = "one\ntwo";
    // A line feed breaks the text even with no width limit, giving two lines of the same font
    // size.
    EXPECT_NEAR(TextLayerPainter::measure(content).height(), 2 * single.height(), 1);

    content.plainText = "size";
    const double small = TextLayerPainter::measure(content).width();
    content.fontSize = 40;
    // Going from size 20 to 40 doubles the width; the slack allows for rounding of glyph advances.
    EXPECT_NEAR(TextLayerPainter::measure(content).width(), 2 * small, 2);
}

TEST(TextLayer, AttributedStringBringsItsOwnLook) {
    Scene scene;
    TextLayerString string{"Hi", {}};
    string.attributes.fontSize = 40;
    scene.text->setAttributedString(string);  // no colour: black, not the layer's red
    QImage image = scene.render();
    EXPECT_EQ(inkOf(image, isRed).count, 0);
    EXPECT_GT(inkOf(image, isBlack).count, 50);

    // Stroke only (positive width): the outline in the stroke colour, no fill.
    string.attributes.foregroundColor = QColor(Qt::red);
    string.attributes.strokeColor = QColor(Qt::green);
    string.attributes.strokeWidth = 3;
    scene.text->setAttributedString(string);
    image = scene.render();
    // Red is now set as the text's own colour, so finding none shows that the fill is left out,
    // not merely painted differently.
    EXPECT_EQ(inkOf(image, isRed).count, 0);
    EXPECT_GT(inkOf(image, isGreen).count, 20);

    // Negative width: filled and outlined.
    string.attributes.strokeWidth = -3;
    scene.text->setAttributedString(string);
    image = scene.render();
    EXPECT_GT(inkOf(image, isRed).count, 20);
    EXPECT_GT(inkOf(image, isGreen).count, 20);
}

TEST(TextLayer, UnderlineAndShearMoveTheInk) {
    Scene scene;
    TextLayerString string{"ll", {}};
    string.attributes.fontSize = 40;
    string.attributes.foregroundColor = QColor(Qt::red);
    scene.text->setAttributedString(string);
    const Ink plain = inkOf(scene.render(), isRed);

    string.attributes.underlineStyle = 1;
    scene.text->setAttributedString(string);
    const Ink underlined = inkOf(scene.render(), isRed);
    // The letter l has no descender, so the plain box ends at the baseline and an underline has to
    // extend it downwards.
    EXPECT_GT(underlined.box.bottom(), plain.box.bottom());
    EXPECT_GT(underlined.count, plain.count);

    // The underline has to go again, or it would set both the bottom and the right edge compared
    // below.
    string.attributes.underlineStyle = 0;
    string.attributes.shear = 0.45;  // about tan 24°
    scene.text->setAttributedString(string);
    const Ink sheared = inkOf(scene.render(), isRed);
    // The shift grows with the height above the baseline: ink 20 pixels up moves 0.45 * 20 = 9
    // pixels.
    EXPECT_GT(sheared.box.right(), plain.box.right() + 5);  // the tops lean right
    EXPECT_NEAR(sheared.box.bottom(), plain.box.bottom(), 1);  // the baseline stays
}

TEST(TextLayer, EmptyTextDrawsNothingAndShadowFollowsTheGlyphs) {
    Scene scene;
    // No string has been set yet, so even the faintest ink counted here would be an error.
    EXPECT_EQ(inkOf(scene.render(), anyInk).count, 0);
    scene.text->setString("I");
    scene.text->setShadowOpacity(1.0);
    // A radius of 0 leaves the shadow unblurred, so its pixels are dark and opaque enough for
    // isBlack.
    scene.text->setShadowRadius(0);
    scene.text->setShadowOffset({30, 0});
    const QImage image = scene.render();
    const Ink glyph = inkOf(image, isRed);
    const Ink shadow = inkOf(image, isBlack);
    ASSERT_GT(shadow.count, 20);
    // The shadow repeats the glyph's shape, so the distance between the two means is the offset. A
    // narrow letter moved by 30 keeps the two from overlapping, which would hide part of the
    // shadow and pull its mean aside.
    EXPECT_NEAR(shadow.meanX - glyph.meanX, 30, 3);
}

TEST(TextLayer, TakesTheLookOfAnAttributedText) {
    auto font = FontCatalog::fontWithName("Helvetica", 30);
    ASSERT_TRUE(font);
    TextAttributes look;
    // The third value adds 0.445 * y to x and the scale stays 1, so the conversion must report
    // this shear and still a size of 30.
    look.font = font->withMatrix(QTransform(1, 0, 0.445, 1, 0, 0));
    look.color = QColor(Qt::red);
    look.underline = true;
    look.strokeWidth = -3;
    const TextLayerString string = TextLayer::textLayerString(AttributedText("Title", look));
    EXPECT_EQ(string.text, "Title");
    EXPECT_EQ(string.attributes.fontFamily, font->family());
    EXPECT_EQ(string.attributes.fontSize, 30.0);
    EXPECT_DOUBLE_EQ(string.attributes.shear, 0.445);
    EXPECT_EQ(string.attributes.foregroundColor, QColor(Qt::red));
    // The underline flag turns into style 1, the value that draws an underline in the test above.
    EXPECT_EQ(string.attributes.underlineStyle, 1);
    // The sign has to survive, because a negative width means filled and outlined while a positive
    // one drops the fill.
    EXPECT_EQ(string.attributes.strokeWidth, -3);

    // Both measure a line alike, so a frame sized by the attributed text fits the drawn text.
    TextLayerContent content;
    content.attributedString = TextLayerString{"Title", {}};
    content.attributedString->attributes.fontFamily = font->family();
    content.attributedString->attributes.fontSize = 30.0;
    const QSizeF drawn = TextLayerPainter::measure(content);
    // Same family and size, with no underline or stroke, so only the two ways of measuring differ.
    const QSizeF measured = AttributedText("Title", TextAttributes{*font, {}, false, 0, {}}).size();
    EXPECT_NEAR(drawn.width(), measured.width(), 1.0);
    EXPECT_NEAR(drawn.height(), measured.height(), 1.0);
}

}  // namespace
