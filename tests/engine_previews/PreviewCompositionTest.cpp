// The preview compositor: a transition preview from "fromImage.jpeg" into "toImage.jpeg" (CPU and GPU, each
// over the whole 2 s from 0.5 s), a GPU filter preview, an animated picture, and one GPU pipeline that
// serves a whole preview and is destroyed at its end.
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVPreviewComposition.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"
#include "platform/core/ResourceLocator.h"
#include "platform/media/VideoCompositionRequest.h"

#include "BridgeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace {

// Renders single frames through the compositor and compares them with pictures built on the CPU
// from the same sources. A test writes the kind, code or frames into the shared record, then calls
// renderFrameAtTime with just a time and a size, so the record decides what is drawn. The GPU
// pipeline's handle also sits in the record, where the tests watch whether it is kept or dropped.
// The record outlives a test, so the fixture resets it before and after.
const QSize kRender(640, 360);  // the bundle pictures' own size: the fit leaves them pixel for pixel

// Largest channel difference between two pictures of one size, over a grid of sample points.
int sampledDifference(const QImage& a, const QImage& b) {
    // A size mismatch is only reported, so the loops below stop at the smaller height and width
    // and never read outside either picture.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    // On a 640 x 360 picture this takes 21 rows (3 to 343) and 28 columns (5 to 626), 588 points
    // in all.
    for (int y = 3; y < a.height() && y < b.height(); y += 17)
        for (int x = 5; x < a.width() && x < b.width(); x += 23) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// A missing file gives a null picture, which stays null through the conversion and is caught by
// the size checks in SetUp.
QImage bundlePicture(const char* name) {
    return QImage(core::ResourceLocator::engineResource(QString::fromLatin1(name)))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Per-channel mix of two pictures: (1 - k) a + k b.
QImage mix(const QImage& a, const QImage& b, double k) {
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Rounds to the nearest value instead of cutting: 10 and 21 at k = 0.5 give 15.5,
            // stored as 16.
            auto m = [k](int u, int v) { return int(std::lround((1 - k) * u + k * v)); };
            // qRgb sets alpha to 255, so the premultiplied and the plain colour values are the
            // same here.
            out.setPixel(x, y, qRgb(m(qRed(p), qRed(q)), m(qGreen(p), qGreen(q)), m(qBlue(p), qBlue(q))));
        }
    return out;
}

class PreviewComposition : public testing::Test {
  protected:
    // A failed ASSERT here skips the test body, so the tests can rely on both pictures having the
    // size of kRender.
    void SetUp() override {
        record.resetForTesting();
        from = bundlePicture("fromImage.jpeg");
        to = bundlePicture("toImage.jpeg");
        ASSERT_EQ(from.size(), kRender) << "engine bundle missing";
        ASSERT_EQ(to.size(), kRender);
    }
    void TearDown() override { record.resetForTesting(); }

    ZQAVPreViewUtil& record = ZQAVPreViewUtil::instance();
    std::shared_ptr<ZQAVPreviewComposition> compositor = std::make_shared<ZQAVPreviewComposition>();
    QImage from, to;
};

}  // namespace

// The picture is scaled by the smaller side ratio and centred, then its offset is cut down to a
// multiple of four. The size is left alone, so the 630 px picture has 4 px on its left and 6 px on
// its right.
TEST(PreviewFit, OffsetsFallOnAFourPixelGrid) {
    struct Case {
        QSize picture, render;
        QRect expected;  // top-left origin
    };
    const Case cases[] = {
        {{630, 360}, {640, 360}, {4, 0, 630, 360}},    // 5 px each side becomes 4
        {{100, 50}, {640, 360}, {0, 20, 640, 320}},    // s = 6.4, 20 px bars
        {{300, 400}, {640, 360}, {184, 0, 270, 360}},  // 185 becomes 184
        {{640, 360}, {640, 360}, {0, 0, 640, 360}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQAVPreviewComposition::imageFixedRect(c.picture, c.render), c.expected)
            << c.picture.width() << "x" << c.picture.height();
    // A side of zero has no scale to fit by, so the answer is a null rectangle.
    EXPECT_TRUE(ZQAVPreviewComposition::imageFixedRect({0, 10}, {640, 360}).isNull());
}

TEST_F(PreviewComposition, CpuTransitionRunsOverTheWholeTwoSeconds) {
    record.setupTransition();
    record.setTransitionType(1);  // dissolve
    // Progress is (t - 0.5) / 2: 0 here, 0.5 at 1.5 s and 1 at 2.5 s. Earlier times hold at 0.
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(0.5, kRender), from), 2);
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(1.5, kRender), mix(from, to, 0.5)), 3)
        << "halfway through the window is halfway through the dissolve";
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(2.5, kRender), to), 2);
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(0.2, kRender), from), 2) << "before the window";
    EXPECT_EQ(record.glTransition(), nullptr) << "a CPU transition makes no GPU handle";
}

