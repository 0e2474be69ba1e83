/*
 * Checks how a video composition is described and rendered, from picking an instruction for a
 * time, through taking output buffers, to reporting a frame's result. Instructions carry a time
 * range, and a composition searches its list for one covering the asked time. A render context
 * hands out black images whose memory returns to it once the last holder lets go. A request ties a
 * time, a context, an instruction and source images to a handler, which hears one outcome even if
 * the request is dropped unfinished.
 */
#include "ModelTestSupport.h"
#include "platform/media/VideoComposition.h"

#include <gtest/gtest.h>

#include <optional>

using media::Time;
using media::TimeRange;
using media::VideoComposition;
using media::VideoCompositionInstruction;
using media::VideoCompositionRenderContext;
using media::VideoCompositionRequest;

namespace {

using modeltest::R;

// Reads row by row through constScanLine, as rows of an image may be padded. Each 32-bit pixel
// must be 0xff000000, full alpha with no colour, so a transparent black pixel (0) fails. An image
// with no rows returns true.
bool isOpaqueBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != 0xff000000u) return false;
    }
    return true;
}

}  // namespace

TEST(VideoCompositionInstruction, FreshInstructionCoversEverything) {
    auto instruction = VideoCompositionInstruction::create();
    // The range starts out invalid, and coversTime takes that as no limit, so both zero and a
    // million seconds are covered below.
    EXPECT_FALSE(instruction->timeRange().isValid());
    EXPECT_TRUE(instruction->enablePostProcessing());
    EXPECT_FALSE(instruction->containsTweening());
    EXPECT_EQ(instruction->passthroughTrackID(), 0);
    EXPECT_FALSE(instruction->requiredSourceTrackIDs());
    EXPECT_TRUE(instruction->coversTime(Time::zero()));
    EXPECT_TRUE(instruction->coversTime(Time::makeWithSeconds(1e6)));

    // The end of a range is outside it: with start 0 and duration 10, 9.99 s is covered and 10 s
    // is not.
    instruction->setTimeRange(R(0, 10));
    EXPECT_TRUE(instruction->coversTime(Time::makeWithSeconds(9.99)));
    EXPECT_FALSE(instruction->coversTime(Time::makeWithSeconds(10)));
    instruction->setRequiredSourceTrackIDs(QList<int>{1, 7});
    EXPECT_EQ(instruction->requiredSourceTrackIDs(), (QList<int>{1, 7}));
}

TEST(VideoComposition, InstructionForTimeTakesTheFirstThatCovers) {
    auto composition = VideoComposition::create();
    EXPECT_EQ(composition->frameDuration(), Time::make(1, 30));
    auto first = VideoCompositionInstruction::create();
    first->setTimeRange(R(0, 10));
    auto everything = VideoCompositionInstruction::create();
    // The null entry is dropped, so three entries give a size of 2. Order decides between
    // overlaps: at 5 s both instructions cover the time and the earlier one wins, while at 12 s
    // the first has ended and the unlimited one answers.
    composition->setInstructions({first, nullptr, everything});
    EXPECT_EQ(composition->instructions().size(), 2);
    EXPECT_EQ(composition->instructionForTime(Time::makeWithSeconds(5)), first);
    EXPECT_EQ(composition->instructionForTime(Time::makeWithSeconds(12)), everything);
    composition->setInstructions({first});
    EXPECT_EQ(composition->instructionForTime(Time::makeWithSeconds(12)), nullptr);
}

TEST(VideoComposition, CopyKeepsItsOwnSizeAndSharesInstructions) {
    auto composition = VideoComposition::create();
    auto instruction = VideoCompositionInstruction::create();
    composition->setInstructions({instruction});
    composition->setRenderSize(QSize(640, 360));
    // The size is changed after copying, so a copy that shared it would show 1920x1080. The
    // instruction is the same object in both.
    auto copy = composition->copy();
    composition->setRenderSize(QSize(1920, 1080));
    EXPECT_EQ(copy->renderSize(), QSize(640, 360));
    EXPECT_EQ(copy->instructions().value(0), instruction);
}

