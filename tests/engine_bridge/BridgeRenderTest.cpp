// GPU effects through the bridge give exactly the pixels of the engine called directly; refused inputs
// answer the unchanged frame; a handle given up during a frame is destroyed only after that frame.
#include "BridgeTestSupport.h"

#include "ImageProcess/ZQImageProcess.h"
#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVEditLog.h"

#include <QUrl>

#include <cstring>

using bridgetest::maxDifference;
using bridgetest::noiseRgba;
using bridgetest::toImage;
using bridgetest::toRgba;
using Bridge = ZQOpenGLTransitionHelper;

namespace {

// Odd width: rows of exactly width x 4 bytes must survive the round trip.
constexpr int kW = 37;
// At 37 x 21 a row is 148 bytes and a whole bitmap 3108; the direct helpers below assume this size
// for their input.
constexpr int kH = 21;

// The reference for the transition tests: the engine is called without the bridge, on a handle
// made and destroyed here, so nothing is shared with the handle under test. The engine takes total
// before time, while the bridge calls take time before total. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value.
std::vector<uint8_t> directTransition(ZQGL_TRANSITION id, const std::vector<uint8_t>& from,
                                      const std::vector<uint8_t>& to, float total, float time) {
    std::vector<uint8_t> out(from.size());
    ZQOpenglHandle h = ZQOpenglCreateTransition(id);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(ZQOpenglTransitionFilter(h, out.data(), kW, kH, 4, from.data(), to.data(), total, time), 1);
    ZQOpenglDestroyTransition(h);
    return out;
}

// The reference for filter batches. The engine wants pointers to entries, so they point into the
// by-value copy, which lives until the call returns and is not resized after the pointers are
// taken.
std::vector<uint8_t> directChain(std::vector<ZQGLEffectEntry> entries, const std::vector<uint8_t>& in) {
    std::vector<ZQGLEffectEntry*> list;
    for (auto& e : entries) list.push_back(&e);
    std::vector<uint8_t> out(in.size());
    EXPECT_EQ(ZQOpenglEffect(list.data(), uint32_t(list.size()), out.data(), kW, kH, in.data(), nullptr), 1);
    return out;
}

// The id here is the engine's own filter number, not an item code: item code 127 corresponds to
// entry id 27. Fields not set below stay zero.
ZQGLEffectEntry filterEntry(uint32_t id, float duration, float time) {
    ZQGLEffectEntry e{};
    e.id = id;
    e.kind = ZQGL_EFFECT_FILTER;
    e.input = 0;
    e.duration = duration;
    e.time = time;
    return e;
}

// The start is the item's place on the timeline, while its range begins at zero and carries only
// the length. An item at 3 s for 4 s is therefore 1.5 s in when the frame is at 4.5 s.
std::shared_ptr<ZQAVFilterItem> filterItem(int64_t code, double start, double length) {
    auto item = ZQAVFilterItem::create(QStringLiteral("f"), code, media::Time::makeWithSeconds(start));
    item->setTimeRange(media::TimeRange::make(media::Time::zero(), media::Time::makeWithSeconds(length)));
    return item;
}

}  // namespace

TEST(BridgeEngine, StartsWithoutAnOpenGLLogPathAndInstallsTheDeferredReleaser) {
    // Checked before the engine is started, so the start below is known to happen with no log path
    // set.
    ASSERT_TRUE(ZQAVEditLog::openGLPath().isEmpty())
        << "this test needs a process that set no OpenGL log path";
    REQUIRE_BRIDGE_ENGINE();
    EXPECT_EQ(ZQAVGLHandleReleaser::shared(), ZQGLDeferredReleaser::sharedInstance());
}