TEST_F(PreviewComposition, GpuTransitionUsesOnePipelineForThePreviewAndDropsItAtTheEnd) {
    REQUIRE_BRIDGE_ENGINE();
    // Starts without a handle, so the one read below was made by this test's own frames.
    record.setGlTransition(nullptr);
    record.setupTransition();
    record.setTransitionType(102);  // engine transition 2, the multiply dissolve
    auto releaser = ZQGLDeferredReleaser::sharedInstance();

    // 0.4 s lies before the window, yet this frame already makes the pipeline that the later
    // frames must reuse.
    const QImage before = compositor->renderFrameAtTime(0.4, kRender);
    ZQOpenglHandle handle = record.glTransition();
    ASSERT_NE(handle, nullptr);
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(0.5, kRender), from), 2);
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(2.5, kRender), to), 2);
    // The picture is dropped on purpose: drawing past the end of the window matters here only for
    // the handle check that follows.
    compositor->renderFrameAtTime(2.7, kRender);
    EXPECT_EQ(record.glTransition(), handle) << "frames in and out of the window share one pipeline";
    EXPECT_LE(sampledDifference(before, from), 2);

    // Halfway: the product of both pictures.
    QImage product(kRender, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kRender.height(); ++y)
        for (int x = 0; x < kRender.width(); ++x) {
            // Channels multiply on a 0 to 255 scale: 200 and 100 give 20000 / 255, cut to 78. The
            // tolerance of 3 below leaves room for such rounding.
            const QRgb p = from.pixel(x, y), q = to.pixel(x, y);
            product.setPixel(
                x, y, qRgb(qRed(p) * qRed(q) / 255, qGreen(p) * qGreen(q) / 255, qBlue(p) * qBlue(q) / 255));
        }
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(1.5, kRender), product), 3);

    // The player ends the preview while a frame still draws: the pipeline goes after that frame.
    {
        // While this scope is open, clearing the handle only queues the release. Closing it runs
        // the queue, so the inner block must end before the count is expected to be 0.
        ZQGLDeferredReleaser::FrameScope frame;
        record.setGlTransition(nullptr);
        EXPECT_EQ(releaser->pendingCount(), 1u);
    }
    EXPECT_EQ(releaser->pendingCount(), 0u);

    // Another transition code in the record makes a new pipeline for it.
    record.setTransitionType(101);
    compositor->renderFrameAtTime(1.0, kRender);
    EXPECT_NE(record.glTransition(), nullptr);
    // The code stored with the handle follows the new pipeline, 101 in place of the dropped 102.
    EXPECT_EQ(record.glTransitionCode(), 101);
}

TEST_F(PreviewComposition, GpuFilterPreviewDrawsTheFilteredPictureAndKeepsItsPipeline) {
    REQUIRE_BRIDGE_ENGINE();
    record.setGlTransition(nullptr);
    record.setupFilter();
    record.setFilterType(117);  // engine filter 17, invert
    QImage inverted = from;
    // Inverts the colour channels and leaves alpha alone: 30 becomes 225.
    inverted.invertPixels();
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(1.0, kRender), inverted), 2);
    ZQOpenglHandle handle = record.glTransition();
    ASSERT_NE(handle, nullptr);
    // 4.1 s is well past the end of a transition's window; a filter applies at this time too.
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(4.1, kRender), inverted), 2);
    EXPECT_EQ(record.glTransition(), handle);

    // A code without a GPU filter draws the picture unfiltered and makes no pipeline.
    record.setGlTransition(nullptr);
    record.setFilterType(5);
    EXPECT_LE(sampledDifference(compositor->renderFrameAtTime(1.0, kRender), from), 2);
    // This holds only because the handle was cleared before the code changed; otherwise the invert
    // pipeline could still be found here.
    EXPECT_EQ(record.glTransition(), nullptr);
}

