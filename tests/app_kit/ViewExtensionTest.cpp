// The image helpers and the scroll-area and table rules of the application.
#include "ZQToolsKit/Tools/ImageExtension.h"
#include "ZQToolsKit/Tools/ScrollViewExtension.h"
#include "tests/app_kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace {

namespace IE = kit::ImageExtension;

// Tests image scaling on plainly coloured images, then the way scroll areas and tables treat mouse
// drags and paint their background. filled() supplies the images, so one pixel is enough to check
// a colour. For drags, sendDrag delivers a move to a widget and a MoveCounter parent counts what
// Qt passes up to it. A count that stays at 0 means that a widget below kept the event.
QImage filled(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(ImageExtensionTest, AdjustingCoversTheTargetAndKeepsTheAspect) {
    // The larger of the two ratios wins: 120/1920 is 0.0625 and 120/1080 is 0.1111, so the width
    // becomes 1920 × 0.1111 = 213.33 and the height exactly 120. The smaller ratio would leave
    // part of the target uncovered.
    const QSizeF wide = IE::adjustedSize(QSizeF(1920, 1080), QSizeF(120, 120));
    EXPECT_NEAR(wide.width(), 213.33, 0.01);
    EXPECT_DOUBLE_EQ(wide.height(), 120);
    const QSizeF tall = IE::adjustedSize(QSizeF(1080, 1920), QSizeF(120, 120));
    EXPECT_DOUBLE_EQ(tall.width(), 120);
    EXPECT_NEAR(tall.height(), 213.33, 0.01);
    // Small images are enlarged by the same rule: the ratios are 2 and 4, and 4 turns 60x30 into
    // 240x120.
    const QImage enlarged = IE::adjuectWithNewSize(filled(60, 30, Qt::blue), QSizeF(120, 120));
    EXPECT_EQ(enlarged.size(), QSize(240, 120));
    EXPECT_EQ(QColor(enlarged.pixel(120, 60)), QColor(Qt::blue));
    EXPECT_EQ(IE::adjuectWithNewSize(filled(1920, 1080, Qt::red), QSizeF(120, 120)).size(), QSize(213, 120));
}

TEST(ImageExtensionTest, InvalidImagesGiveNothing) {
    appkit::LogCatcher log;
    EXPECT_TRUE(IE::resizeWithNewSize(QImage(), QSizeF(10, 10)).isNull());
    EXPECT_TRUE(IE::resizeWithNewSize(filled(4, 4, Qt::red), QSizeF(-1, 5)).isNull());
    // A null image and a negative width each log one line, hence two.
    EXPECT_EQ(log.count("Invalid Image"), 2);
    EXPECT_TRUE(IE::CGImage(QImage()).isNull());
    // The source is given another pixel format, so the result shows that CGImage converts it and
    // keeps the colour.
    const QImage source = filled(3, 2, Qt::green).convertToFormat(QImage::Format_RGB888);
    const QImage bitmap = IE::CGImage(source);
    EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(QColor(bitmap.pixel(2, 1)), QColor(Qt::green));
}

// A parent that notes every mouse move reaching it.
class MoveCounter : public QWidget {
  public:
    int moves = 0;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        ++moves;
        event->accept();
    }
};

void sendDrag(QWidget* target) {
    // No button changes but the left one is held, which is how Qt describes a move during a drag.
    // sendEvent returns after delivery, so the counter can be read at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

TEST(ScrollViewExtensionTest, DragsStopAtScrollViewsAndTables) {
    MoveCounter parent;
    auto* scroll = new kit::ScrollView(&parent);
    auto* content = new QWidget;
    content->resize(50, 50);
    scroll->setWidget(content);
    sendDrag(content);  // the content leaves it; the scroll view keeps it
    EXPECT_EQ(parent.moves, 0);

    auto* table = new kit::TableView(&parent);
    QStandardItemModel model(4, 2);
    table->setModel(&model);
    table->resize(200, 200);
    // Starts with nothing selected, so a selection found after the drag could only come from the
    // drag.
    table->selectionModel()->clearSelection();
    sendDrag(table->viewport());
    EXPECT_EQ(parent.moves, 0);
    EXPECT_FALSE(table->selectionModel()->hasSelection());

    // The areas on the stack are declared after their parent. They are destroyed first and leave
    // its child list, so the parent does not delete them.
    QScrollArea plain(&parent);
    kit::ScrollViewExtension::apply(&plain);
    sendDrag(plain.viewport());
    EXPECT_EQ(parent.moves, 0);
    // without the rule the same drag travels up to the parent
    QScrollArea untouched(&parent);
    sendDrag(untouched.viewport());
    EXPECT_EQ(parent.moves, 1);
}

TEST(ScrollViewExtensionTest, ScrollViewsAreGreyWithoutAFrame) {
    MoveCounter parent;
    parent.resize(200, 200);
    auto* scroll = new kit::ScrollView(&parent);
    scroll->resize(200, 200);
    auto* content = new QWidget;
    content->resize(40, 40);
    scroll->setWidget(content);
    parent.show();
    const QImage shot = scroll->grab().toImage();
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    // The content covers 40x40 of the 200x200 view, so this point lies well outside it; the next
    // one is the bottom left corner, where a frame would be drawn.
    EXPECT_EQ(QColor(shot.pixel(150, 150)), QColor(24, 24, 24));  // around the content
    EXPECT_EQ(QColor(shot.pixel(0, 199)), QColor(24, 24, 24));    // no border at the edge
}

}  // namespace