TEST(BridgeRender, GpuTransitionGivesTheEnginesPixelsInBothForms) {
    REQUIRE_BRIDGE_ENGINE();
    // The noise is opaque, so turning it into a premultiplied QImage and back only reorders bytes.
    // That is why the comparisons below can ask for a difference of 0.
    const auto from = noiseRgba(kW, kH, 1), to = noiseRgba(kW, kH, 2);
    struct Case {
        ZQGL_TRANSITION id;
        double time;
        double total;
    };
    // Transition 2 is taken at its start, inside and at its very end (2.0 of 2.0), because the
    // limits must be rendered like any other time; ids 1 and 40 show that the type reaches the
    // engine.
    const Case cases[] = {{2, 0.0, 2.0}, {2, 0.7, 2.0}, {2, 2.0, 2.0}, {1, 1.3, 2.0}, {40, 0.5, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transition " << c.id << " at " << c.time << " of " << c.total);
        const auto expected = directTransition(c.id, from, to, float(c.total), float(c.time));
        ZQOpenglHandle h = Bridge::createGLTransitionWithTransitionType(c.id);
        ASSERT_NE(h, nullptr);
        const auto images = Bridge::transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
            h, toImage(from, kW, kH), toImage(to, kW, kH), c.time, c.total);
        // The size 37.7 x 21.2 must be cut to 37 x 21. Rounding the width to 38 would ask for more
        // bytes than the bitmaps hold, and the call would be refused.
        const auto bitmaps = Bridge::
            transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
                h, from, to, c.time, c.total, QSizeF(kW + 0.7, kH + 0.2));
        // Destroyed before the ASSERT lines, which leave the test at once on failure and would
        // leak the handle. The results must not need the handle any more.
        Bridge::destroyGLTransition(h);
        ASSERT_TRUE(images.rendered);
        ASSERT_TRUE(bitmaps.rendered);
        EXPECT_EQ(images.image.size(), QSize(kW, kH));
        EXPECT_EQ(bitmaps.image.size(), QSize(kW, kH));
        EXPECT_EQ(maxDifference(toRgba(images.image), expected), 0);
        EXPECT_EQ(maxDifference(toRgba(bitmaps.image), expected), 0);
    }
    // The multiply dissolve's ends are its inputs: time and total reach the engine the right way round.
    const auto start = directTransition(2, from, to, 2.0f, 0.0f),
               end = directTransition(2, from, to, 2.0f, 2.0f);
    // At time 0 the output is the source and at 2 of 2 the target; one step per byte is allowed
    // for the shader's rounding.
    EXPECT_LE(maxDifference(start, from), 1);
    EXPECT_LE(maxDifference(end, to), 1);
}

TEST(BridgeRender, GpuFilterGivesTheEnginesPixels) {
    REQUIRE_BRIDGE_ENGINE();
    const auto in = noiseRgba(kW, kH, 3);
    std::vector<uint8_t> expected(in.size());
    ZQOpenglHandle direct = ZQOpenglCreateFilter(27);
    ASSERT_EQ(ZQOpenglFilter(direct, expected.data(), kW, kH, 4, in.data(), 4.0f, 1.5f), 1);
    ZQOpenglDestroyFilter(direct);

    ZQOpenglHandle h = Bridge::createGLFilterWithFillterType(27);
    ASSERT_NE(h, nullptr);
    const auto result = Bridge::filterWithGLTransition(h, toImage(in, kW, kH), 4.0f, 1.5f);
    Bridge::destroyGLFilter(h);
    ASSERT_TRUE(result.rendered);
    EXPECT_EQ(maxDifference(toRgba(result.image), expected), 0);
    // Without this check a filter that copies its input would pass the comparison above.
    EXPECT_GT(maxDifference(expected, in), 10) << "the zoom filter should move pixels at 1.5 s of 4 s";
}

