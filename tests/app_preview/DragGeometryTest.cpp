// The drag boxes' rules without pixels: which handle a press hits, how a drag resizes a picture box, how
// the in-place text field grows, and the picture box's masks.
#include "PreviewTestSupport.h"

#include "app/preview/ZQAVEditDragView.h"
#include "app/preview/ZQTextFieldEdit.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include <QPixmap>

namespace {

class DragGeometry : public previewtest::PreviewFixture {};

TEST_F(DragGeometry, PressesHitTheHandleSquaresWithHalfOpenEdges) {
    const QSizeF box(100, 60);
    struct Case {
        QPointF point;
        int region;
    };
    const Case cases[] = {
        {{0, 52}, 1},     {{7.9, 59.9}, 1}, {{46, 52}, 2},   {{92, 52}, 3}, {{0, 26}, 4},  {{92, 26}, 5},
        {{0, 0}, 6},      {{46, 0}, 7},     {{99.9, 0}, 8},  {{50, 30}, 0}, {{8, 0}, 0},   // right edge of 6
        {{0, 8}, 0},      // top edge of 6
        {{100, 0}, 0},    // right edge of 8
        {{54, 0}, 0},     // right edge of 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(c.point.x()).arg(c.point.y()).toStdString());
        EXPECT_EQ(ZQBasicDragView::pointInResizeRect(c.point, box), c.region);
    }
    // In an 8 x 8 box every handle overlaps the first: every press is 1.
    for (const QPointF p : {QPointF(0, 0), QPointF(4, 4), QPointF(7.5, 0.5)})
        EXPECT_EQ(ZQBasicDragView::pointInResizeRect(p, QSizeF(8, 8)), 1);
}

TEST_F(DragGeometry, HandlesMoveOnlyTheirEdgesAndStopAtEightPoints) {
    const QRectF begin(100, 50, 200, 100);  // (X, Y, W, H), y up
    struct Case {
        int region;
        QPointF delta;
        QRectF frame;
    };
    const Case cases[] = {
        {0, {15, -5}, {115, 45, 200, 100}},   // body: the whole box moves
        {1, {10, 20}, {110, 50, 190, 120}},   // left-top: left and top follow
        {2, {10, 20}, {100, 50, 200, 120}},   // mid-top
        {3, {10, -20}, {100, 50, 210, 80}},   // right-top
        {4, {-30, 99}, {70, 50, 230, 100}},   // mid-left
        {5, {-30, 99}, {100, 50, 170, 100}},  // mid-right
        {6, {10, 20}, {110, 70, 190, 80}},    // left-bottom: left and bottom follow
        {7, {10, -20}, {100, 30, 200, 120}},  // mid-bottom
        {8, {10, 20}, {100, 70, 210, 80}},    // right-bottom
        // Past the opposite corner: 8 x 8 pinned to it.
        {1, {500, -500}, {292, 50, 8, 8}},
        {8, {-500, 500}, {100, 142, 8, 8}},
        {6, {500, 500}, {292, 142, 8, 8}},
        {3, {-500, -500}, {100, 50, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        EXPECT_EQ(ZQAVEditDragView::resizedFrame(begin, c.region, c.delta), c.frame);
    }
}

TEST_F(DragGeometry, ACornerDraggedPastTheOppositeOneReportsAnEmptyFrame) {
    ZQAVEditDragView view;
    view.setFrame(QRectF(96, 46, 208, 108));
    view.setFrame(ZQAVEditDragView::resizedFrame(view.frame(), 8, QPointF(-900, 900)));
    ASSERT_EQ(view.frame().size(), QSizeF(8, 8));
    // What the box reports is its frame shrunk by 4: an item of 0 x 0 at the pinned corner.
    const QRectF inset = view.frame().adjusted(4, 4, -4, -4);
    EXPECT_EQ(inset, QRectF(100, 150, 0, 0));
}

TEST_F(DragGeometry, TextFieldGrowsByTheTypingRules) {
    // A fixed-advance font: every character 10 points wide.
    const auto width = [](const QString& s) { return 10.0 * s.size(); };
    struct Case {
        const char* text;
        int location, length;
        const char* replacement;
        double expected;
    };
    const Case cases[] = {
        {"abcd", 4, 0, "e", 100},                  // short text typed on: 100
        {"abcdefghi", 9, 0, "j", 104},             // 100 + 4 slack once m + 8 > 100
        {"abcdefghijk", 10, 1, "", 105},           // deletion from a shortish text: 105
        {"abcdefghijklmn", 13, 1, "", 135},        // deletion: m + 5
        {"abcdefghijkl", 0, 3, "XY", 100 + 20 + 0},  // replacing: max(100, width(S minus 2) + width(R)) = 120
        {"abc", 0, 2, "Z", 100},                   // replacing in a short text: 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ZQTextFieldEdit::grownWidth(c.text, c.location, c.length, c.replacement, width), c.expected);
    }
}

TEST_F(DragGeometry, FirstMaskIsAspectFilledLaterOnesStretchedAndAnEmptyNameBringsThePictureBack) {
    ZQImageLibrary::registerImage("testMaskWide", QPixmap::fromImage(previewtest::solid(QSize(40, 10), Qt::white)));
    ZQImageLibrary::registerImage("testMaskTall", QPixmap::fromImage(previewtest::solid(QSize(10, 40), Qt::white)));
    const QImage picture = previewtest::solid(QSize(32, 32), Qt::green);
    ZQAVEditDragView view;
    view.setFrame(QRectF(0, 0, 108, 58));
    view.setImage(picture);

    view.setMaskImageName("testMaskWide");
    ASSERT_NE(view.maskView(), nullptr);
    EXPECT_TRUE(view.image().isNull());
    EXPECT_EQ(view.maskView()->image(), picture);
    EXPECT_EQ(view.maskView()->rect(), QRectF(4, 4, 100, 50));
    EXPECT_FALSE(view.maskView()->hasMask());  // the first mask arrives on the next turn of the main queue
    drain();
    ASSERT_TRUE(view.maskView()->hasMask());
    EXPECT_EQ(view.maskView()->gravity(), ZQAVMaskView::Gravity::ResizeAspectFill);
    // Aspect-filled, a 4:1 mask covers the whole 2:1 box.
    const QImage filled = view.maskView()->composed(QSize(100, 50));
    EXPECT_EQ(qAlpha(filled.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(filled.pixel(98, 48)), 255);

    view.setMaskImageName("testMaskTall");
    EXPECT_EQ(view.maskView()->gravity(), ZQAVMaskView::Gravity::Resize);

    view.setMaskImageName("");
    EXPECT_EQ(view.maskView(), nullptr);
    EXPECT_EQ(view.image(), picture);
}

TEST_F(DragGeometry, AMaskedPictureShowsOnlyWhereTheMaskIsOpaque) {
    QImage half(20, 20, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) half.setPixel(x, y, qRgba(255, 255, 255, 255));
    ZQAVMaskView mask;
    mask.setRect(QRectF(0, 0, 40, 40));
    mask.setImage(previewtest::solid(QSize(8, 8), Qt::blue));
    mask.setMask(half, ZQAVMaskView::Gravity::Resize);
    const QImage out = mask.composed(QSize(40, 40));
    EXPECT_EQ(QColor::fromRgba(out.pixel(5, 20)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(out.pixel(35, 20)), 0);
}

TEST_F(DragGeometry, APictureBoxWithoutAPictureGivenAMaskGetsAnEmptyMaskView) {
    ZQImageLibrary::registerImage("testMaskWide", QPixmap::fromImage(previewtest::solid(QSize(40, 10), Qt::white)));
    ZQAVEditDragView view;
    view.setFrame(QRectF(0, 0, 50, 50));
    view.setMaskImageName("testMaskWide");
    drain();
    ASSERT_NE(view.maskView(), nullptr);
    EXPECT_TRUE(view.maskView()->image().isNull());
    const QImage out = view.maskView()->composed(QSize(42, 42));
    EXPECT_EQ(qAlpha(out.pixel(20, 20)), 0);
    view.setMaskImageName("testMaskWide");  // a second mask on the empty view
    EXPECT_EQ(view.maskView()->gravity(), ZQAVMaskView::Gravity::Resize);
}

}  // namespace