TEST(VideoCompositionRenderContext, BuffersAreFreshOpaqueBlackAndReused) {
    auto context = VideoCompositionRenderContext::create(QSize(64, 36));
    QImage first = context->newPixelBuffer();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(64, 36));
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(isOpaqueBlack(first));
    const uchar* memory = first.constBits();
    // Dirties the memory on purpose: when it is handed out again below, it must have been cleared
    // back to black.
    first.fill(Qt::red);
    EXPECT_EQ(first.constBits(), memory);  // written in place, not detached

    QImage held = context->newPixelBuffer();
    EXPECT_NE(held.constBits(), memory);
    EXPECT_EQ(context->idleBufferCount(), 0);
    // Dropping the last reference puts the memory back in the pool. The other buffer is still
    // held, so the next one can match only this address.
    first = QImage();
    EXPECT_EQ(context->idleBufferCount(), 1);
    const QImage again = context->newPixelBuffer();
    EXPECT_EQ(again.constBits(), memory);
    EXPECT_TRUE(isOpaqueBlack(again));

    // An empty size still gives a usable context, but its buffers are null images.
    EXPECT_TRUE(VideoCompositionRenderContext::create(QSize())->newPixelBuffer().isNull());
}

TEST(VideoCompositionRenderContext, BuffersOutliveTheirContext) {
    QImage buffer;
    {
        auto context = VideoCompositionRenderContext::create(QSize(8, 8));
        buffer = context->newPixelBuffer();
    }
    EXPECT_TRUE(isOpaqueBlack(buffer));
    buffer = QImage();  // freed without a pool to return to
}

TEST(VideoCompositionRequest, FinishesExactlyOnce) {
    auto context = VideoCompositionRenderContext::create(QSize(4, 4));
    QImage source(2, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::green);
    // Declared before the request because the handler writes to them by reference.
    int calls = 0;
    std::optional<VideoCompositionRequest::Result> result;
    auto request = std::make_shared<VideoCompositionRequest>(
        Time::make(30, 600), context, VideoCompositionInstruction::create(), QHash<int, QImage>{{1, source}},
        [&](VideoCompositionRequest::Result r) {
            ++calls;
            result = r;
        });
    // Times compare by value: 30/600 equals 1/20.
    EXPECT_EQ(request->compositionTime(), Time::make(1, 20));
    EXPECT_EQ(request->sourceTrackIDs(), QList<int>{1});
    EXPECT_EQ(request->sourceFrameByTrackID(1), source);
    EXPECT_TRUE(request->sourceFrameByTrackID(7).isNull());

    QImage out = request->renderContext()->newPixelBuffer();
    // The first finish wins. The error, the cancel and the destruction that follow must not reach
    // the handler, so the count stays 1 and the status stays Composed.
    request->finishWithComposedVideoFrame(out);
    request->finishWithError(core::Error("x", 1, "late"));
    request->finishCancelledRequest();
    request.reset();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, VideoCompositionRequest::Result::Status::Composed);
    EXPECT_EQ(result->frame.size(), QSize(4, 4));
}

TEST(VideoCompositionRequest, DroppedUnfinishedReportsAnError) {
    // Lives outside the block because the handler runs from the request's destructor at the
    // closing brace.
    std::optional<VideoCompositionRequest::Result> result;
    {
        VideoCompositionRequest request(Time::zero(), VideoCompositionRenderContext::create(QSize(4, 4)),
                                        nullptr, {}, [&](VideoCompositionRequest::Result r) { result = r; });
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, VideoCompositionRequest::Result::Status::Failed);
    EXPECT_FALSE(result->error.isNull());

    std::optional<VideoCompositionRequest::Result> cancelled;
    // Cancelling needs neither a context nor an instruction, and the handler has already run when
    // finishCancelledRequest returns.
    VideoCompositionRequest request(Time::zero(), nullptr, nullptr, {},
                                    [&](VideoCompositionRequest::Result r) { cancelled = r; });
    request.finishCancelledRequest();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->status, VideoCompositionRequest::Result::Status::Cancelled);
}
