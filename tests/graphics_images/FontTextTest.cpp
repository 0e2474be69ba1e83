// Fonts and text: lookup with fallback, traits, measuring, drawing that fits its measure, grapheme
// clusters.
#include "platform/graphics/AttributedText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/graphics/TextGraphemes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace graphics;

namespace {

// Takes its own copy, so the caller's string keeps its spaces and case. "DejaVu Sans" becomes
// "dejavusans".
QString fold(QString name) {
    return name.remove(' ').toLower();
}

TextAttributes whiteText(const Font& font) {
    TextAttributes attributes;
    attributes.font = font;
    attributes.color = QColor(Qt::white);
    return attributes;
}

Font sans(double size) {
    // Relies on the Helvetica lookup giving a font, either the family itself or its fallback; the
    // first test below checks that lookup.
    return *FontCatalog::fontWithName("Helvetica", size);
}

// Draws the text white on black, top-left origin, with the measured box at (10, 4).
QImage render(const AttributedText& text, DrawingContext::Origin origin = DrawingContext::Origin::TopLeft) {
    const QSizeF size = text.size();
    // Rounding the measure up and adding 20 and 8 pixels leaves a margin around the box, where ink
    // that strays outside it can be detected.
    Bitmap bitmap = Bitmap::create(
        QSize(int(std::ceil(size.width())) + 20, int(std::ceil(size.height())) + 8), PixelLayout::BGRX);
    DrawingContext context(bitmap, origin);
    // The text is placed by its top edge. With a bottom-left origin y grows upwards, so 4 pixels
    // below the top is height - 4.
    const double top = origin == DrawingContext::Origin::TopLeft ? 4 : bitmap.height() - 4;
    context.drawText(text, QPointF(10, top));
    context.end();
    return bitmap.image();
}

// Sum of the green channel over a region (the text is white on black).
long ink(const QImage& image, QRect region) {
    long sum = 0;
    // Lets callers pass an oversized region, such as 1000 x 1000, to mean the whole image.
    region = region.intersected(image.rect());
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) sum += qGreen(image.pixel(x, y));
    return sum;
}

// The average column weighted by brightness, over rows from top up to but not including bottom.
// Rows without ink give 0 and avoid a division by zero.
double inkCentreX(const QImage& image, int top, int bottom) {
    double sum = 0, weighted = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) {
            sum += qGreen(image.pixel(x, y));
            weighted += x * qGreen(image.pixel(x, y));
        }
    return sum > 0 ? weighted / sum : 0;
}

}  // namespace

TEST(FontCatalogTest, DefaultFacesOfOtherDesktopsFallBackToAnInstalledSansSerif) {
    // The family that the fallback cases are compared with; it must itself be installed, or the
    // checks below would mean nothing.
    const QString sansFamily = FontCatalog::sansSerifFamily();
    ASSERT_FALSE(sansFamily.isEmpty());
    const QStringList installed = FontCatalog::families();
    EXPECT_TRUE(installed.contains(sansFamily));
    struct Case {
        const char* name;
        bool bold;
        bool italic;
    };
    for (const Case& c :
         {Case{"Helvetica", false, false}, Case{"Arial", false, false}, Case{"Helvetica Neue", false, false},
          Case{"Helvetica-Bold", true, false}, Case{"Arial-BoldItalicMT", true, true},
          Case{".AppleSystemUIFont", false, false}, Case{"sans-serif", false, false}}) {
        const auto font = FontCatalog::fontWithName(c.name, 30);
        ASSERT_TRUE(font) << c.name;
        // The font keeps the name that was asked for, even when family() reports a substitute.
        EXPECT_EQ(font->name(), c.name);
        EXPECT_TRUE(installed.contains(font->family())) << c.name << " gave " << font->family().toStdString();
        // An installed Helvetica or Arial is used as itself; otherwise fontconfig's sans-serif.
        const QString asked = fold(QString(c.name).section('-', 0, 0));
        // Only the part before the first hyphen is compared: "Arial-BoldItalicMT" gives "arial".
        // "sans-serif" gives "sans", so unless a family of that name was chosen it must resolve to
        // the sans-serif family.
        EXPECT_TRUE(font->family() == sansFamily || fold(font->family()) == asked) << c.name;
        EXPECT_EQ(font->pointSize(), 30);
        EXPECT_EQ(font->isBold(), c.bold) << c.name;
        EXPECT_EQ(font->isItalic(), c.italic) << c.name;
    }
    EXPECT_EQ(FontCatalog::systemFont(12).family(), sansFamily);
    EXPECT_TRUE(FontCatalog::boldSystemFont(12).isBold());
}