TEST(BridgeRender, FilterBatchSendsOneEntryPerGpuItemWithItsOwnTime) {
    REQUIRE_BRIDGE_ENGINE();
    const auto in = noiseRgba(kW, kH, 4);
    const QImage picture = toImage(in, kW, kH);
    const media::Time at = media::Time::makeWithSeconds(4.5);

    // Zoom starting at 3 s for 4 s is seen 1.5 s in; invert from 0 s for 10 s; a CPU code is left out.
    const QList<std::shared_ptr<ZQAVFilterItem>> items{filterItem(127, 3.0, 4.0), filterItem(5, 0.0, 10.0),
                                                       filterItem(117, 0.0, 10.0)};
    // GPU codes are the engine id plus 100: 127 becomes 27 and 117 becomes 17. Code 5, in the
    // middle of the list, is the CPU one and leaves no gap. Each entry has its item's length and
    // the frame time less the item's start: 4.5 - 3.0 = 1.5 of 4, and 4.5 - 0 = 4.5 of 10.
    const auto expected = directChain({filterEntry(27, 4.0f, 1.5f), filterEntry(17, 10.0f, 4.5f)}, in);
    const auto result = Bridge::filterWithGLFileters(items, picture, at);
    ASSERT_TRUE(result.rendered);
    EXPECT_EQ(maxDifference(toRgba(result.image), expected), 0);
    // The zoom depends on its own time: measured from the item's start it differs from the frame time.
    EXPECT_GT(
        maxDifference(directChain({filterEntry(27, 4.0f, 4.5f), filterEntry(17, 10.0f, 4.5f)}, in), expected),
        10);

    // The first and last GPU codes map to engine filters 1 and 28.
    const QList<std::shared_ptr<ZQAVFilterItem>> ends{filterItem(101, 0.0, 4.0), filterItem(128, 0.0, 4.0)};
    // Both items end at 4 s while the frame is at 4.5 s. The entries still carry 4.5, so the batch
    // neither drops an item outside its range nor clamps its time; choosing the items that cover
    // the frame is left to the caller.
    const auto endsExpected = directChain({filterEntry(1, 4.0f, 4.5f), filterEntry(28, 4.0f, 4.5f)}, in);
    const auto endsResult = Bridge::filterWithGLFileters(ends, picture, at);
    ASSERT_TRUE(endsResult.rendered);
    EXPECT_EQ(maxDifference(toRgba(endsResult.image), endsExpected), 0);

    // No GPU item: the frame comes back as it was.
    const auto none = Bridge::filterWithGLFileters({filterItem(5, 0.0, 10.0)}, picture, at);
    // Not rendered is no error here: it tells the caller that the returned picture is the input.
    EXPECT_FALSE(none.rendered);
    EXPECT_EQ(none.image, picture);
}

// The input is larger than the output and has an odd width, so the bridge has to keep the two
// sizes apart. Both renderings use the same handle, one after the other.
TEST(BridgeRender, BackgroundFillGivesTheEnginesPixelsAtTheAskedSize) {
    REQUIRE_BRIDGE_ENGINE();
    const int inW = 701, inH = 400, outW = 640, outH = 360;
    const auto in = noiseRgba(inW, inH, 5);
    const QImage picture = toImage(in, inW, inH);
    ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(0);
    ASSERT_NE(fill, nullptr);
    std::vector<uint8_t> expected(size_t(outW) * outH * 4);
    ASSERT_EQ(ZQOpenglRenderBlurBackground(fill, expected.data(), outW, outH, 4, in.data(), inW, inH), 1);
    const auto result = Bridge::renderBlurBackground(fill, picture, QSizeF(outW, outH));
    // The handle goes before the result is read, so the returned picture has to own its pixels.
    ZQOpenglDestroyBlurBackground(fill);
    ASSERT_TRUE(result.rendered);
    ASSERT_EQ(result.image.size(), QSize(outW, outH));
    EXPECT_EQ(maxDifference(toRgba(result.image), expected), 0);
    EXPECT_EQ(toRgba(picture), in) << "the input stays as it was";
}