TEST_F(PreviewComposition, AnimatedPictureShowsEachFrameForItsDelayCentredOverBlack) {
    auto solid = [](QColor c) {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(c);
        return image;
    };
    // The frames end at 0.1, 0.4 and 0.5 s, so the unequal delays show whether each is held for
    // its own time.
    record.setGifFrames({ZQAnimatedImageFrame::create(0.1, solid(Qt::red)),
                         ZQAnimatedImageFrame::create(0.3, solid(Qt::green)),
                         ZQAnimatedImageFrame::create(0.1, solid(Qt::blue))});
    // Times wrap at this total: 0.55 s is drawn as 0.05 s, the red frame again.
    record.setGifTotalTime(0.5);
    record.setupGIFPreViewWithPath(QStringLiteral("/nonexistent/picture.gif"));  // kind 1, frames kept
    ASSERT_EQ(record.preViewType(), ZQAVPreViewTypeGIF);

    // An 8 x 8 square fits this size at 36 x 36, leaving about 14 px of black on each side. So
    // (32, 18) lies in the picture and (2, 18) in the left bar.
    const QSize size(64, 36);
    const struct {
        double t;
        QColor colour;
    } cases[] = {{0.05, Qt::red}, {0.2, Qt::green}, {0.45, Qt::blue}, {0.55, Qt::red}};
    for (const auto& c : cases) {
        const QImage frame = compositor->renderFrameAtTime(c.t, size);
        ASSERT_EQ(frame.size(), size);
        EXPECT_EQ(frame.pixelColor(32, 18), c.colour) << "t = " << c.t;
        EXPECT_EQ(frame.pixelColor(2, 18), QColor(Qt::black)) << "bars left and right of the square";
    }
    record.destory();
    // Destroying the preview empties the frames but keeps the kind, so the compositor still
    // answers, with plain black.
    EXPECT_EQ(compositor->renderFrameAtTime(0.05, size).pixelColor(32, 18), QColor(Qt::black));
}

TEST_F(PreviewComposition, RequestsAreFinishedWithTheComposedFrameOrAnError) {
    record.setupTransition();
    record.setTransitionType(1);
    auto context = media::VideoCompositionRenderContext::create(kRender);
    compositor->renderContextChanged(context);

    std::mutex mutex;
    std::vector<media::VideoCompositionRequest::Result> results;
    // The lock guards the list should the callback run on another thread. The checks below read it
    // without waiting, so both requests must be finished by the time finishCompositionRequest
    // returns.
    auto done = [&](media::VideoCompositionRequest::Result r) {
        std::lock_guard lock(mutex);
        results.push_back(std::move(r));
    };
    // The hash of source frames is empty: the preview draws from the bundle pictures instead.
    auto composed = std::make_shared<media::VideoCompositionRequest>(
        media::Time::makeWithSeconds(0.5), context, nullptr, QHash<int, QImage>{}, done);
    // An empty render size leaves no frame to draw into, so this request has to end as Failed, not
    // go unanswered.
    auto noBuffer = std::make_shared<media::VideoCompositionRequest>(
        media::Time::makeWithSeconds(0.5), media::VideoCompositionRenderContext::create(QSize()), nullptr,
        QHash<int, QImage>{}, done);
    compositor->finishCompositionRequest(composed);
    compositor->finishCompositionRequest(noBuffer);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(results[0].status, media::VideoCompositionRequest::Result::Status::Composed);
    EXPECT_LE(sampledDifference(results[0].frame, from), 2);
    EXPECT_EQ(results[1].status, media::VideoCompositionRequest::Result::Status::Failed);
}
