// Without a working GL engine (this process removes DISPLAY, so the engine cannot start) every bridge
// call returns at once with the unchanged frame, and the failure reaches the edit log.
#include "BridgeTestSupport.h"

#include "ImageProcess/ZQImageProcess.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using bridgetest::noiseRgba;
using bridgetest::toImage;
using bridgetest::toRgba;
using Bridge = ZQOpenGLTransitionHelper;

namespace {

// Each test gets its own folder and log file, so a message logged in one test cannot satisfy a
// check in another.
class BridgeWithoutEngine : public testing::Test {
  protected:
    // The order matters: the display variables go before initDraw, which must fail, and the log
    // path is set before it too, so messages from the first bridge call on land in this test's
    // file.
    void SetUp() override {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(dir_.isValid());
        logPath_ = dir_.filePath(QStringLiteral("edit.log"));
        ZQAVEditLog::setEditLogPath(logPath_);
        EXPECT_FALSE(Bridge::initDraw()) << "no display: the engine must not start";
    }
    // The path is static and outlives the fixture, while the folder is deleted with dir_, so the
    // path is reset first.
    void TearDown() override { ZQAVEditLog::setEditLogPath(QString()); }

    // Reads the whole file anew on each call. A file that cannot be opened gives an empty text, so
    // the checks for a message fail instead of passing unnoticed.
    QString log() const {
        QFile file(logPath_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QString logPath_;
};

}  // namespace

TEST_F(BridgeWithoutEngine, HandlesAreNotMadeAndNullHandlesAreAccepted) {
    EXPECT_EQ(Bridge::createGLTransitionWithTransitionType(2), nullptr);
    EXPECT_EQ(Bridge::createGLFilterWithFillterType(1), nullptr);
    // Asked of the engine directly, to show that it makes no handle either and the nulls above are
    // not the bridge's doing alone.
    EXPECT_EQ(ZQOpenglCreateBlurBackground(0), nullptr);
    Bridge::destroyGLTransition(nullptr);
    Bridge::destroyGLFilter(nullptr);
    EXPECT_EQ(ZQAVGLHandleReleaser::shared(), ZQGLDeferredReleaser::sharedInstance())
        << "items still get a releaser to give their handles to";
    EXPECT_TRUE(log().contains(QStringLiteral("GPU transition handle not made")));
}

TEST_F(BridgeWithoutEngine, EveryRenderingCallAnswersTheUnchangedFrame) {
    const int w = 9, h = 7;
    const auto from = noiseRgba(w, h, 1), to = noiseRgba(w, h, 2);
    const QImage fromImage = toImage(from, w, h), toImage_ = toImage(to, w, h);

    const auto images = Bridge::transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
        nullptr, fromImage, toImage_, 1.0, 2.0);
    EXPECT_FALSE(images.rendered);
    EXPECT_EQ(images.image, fromImage);

    const auto bitmaps =
        Bridge::transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
            nullptr, from, to, 1.0, 2.0, QSizeF(w, h));
    EXPECT_FALSE(bitmaps.rendered);
    // The bitmap form has no QImage to give back, so the bridge builds one from the source bytes;
    // converting it again must give those bytes exactly.
    EXPECT_EQ(toRgba(bitmaps.image), from);

    const auto filtered = Bridge::filterWithGLTransition(nullptr, fromImage, 4.0f, 1.0f);
    EXPECT_FALSE(filtered.rendered);
    EXPECT_EQ(filtered.image, fromImage);

    // Code 117 is a GPU code, so the batch has an entry to send and fails for want of an engine,
    // not because it is empty.
    const auto item = ZQAVFilterItem::create(QStringLiteral("f"), 117, media::Time::zero());
    const auto batch = Bridge::filterWithGLFileters({item}, fromImage, media::Time::makeWithSeconds(1.0));
    EXPECT_FALSE(batch.rendered);
    EXPECT_EQ(batch.image, fromImage);

    // Read once after all four calls; the transition, single filter and batch messages differ, so
    // each is looked for by its own text.
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("WARN : GPU transition not rendered"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GPU filter not rendered")));
    EXPECT_TRUE(text.contains(QStringLiteral("GPU filters not rendered")));
}

TEST_F(BridgeWithoutEngine, BackgroundFillFallsBackToAFitOverBlackAtTheAskedSize) {
    QImage red(100, 50, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    // 100 x 50 into 64 x 36: 64 x 32 in the middle, 2-pixel black bars above and below.
    const auto fill = Bridge::renderBlurBackground(nullptr, red, QSizeF(64, 36));
    EXPECT_FALSE(fill.rendered);
    ASSERT_EQ(fill.image.size(), QSize(64, 36));
    // Rows 0 and 35 lie in the bars and row 18 in the picture, which fills rows 2 to 33. Column 0
    // is red as well, since the fit leaves no bars at the sides.
    EXPECT_EQ(fill.image.pixelColor(32, 0), QColor(0, 0, 0));
    EXPECT_EQ(fill.image.pixelColor(32, 35), QColor(0, 0, 0));
    EXPECT_EQ(fill.image.pixelColor(32, 18), QColor(255, 0, 0));
    EXPECT_EQ(fill.image.pixelColor(0, 18), QColor(255, 0, 0));
    EXPECT_EQ(red.size(), QSize(100, 50));
    EXPECT_TRUE(log().contains(QStringLiteral("background fill not rendered")));

    // Even a null picture gives a black frame of the asked size, so the caller has something to
    // draw.
    const auto nothing = Bridge::renderBlurBackground(nullptr, QImage(), QSizeF(8, 6));
    ASSERT_EQ(nothing.image.size(), QSize(8, 6));
    EXPECT_EQ(nothing.image.pixelColor(4, 3), QColor(0, 0, 0));
}