TEST(FontCatalogTest, InstalledFamiliesAreFoundAndUnknownNamesGiveNoFont) {
    const auto exact = FontCatalog::fontWithName("DejaVu Sans", 20);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->family(), "DejaVu Sans");
    // A PostScript-style name has no spaces and carries its style after the hyphen, and the lookup
    // has to turn both into a family and traits.
    const auto postScript = FontCatalog::fontWithName("DejaVuSans-BoldOblique", 20);
    ASSERT_TRUE(postScript);
    EXPECT_EQ(postScript->family(), "DejaVu Sans");
    EXPECT_TRUE(postScript->isBold());
    EXPECT_TRUE(postScript->isItalic());
    EXPECT_EQ(FontCatalog::fontWithName("dejavu sans", 20)->family(), "DejaVu Sans");
    // A known family with an unknown style, "Helvetica-Wobbly", is refused too; it does not
    // quietly become the regular face.
    for (const char* unknown : {"NoSuchFontAnywhere", "Helvetica-Wobbly", "", "   "})
        EXPECT_FALSE(FontCatalog::fontWithName(unknown, 20)) << unknown;
    // Traits and sizes change copies only.
    const Font base = sans(20);
    EXPECT_FALSE(base.isBold());
    // Reads the trait from the QFont, so this checks that it reaches the font Qt is given and not
    // just the wrapper.
    EXPECT_TRUE(base.withBold(true).qfont().bold());
    EXPECT_TRUE(base.withItalic(true).qfont().italic());
    EXPECT_EQ(base.withPointSize(33).pointSize(), 33);
    EXPECT_NE(base, base.withBold(true));
}

TEST(AttributedTextTest, MeasureGrowsWithTheText) {
    const auto size = [](const QString& text, double points) {
        return AttributedText(text, whiteText(sans(points))).size();
    };
    EXPECT_EQ(size("", 40), QSizeF(0, 0));
    const QSizeF a = size("A", 40), ab = size("AB", 40), abc = size("ABC", 40);
    EXPECT_GT(a.width(), 10);
    EXPECT_LT(a.width(), ab.width());
    EXPECT_LT(ab.width(), abc.width());
    // Line height depends on the font and not on which letters are present, so one letter is as
    // tall as three.
    EXPECT_EQ(a.height(), abc.height());
    EXPECT_GT(a.height(), 40 * 0.9) << "one point is one pixel";
    // Together with the line above, this bounds a 40-point line to between 36 and 64 pixels.
    EXPECT_LT(a.height(), 40 * 1.6);
    // Doubling the size should about double the width; 1.8 leaves room for advances that do not
    // scale exactly.
    EXPECT_GT(size("ABC", 80).width(), abc.width() * 1.8);
    const QSizeF twoLines = size("ABC\nA", 40);
    EXPECT_NEAR(twoLines.height(), 2 * abc.height(), 1.0);
    // A block is as wide as its widest line, so the shorter second line adds nothing.
    EXPECT_EQ(twoLines.width(), abc.width());
    TextAttributes bold = whiteText(sans(40).withBold(true));
    EXPECT_GT(AttributedText("ABC", bold).size().width(), abc.width());
}

TEST(AttributedTextTest, RunsSplitAndSubstringsKeepTheirAttributes) {
    AttributedText text("Hello world", whiteText(sans(20)));
    TextAttributes red = whiteText(sans(30));
    red.color = QColor(Qt::red);
    // Characters 6 to 10 are "world". The first run keeps "Hello " with its space, so exactly two
    // runs result.
    text.setAttributes(6, 5, red);
    ASSERT_EQ(text.runs().size(), 2);
    EXPECT_EQ(text.attributesAt(0).font.pointSize(), 20);
    EXPECT_EQ(text.attributesAt(7).color, QColor(Qt::red));
    // The length of 100 runs past the end and is cut to the 5 characters that remain.
    const AttributedText world = text.substring(6, 100);
    EXPECT_EQ(world.text(), "world");
    ASSERT_EQ(world.runs().size(), 1);
    EXPECT_EQ(world.runs()[0].attributes, red);
    // Characters 4 to 6, "o w", straddle the border at 6, so the piece keeps a part of both runs.
    EXPECT_EQ(text.substring(4, 3).runs().size(), 2);
    // The 30-point run sets the line's height, although the line starts with 20-point text.
    EXPECT_GT(text.size().height(), AttributedText("Hello", whiteText(sans(20))).size().height());
}