TEST(BridgeRender, BackgroundFillThroughKeptBitmapsGivesTheEnginesPixelsForEveryPictureFormat) {
    REQUIRE_BRIDGE_ENGINE();
    struct Case {
        QImage::Format format;
        QSize in, out;
    };
    // One set of kept bitmaps for all: sizes met again, smaller and larger ones in turn. The pictures of
    // every other case are let go at once, so the next fill of their size writes into their memory; the
    // others are held to the end.
    const Case cases[] = {
        {QImage::Format_ARGB32_Premultiplied, {701, 400}, {640, 360}},
        {QImage::Format_ARGB32, {300, 500}, {640, 360}},  // straight alpha
        {QImage::Format_RGB32, {701, 400}, {640, 360}},
        {QImage::Format_ARGB32_Premultiplied, {161, 91}, {320, 180}},
        {QImage::Format_RGB888, {1080, 720}, {1280, 720}},
        {QImage::Format_Grayscale8, {64, 48}, {640, 360}},
    };
    ZQOpenglHandle fill = ZQOpenglCreateBlurBackground(0);
    ASSERT_NE(fill, nullptr);
    // Passed to each fill of the loop, so bitmaps left by one case are there for the next,
    // whatever its size or format.
    ZQGLFillBitmaps kept;
    std::vector<QImage> held;
    std::vector<std::vector<uint8_t>> expected;
    uint32_t seed = 20;
    for (const Case& c : cases) {
        // Cases 1, 3 and 5 are held. Case 1 is the critical one: its 640 x 360 picture is still
        // held when cases 2 and 5 ask for the same size, so those fills need other memory. Case 0
        // has been let go by the time case 1 runs, so its memory may be used again.
        const bool hold = (&c - cases) % 2 == 1;
        SCOPED_TRACE(testing::Message()
                     << "format " << c.format << " " << c.in.width() << "x" << c.in.height());
        // Translucent noise, then in the case's format (the formats without alpha make it opaque).
        std::vector<uint8_t> noise = noiseRgba(c.in.width(), c.in.height(), ++seed);
        const std::vector<uint8_t> alphas = noiseRgba(c.in.width(), c.in.height(), ++seed);
        // noiseRgba sets its own alpha bytes to 255, so the alpha comes from the blue byte of a
        // second noise picture, one place before.
        for (size_t i = 3; i < noise.size(); i += 4) noise[i] = alphas[i - 1];
        QImage straight(c.in, QImage::Format_RGBA8888);
        for (int y = 0; y < c.in.height(); ++y)
            std::memcpy(straight.scanLine(y), noise.data() + size_t(y) * c.in.width() * 4,
                        size_t(c.in.width()) * 4);
        // Here the colours are premultiplied, or the alpha or colour dropped, as the case's format
        // demands.
        const QImage picture = straight.convertToFormat(c.format);
        // Taken after the conversion, so the engine's reference starts from what the picture
        // really holds and the loss of, say, Grayscale8 is on both sides. It also serves as the
        // copy that shows the input was not changed.
        const std::vector<uint8_t> before = toRgba(picture);

        std::vector<uint8_t> engine(size_t(c.out.width()) * c.out.height() * 4);
        ASSERT_EQ(ZQOpenglRenderBlurBackground(fill, engine.data(), c.out.width(), c.out.height(), 4,
                                               before.data(), c.in.width(), c.in.height()),
                  1);
        const auto result = Bridge::renderBlurBackground(fill, picture, QSizeF(c.out), kept);
        ASSERT_TRUE(result.rendered);
        ASSERT_EQ(result.image.size(), c.out);
        EXPECT_EQ(maxDifference(toRgba(result.image), engine), 0);
        EXPECT_EQ(toRgba(picture), before) << "the input stays as it was";
        // Leaving the iteration destroys the result, and with it the last reference this test has
        // to the picture.
        if (!hold) continue;
        // Copying a QImage shares its pixels, so a later fill writing into this memory would show
        // in the held picture. The engine's bytes are stored at the same index for the check after
        // the loop.
        held.push_back(result.image);
        expected.push_back(engine);
    }
    ZQOpenglDestroyBlurBackground(fill);
    // A picture still held is never written over by a later fill through the same bitmaps.
    for (size_t k = 0; k < held.size(); ++k) EXPECT_EQ(maxDifference(toRgba(held[k]), expected[k]), 0) << k;
}

