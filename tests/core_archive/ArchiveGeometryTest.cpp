// The text forms of points, sizes and rectangles inside keyed archives.
#include "platform/core/ArchiveGeometry.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <limits>

using namespace core::archive;

TEST(ArchiveGeometry, WritesTheKeyedArchiveTextForms) {
    EXPECT_EQ(stringFromRect(QRectF(0, 0, 100, 50)), QStringLiteral("{{0, 0}, {100, 50}}"));
    // 0.1 must not show its binary rounding error, and exponents carry a sign and at least two
    // digits: 1e-7 becomes 1e-07.
    EXPECT_EQ(stringFromRect(QRectF(-1.5, 0.1, 1e-7, 1e20)), QStringLiteral("{{-1.5, 0.1}, {1e-07, 1e+20}}"));
    EXPECT_EQ(stringFromSize(QSizeF(1920, 1080)), QStringLiteral("{1920, 1080}"));
    // Negative zero loses its sign in the text.
    EXPECT_EQ(stringFromPoint(QPointF(-0.0, 2.25)), QStringLiteral("{0, 2.25}"));
}

TEST(ArchiveGeometry, ReadsBackExactlyAndToleratesBlanks) {
    // 5e-324 is the smallest positive double, where a number reader may report an underflow.
    const QList<QRectF> rects = {QRectF(0.1, 0.2, 0.3, 1.0 / 3), QRectF(-1e300, 5e-324, 7, 8)};
    for (const QRectF& r : rects) EXPECT_EQ(rectFromString(stringFromRect(r)), r);
    EXPECT_EQ(rectFromString(QStringLiteral(" { {1,2} ,{ 3 , 4 } } ")), QRectF(1, 2, 3, 4));
    // A plus sign, an exponent and a fraction with no digit before the point are taken too: +1.5e2
    // is 150.
    EXPECT_EQ(sizeFromString(QStringLiteral("{+1.5e2, .5}")), QSizeF(150, 0.5));
    EXPECT_EQ(pointFromString(QStringLiteral("{-3,4}")), QPointF(-3, 4));
    const double inf = std::numeric_limits<double>::infinity();
    const auto infinite = sizeFromString(stringFromSize(QSizeF(inf, -inf)));
    ASSERT_TRUE(infinite.has_value());
    EXPECT_EQ(infinite->width(), inf);  // QSizeF's own == is fuzzy and fails on infinities
    EXPECT_EQ(infinite->height(), -inf);
}

TEST(ArchiveGeometry, RefusesMalformedText) {
    const QStringList bad = {"",         "{1, 2",           "{1 2}",   "{{1, 2}, {3}}", "{a, b}",
                             "{1, 2} x", "{{1, 2}, {3, 4}", "{1,, 2}", "{0x10, 2}"};
    // Every text must fail both as a point and as a rectangle, so none added here may be well
    // formed in either shape.
    for (const QString& text : bad) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(pointFromString(text).has_value());
        EXPECT_FALSE(rectFromString(text).has_value());
    }
    // Well-formed text of the other shape is refused too.
    EXPECT_FALSE(sizeFromString(QStringLiteral("{{1, 2}, {3, 4}}")).has_value());
    EXPECT_FALSE(rectFromString(QStringLiteral("{1, 2}")).has_value());
}
