// The preview record: which frame of an animated picture shows at a time, and what a preview's start and
// end keep or replace.
#include "AnimatedPictureBytes.h"
#include "TestSupport.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

// The library's preview of a GIF of 0.5, 0, 0.2, 0.01, 1, 0.07 and 0.53 s, black and white by turns: 2.5 s,
// each long frame held for its whole delay, a hundredth or less for a tenth.
TEST_F(PreviewRecord, AnAnimatedPicturesLongFramesAreHeldForTheirWholeDelay) {
    QTemporaryDir dir;
    QFile file(dir.filePath("long.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testsupport::gifWithDelays({50, 0, 20, 1, 100, 7, 53}));
    file.close();
    record.setupGIFPreViewWithPath(file.fileName());
    ASSERT_EQ(record.gifFrames().size(), 7);
    EXPECT_NEAR(record.gifTotalTime(), 2.5, 1e-9);
    struct Case {
        double t;
        QColor colour;
    };
    const Case cases[] = {{0.4, Qt::black}, {0.55, Qt::white}, {0.7, Qt::black},  {0.85, Qt::white},
                          {1.8, Qt::black}, {1.95, Qt::white}, {2.45, Qt::black}, {3.05, Qt::white}};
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