TEST(BridgeRender, MismatchedSizesAreRefusedWithTheUnchangedFrame) {
    REQUIRE_BRIDGE_ENGINE();
    const auto from = noiseRgba(kW, kH, 6), to = noiseRgba(kW, kH, 7);
    const QImage fromImage = toImage(from, kW, kH);
    ZQOpenglHandle h = Bridge::createGLTransitionWithTransitionType(2);
    ASSERT_NE(h, nullptr);

    // The target is 36 pixels wide against 37. The source is a complete picture, so it can be
    // answered as it is.
    const auto images = Bridge::transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
        h, fromImage, toImage(noiseRgba(kW - 1, kH, 7), kW - 1, kH), 1.0, 2.0);
    EXPECT_FALSE(images.rendered);
    EXPECT_EQ(images.image, fromImage);

    // One pixel short: 3104 bytes of 3108. Only the target is affected, so the answer is still the
    // source frame.
    const std::vector<uint8_t> shortTo(to.begin(), to.end() - 4);
    const auto shortTarget =
        Bridge::transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
            h, from, shortTo, 1.0, 2.0, QSizeF(kW, kH));
    EXPECT_FALSE(shortTarget.rendered);
    EXPECT_EQ(toRgba(shortTarget.image), from);

    // With the source itself too short there is no whole frame to answer, so the image is null.
    // Callers must be ready for that.
    const std::vector<uint8_t> shortFrom(from.begin(), from.end() - 4);
    const auto shortSource =
        Bridge::transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
            h, shortFrom, to, 1.0, 2.0, QSizeF(kW, kH));
    EXPECT_FALSE(shortSource.rendered);
    EXPECT_TRUE(shortSource.image.isNull());

    // A size larger than the bitmaps would read past them: refused too.
    const auto larger =
        Bridge::transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
            h, from, to, 1.0, 2.0, QSizeF(kW, kH + 1));
    // 37 x 22 needs 3256 bytes and the bitmaps have 3108.
    EXPECT_FALSE(larger.rendered);
    Bridge::destroyGLTransition(h);
}

TEST(BridgeHandles, HandleGivenUpDuringAFrameIsDestroyedAfterThatFrame) {
    REQUIRE_BRIDGE_ENGINE();
    auto releaser = ZQGLDeferredReleaser::sharedInstance();
    const auto from = noiseRgba(kW, kH, 8), to = noiseRgba(kW, kH, 9);
    // Drawn before the frame opens; its handle is destroyed directly and never reaches the
    // releaser, so the pending counts below are not disturbed.
    const auto expected = directTransition(2, from, to, 2.0f, 0.9f);
    ZQOpenglHandle h = Bridge::createGLTransitionWithTransitionType(2);
    ASSERT_NE(h, nullptr);
    {
        // Opened before the handle is given up: with no frame running the releaser destroys a
        // handle at once, and the draw below would use a dead one. Without an argument the scope
        // counts on the shared releaser.
        ZQGLDeferredReleaser::FrameScope frame;
        ZQAVGLHandleReleaser::giveUpTransition(h);  // what a clip does when its transition changes
        EXPECT_EQ(releaser->pendingCount(), 1u);
        // Still alive: the frame draws with it to the end.
        const auto result = Bridge::
            transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
                h, from, to, 0.9, 2.0, QSizeF(kW, kH));
        ASSERT_TRUE(result.rendered);
        EXPECT_EQ(maxDifference(toRgba(result.image), expected), 0);
    }
    // The end of the scope closed the only open frame, which let the handle go. It must not be
    // destroyed here a second time.
    EXPECT_EQ(releaser->pendingCount(), 0u);
}

// The clip owns the handles once they are set, so the test does not destroy them itself.
TEST(BridgeHandles, ClipDestroyedDuringAFrameReleasesItsHandlesAfterThatFrame) {
    REQUIRE_BRIDGE_ENGINE();
    auto releaser = ZQGLDeferredReleaser::sharedInstance();
    auto clip =
        ZQAVPhotoItem::create(QUrl::fromLocalFile(testsupport::fixture("picture.png")), media::Time::zero());
    ASSERT_TRUE(clip);
    ZQOpenglHandle transition = Bridge::createGLTransitionWithTransitionType(3);
    ZQOpenglHandle filter = Bridge::createGLFilterWithFillterType(17);
    ASSERT_TRUE(transition && filter);
    clip->setGlTransition(transition);
    clip->setGlFilter(filter);
    const auto in = noiseRgba(kW, kH, 10);
    {
        ZQGLDeferredReleaser::FrameScope frame;
        // Copied out first, as a renderer would hold it, because the clip is gone after the next
        // line.
        ZQOpenglHandle inUse = clip->glFilter();
        clip.reset();
        // One for the transition and one for the filter: the clip's end gives up both.
        EXPECT_EQ(releaser->pendingCount(), 2u);
        // Drawing with the copied handle succeeds only because its destruction waits for the
        // frame.
        EXPECT_TRUE(Bridge::filterWithGLTransition(inUse, toImage(in, kW, kH), 1.0f, 0.0f).rendered);
    }
    EXPECT_EQ(releaser->pendingCount(), 0u);
}
