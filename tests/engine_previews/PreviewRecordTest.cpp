// The preview record: which frame of an animated picture shows at a time, and what a preview's start and
// end keep or replace.
#include "TestSupport.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"

#include <gtest/gtest.h>

namespace {

QImage solid(QColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class PreviewRecord : public testing::Test {
  protected:
    void SetUp() override { ZQAVPreViewUtil::instance().resetForTesting(); }
    void TearDown() override { ZQAVPreViewUtil::instance().resetForTesting(); }
    ZQAVPreViewUtil& record = ZQAVPreViewUtil::instance();
};

}  // namespace

TEST_F(PreviewRecord, AnimatedFramesAreEachHeldForTheirOwnDelayAndLoop) {
    record.setGifFrames({ZQAnimatedImageFrame::create(0.2, solid(Qt::red)),
                         ZQAnimatedImageFrame::create(0.05, solid(Qt::green)),
                         ZQAnimatedImageFrame::create(0.05, solid(Qt::blue))});
    record.setGifTotalTime(0.3);
    struct Case {
        double t;
        QColor colour;
    };
    // 0.26 s lies in the third frame's own 0.05 s; holding every frame for the first delay would show
    // the second one there.
    const Case cases[] = {{0.0, Qt::red},  {0.19, Qt::red},   {0.22, Qt::green}, {0.26, Qt::blue},
                          {0.35, Qt::red}, {0.52, Qt::green}, {0.56, Qt::blue},  {3.01, Qt::red}};
    for (const Case& c : cases) {
        const QImage frame = record.imageRefAtTime(c.t);
        ASSERT_FALSE(frame.isNull()) << "t = " << c.t;
        EXPECT_EQ(frame.pixelColor(0, 0), c.colour) << "t = " << c.t;
    }
}

TEST_F(PreviewRecord, NoFramesAnswerNothingAndDestoryKeepsKindAndCodes) {
    EXPECT_TRUE(record.imageRefAtTime(0.0).isNull());
    EXPECT_TRUE(record.imageRefAtTime(12.5).isNull());

    record.setupTransition();
    record.setTransitionType(104);
    record.setFilterType(117);
    record.setGifFrames({ZQAnimatedImageFrame::create(0.1, solid(Qt::red))});
    record.destory();
    EXPECT_TRUE(record.gifFrames().isEmpty());
    EXPECT_EQ(record.preViewType(), ZQAVPreViewTypeTransition);
    EXPECT_EQ(record.transitionType(), 104);
    EXPECT_EQ(record.filterType(), 117);
    EXPECT_TRUE(record.imageRefAtTime(0.05).isNull());
    record.setupFilter();
    EXPECT_EQ(record.preViewType(), ZQAVPreViewTypeFilter);
    EXPECT_EQ(record.transitionType(), 104);
}

TEST_F(PreviewRecord, AnAnimatedPicturePreviewReplacesTheFramesOfTheLastOne) {
    const QString gif = testsupport::fixture("animated.gif");
    record.setupGIFPreViewWithPath(gif);
    EXPECT_EQ(record.preViewType(), ZQAVPreViewTypeGIF);
    const auto count = record.gifFrames().size();
    ASSERT_GT(count, 1);
    EXPECT_GT(record.gifTotalTime(), 0.0);
    record.setupGIFPreViewWithPath(gif);
    EXPECT_EQ(record.gifFrames().size(), count);

    // A file that cannot be read leaves the frames as they were.
    const double total = record.gifTotalTime();
    record.setupGIFPreViewWithPath(testsupport::fixturesDir() + "/no-such-file.gif");
    EXPECT_EQ(record.gifFrames().size(), count);
    EXPECT_EQ(record.gifTotalTime(), total);
}