TEST(AttributedTextTest, DrawingFitsTheMeasuredBoxAndIsUprightInBothOrigins) {
    const AttributedText text("Hg", whiteText(sans(40)));
    const QImage image = render(text);
    const QSizeF size = text.size();
    // Must match the position at which render places the text, (10, 4) from the top left.
    const QRect box(10, 4, int(std::ceil(size.width())), int(std::ceil(size.height())));
    // At least as much ink as 100 fully white pixels, so a blank image cannot pass the check for
    // stray ink that follows.
    EXPECT_GT(ink(image, box), 255L * 100);
    // Nothing outside the box (one pixel of antialiasing allowed).
    EXPECT_EQ(ink(image, image.rect()) - ink(image, box.adjusted(-1, -1, 1, 1)), 0);
    // A bottom-left context shows the same picture.
    EXPECT_EQ(render(text, DrawingContext::Origin::BottomLeft), image);
}

TEST(AttributedTextTest, StrokeUnderlineAndSlantChangeWhatIsDrawn) {
    const Font font = sans(60);
    const AttributedText plain("H", whiteText(font));
    const long plainInk = ink(render(plain), QRect(0, 0, 1000, 1000));
    TextAttributes stroked = whiteText(font);
    stroked.strokeWidth = -3;  // fill and outline: heavier
    EXPECT_GT(ink(render(AttributedText("H", stroked)), QRect(0, 0, 1000, 1000)), plainInk * 1.05);
    stroked.strokeWidth = 3;  // outline only: hollow
    EXPECT_LT(ink(render(AttributedText("H", stroked)), QRect(0, 0, 1000, 1000)), plainInk * 0.9);

    TextAttributes underlined = whiteText(font);
    underlined.underline = true;
    const QImage withLine = render(AttributedText("H", underlined));
    const QImage withoutLine = render(plain);
    // The metrics come in pixels at the font's own resolution, while drawing uses one pixel per
    // point, so they are scaled by 72 / dpi. At 96 dpi an ascent of 76 would become 57. The 4 is
    // the top margin that render leaves.
    const int baseline =
        4 + int(QFontMetricsF(font.qfont()).ascent() * 72.0 / QFontMetricsF(font.qfont()).fontDpi());
    const QRect belowBaseline(0, baseline + 1, withLine.width(), withLine.height() - baseline - 1);
    // An H does not descend below the baseline, so the extra ink there must be the underline,
    // worth at least 20 white pixels.
    EXPECT_GT(ink(withLine, belowBaseline), ink(withoutLine, belowBaseline) + 255L * 20);

    // A right-leaning shear (in y-up glyph space) moves the top of the letter right of its foot.
    const QTransform slant(1, 0, std::tan(24 * M_PI / 180), 1, 0, 0);
    const QImage upright = render(plain);
    const QImage slanted = render(AttributedText("H", whiteText(font.withMatrix(slant))));
    const int h = upright.height();
    // An upright H is symmetric, so its upper and lower halves share the same centre. This is the
    // baseline for the slanted comparison below.
    EXPECT_NEAR(inkCentreX(upright, 0, h / 2), inkCentreX(upright, h / 2, h), 1.0);
    EXPECT_GT(inkCentreX(slanted, 0, h / 2) - inkCentreX(slanted, h / 2, h), 5.0);
}

TEST(TextGraphemesTest, CountsUserPerceivedCharacters) {
    struct Case {
        QString text;
        // Each range is a start and a length in UTF-16 units, the units QString counts in, and not
        // in code points.
        QList<TextRange> clusters;
    };
    // The family emoji is three surrogate pairs with two joiners between them: 2 + 1 + 2 + 1 + 2 =
    // 8 units in a single cluster.
    const Case cases[] = {
        {"", {}},
        {"ab", {{0, 1}, {1, 1}}},
        {QString::fromUtf8("e\u0301x"), {{0, 2}, {2, 1}}},                            // combining accent
        {QString::fromUtf8("\U0001F600!"), {{0, 2}, {2, 1}}},                         // surrogate pair
        {QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"), {{0, 8}}},  // one family emoji
        {"a b", {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextGraphemes::clusters(c.text), c.clusters) << c.text.toStdString();
        // count must agree with the list from clusters, including 0 for empty text.
        EXPECT_EQ(TextGraphemes::count(c.text), c.clusters.size());
    }
}
