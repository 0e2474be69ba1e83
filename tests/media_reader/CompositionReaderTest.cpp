#include "platform/media/CompositionReader.h"
#include "platform/media/DecoderPool.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <mutex>

using namespace readertest;
using media::Composition;
using media::CompositionReader;
using media::MediaType;
using media::Time;

namespace {

// A composition with one video track (ID 1) holding the given pieces of clip_av.mp4 one after another.
struct Piece {
    double sourceStart, sourceDuration;
    double playDuration = 0;  // 0: as long as the source piece
};

std::shared_ptr<Composition> videoComposition(const std::vector<Piece>& pieces) {
    auto clip = asset("clip_av.mp4");
    auto composition = Composition::create();
    auto track = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    const int videoID = firstTrackID(*clip, MediaType::Video);
    for (const Piece& p : pieces) {
        const Time at = track->end();
        EXPECT_FALSE(track->insertTimeRange(R(p.sourceStart, p.sourceDuration), clip, videoID, at));
        if (p.playDuration > 0) {
            EXPECT_FALSE(
                track->scaleTimeRange(media::TimeRange::make(at, S(p.sourceDuration)), S(p.playDuration)));
        }
    }
    return composition;
}

int frameNumberAt(CompositionReader& reader, const Time& t) {
    const auto picture = reader.frameAtTime(t);
    EXPECT_TRUE(picture.error.isNull()) << picture.error.toString().toStdString();
    return frameNumber(picture.image);
}

// Records every request and draws the frame of track 1 (if any) into the output.
class RecordingCompositor : public media::VideoCompositor {
  public:
    struct Seen {
        Time time;
        QSize size;
        QList<int> trackIDs;
        QSize sourceSize;  // of track 1's frame
    };
    void renderContextChanged(const std::shared_ptr<media::VideoCompositionRenderContext>& context) override {
        std::lock_guard lock(mutex);
        contextSizes.append(context->size());
    }
    void startVideoCompositionRequest(
        const std::shared_ptr<media::VideoCompositionRequest>& request) override {
        {
            std::lock_guard lock(mutex);
            seen.push_back({request->compositionTime(), request->renderContext()->size(),
                            request->sourceTrackIDs(), request->sourceFrameByTrackID(1).size()});
            sources.push_back(request->sourceFrameByTrackID(1));
        }
        if (mode == Mode::Fail) return request->finishWithError(core::Error("test", 7, "refused"));
        if (mode == Mode::Cancel) return request->finishCancelledRequest();
        if (mode == Mode::Drop) return;
        QImage out = request->renderContext()->newPixelBuffer();
        QPainter(&out).drawImage(0, 0, request->sourceFrameByTrackID(1));
        request->finishWithComposedVideoFrame(out);
    }
    // Half the render size when asked to: the size it would draw the sources at.
    QSize sourceSizeForRenderSize(const QSize& pictureSize, const QSize& renderSize) const override {
        return halfSizeSources ? renderSize / 2 : pictureSize;
    }
    enum class Mode { Draw, Fail, Cancel, Drop } mode = Mode::Draw;
    bool halfSizeSources = false;
    std::mutex mutex;
    std::vector<Seen> seen;
    std::vector<QImage> sources;
    QList<QSize> contextSizes;
};

}  // namespace

TEST(CompositionReader, FrameNIsFrameNReadInOrder) {
    auto reader = CompositionReader::create(videoComposition({{0, 2}}));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->renderSize(), QSize(320, 240));
    for (int k = 0; k < 60; ++k) EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), k) << "frame " << k;
    // Mid-frame times show the frame that started before them.
    EXPECT_EQ(frameNumberAt(*reader, Time::make(2 * 40 + 1, 60)), 40);
}

TEST(CompositionReader, SourceFramesAreBgraAtNaturalSize) {
    auto reader = CompositionReader::create(videoComposition({{0, 2}}));
    const auto frames = reader->sourceFramesAtTime(frameTime(12));
    ASSERT_EQ(frames.size(), 1);
    const media::VideoFrame& frame = frames.value(1);
    EXPECT_EQ(frame.image.size(), QSize(320, 240));
    EXPECT_EQ(frame.image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(frame.time, frameTime(12));
    EXPECT_EQ(frameNumber(frame.image), 12);
}

TEST(CompositionReader, ExactFrameAfterSeeksBothWays) {
    auto reader = CompositionReader::create(videoComposition({{0, 2}}));
    for (int k : {50, 10, 45, 3, 59, 0, 31, 30, 29, 58}) EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), k);
}

// Jumps back and forth between the stretches of the clip between key frames (every 15 frames): each
// stretch read last keeps its decoder where it stopped, and a jump further into it goes on from there.
// Every frame is the one asked for, and the reader holds no more decoders than its bound.
TEST(CompositionReader, JumpsBetweenKeyFrameStretchesGiveExactFramesWithinTheDecoderBound) {
    ASSERT_EQ(CompositionReader::decodersForPictureSize(QSize(320, 240)), CompositionReader::kMaxDecodersPerTrack);
    media::DecoderPool& pool = media::DecoderPool::shared();
    pool.clear();
    {
        // Read in order: one decoder does it all.
        auto reader = CompositionReader::create(videoComposition({{0, 2}}));
        for (int k = 0; k < 60; ++k) ASSERT_EQ(frameNumberAt(*reader, frameTime(k)), k) << k;
    }
    EXPECT_EQ(pool.idleCount(), 1);
    pool.clear();
    {
        auto reader = CompositionReader::create(videoComposition({{0, 2}}));
        const int asked[] = {20, 50, 22, 52, 25, 55, 5, 24, 54, 57, 8, 21, 35, 29, 59, 0, 14, 44, 46, 16};
        for (int k : asked) EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), k) << "frame " << k;
    }
    EXPECT_EQ(pool.idleCount(), CompositionReader::kMaxDecodersPerTrack);
    pool.clear();
}

// How many decoders a track keeps: a few for small pictures, one where their reference pictures would
// take more than the budget.
TEST(CompositionReader, DecodersPerTrackStayWithinTheirMemoryBudget) {
    const int most = CompositionReader::kMaxDecodersPerTrack;
    const struct {
        QSize size;
        int decoders;
    } cases[] = {{QSize(320, 240), most}, {QSize(640, 360), most}, {QSize(960, 540), 2}, {QSize(1280, 720), 1},
                 {QSize(1920, 1080), 1},  {QSize(3840, 2160), 1},  {QSize(), 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompositionReader::decodersForPictureSize(c.size), c.decoders) << c.size.width();
        // What they hold, at 24 pictures of 1.5 bytes a pixel each, fits the budget when there is more than one.
        if (c.decoders > 1) {
            EXPECT_LE(qsizetype(c.decoders) * c.size.width() * c.size.height() * 3 / 2 * 24,
                      CompositionReader::kJumpDecoderBytes);
        }
    }
}

// Steady runs (the reader decodes each next frame while the compositor draws) broken by jumps back and
// forth, by a change of step and by the end: every frame is the one asked for.
TEST(CompositionReader, SteadyRunsBrokenByJumpsGiveExactFrames) {
    auto reader = CompositionReader::create(videoComposition({{0, 2}}));
    std::vector<int> asked;
    for (int k = 0; k < 10; ++k) asked.push_back(k);
    for (int k : {5, 6, 7, 40, 41, 20, 22, 24, 26, 25, 57, 58, 59, 0, 1}) asked.push_back(k);
    for (int k : asked) EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), k) << "frame " << k;
}

TEST(CompositionReader, DoubleSpeedShowsEverySecondFrame) {
    auto reader = CompositionReader::create(videoComposition({{0, 2, 1}}));
    EXPECT_EQ(reader->duration(), S(1));
    for (int k = 0; k < 30; ++k) EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), 2 * k) << "frame " << k;
}

TEST(CompositionReader, HalfSpeedShowsEachFrameTwice) {
    auto reader = CompositionReader::create(videoComposition({{0.5, 0.5, 1}}));
    for (int k = 0; k < 30; ++k) EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), 15 + k / 2) << "frame " << k;
}

TEST(CompositionReader, FileUsedTwiceGivesExactFramesOnBothSidesOfTheCut) {
    // Second half of the clip, then its first half, on one track.
    auto reader = CompositionReader::create(videoComposition({{1, 1}, {0, 1}}));
    for (int k = 25; k < 35; ++k)
        EXPECT_EQ(frameNumberAt(*reader, frameTime(k)), k < 30 ? 30 + k : k - 30) << k;
    EXPECT_EQ(frameNumberAt(*reader, frameTime(29)), 59);
    EXPECT_EQ(frameNumberAt(*reader, frameTime(30)), 0);
    EXPECT_EQ(frameNumberAt(*reader, frameTime(0)), 30);
}

TEST(CompositionReader, EmptySegmentHasNoSourceFrameAndShowsBlack) {
    auto composition = videoComposition({{0, 1}});
    ASSERT_FALSE(composition->trackWithTrackID(1)->insertEmptyTimeRange(R(0, 1)));
    auto reader = CompositionReader::create(composition);
    EXPECT_TRUE(reader->sourceFramesAtTime(S(0.5)).isEmpty());
    const auto picture = reader->frameAtTime(S(0.5));
    ASSERT_TRUE(picture.error.isNull());
    EXPECT_EQ(picture.image.pixel(160, 120), qRgb(0, 0, 0));
    EXPECT_EQ(frameNumberAt(*reader, S(1)), 0);
    // Past the end there is nothing to show either.
    EXPECT_TRUE(reader->sourceFramesAtTime(S(5)).isEmpty());
}

TEST(CompositionReader, ReaderWorksOnItsOwnCopy) {
    auto composition = videoComposition({{0, 2}});
    auto reader = CompositionReader::create(composition);
    ASSERT_FALSE(composition->trackWithTrackID(1)->removeTimeRange(R(0, 1)));
    EXPECT_EQ(frameNumberAt(*reader, frameTime(3)), 3);
    EXPECT_EQ(reader->duration(), S(2));
}

TEST(CompositionReader, CompositorGetsOneRequestPerFrameWithSourcesByTrack) {
    auto composition = videoComposition({{0, 2}});
    // A second video track (picture in picture) with the clip from 0.5 s.
    auto clip = asset("clip_av.mp4");
    auto pip = composition->addMutableTrackWithMediaType(MediaType::Video, 7);
    ASSERT_FALSE(pip->insertTimeRange(R(1, 1), clip, firstTrackID(*clip, MediaType::Video), S(0.5)));

    auto compositor = std::make_shared<RecordingCompositor>();
    auto video = media::VideoComposition::create();
    video->setRenderSize(QSize(640, 360));
    video->setInstructions({media::VideoCompositionInstruction::create()});
    video->setCustomVideoCompositorFactory([compositor] { return compositor; });
    auto reader = CompositionReader::create(composition, video);

    for (int k : {0, 20, 40}) {
        const auto picture = reader->frameAtTime(frameTime(k));
        ASSERT_TRUE(picture.error.isNull());
        EXPECT_EQ(picture.image.size(), QSize(640, 360));
        EXPECT_EQ(frameNumber(picture.image), k);
    }
    ASSERT_EQ(compositor->seen.size(), 3u);
    EXPECT_EQ(compositor->seen[0].time, frameTime(0));
    EXPECT_EQ(compositor->seen[0].trackIDs, QList<int>{1});
    auto ids = compositor->seen[1].trackIDs;
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{1, 7}));
    EXPECT_EQ(compositor->seen[2].size, QSize(640, 360));
    EXPECT_EQ(compositor->contextSizes, QList<QSize>{QSize(640, 360)});
    EXPECT_EQ(frameNumber(reader->sourceFramesAtTime(frameTime(20)).value(7).image), 35);

    // An instruction that asks only for track 7 gets only track 7.
    auto only7 = media::VideoCompositionInstruction::create();
    only7->setRequiredSourceTrackIDs(QList<int>{7});
    video->setInstructions({only7});
    auto reader7 = CompositionReader::create(composition, video);
    EXPECT_EQ(reader7->sourceFramesAtTime(frameTime(20)).keys(), QList<int>{7});
}

// A compositor that draws its sources smaller than they are gets them at that size, scaled while they are
// converted: in steady runs (decoded ahead), after jumps and when the frame size changes between calls. The
// picture is the full one scaled down. One that does not ask gets them as decoded.
TEST(CompositionReader, SourcesComeAtTheSizeTheCompositorDrawsThemAt) {
    auto compositor = std::make_shared<RecordingCompositor>();
    compositor->halfSizeSources = true;
    auto video = media::VideoComposition::create();
    video->setRenderSize(QSize(320, 240));
    video->setCustomVideoCompositorFactory([compositor] { return compositor; });
    auto reader = CompositionReader::create(videoComposition({{0, 2}}), video);
    const auto natural = CompositionReader::create(videoComposition({{0, 2}}));
    struct Call {
        int frame;
        QSize renderSize;
    };
    const std::vector<Call> calls = {{0, {320, 240}},  {1, {320, 240}},  {2, {320, 240}}, {3, {200, 150}},
                                     {4, {200, 150}},  {40, {200, 150}}, {12, {320, 240}}, {13, {320, 240}}};
    for (const Call& call : calls) {
        SCOPED_TRACE(call.frame);
        const auto picture = reader->videoFrameAt(frameTime(call.frame), call.renderSize);
        ASSERT_TRUE(picture.error.isNull());
        const QImage source = compositor->sources.back();
        ASSERT_EQ(source.size(), call.renderSize / 2);
        const QImage expected = natural->sourceFramesAtTime(frameTime(call.frame))
                                    .value(1)
                                    .image.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                sum += std::abs(qGray(source.pixel(x, y)) - qGray(expected.pixel(x, y)));
        EXPECT_LE(sum / (source.width() * source.height()), 1.5);
        // The frame number block (32 pixels wide in the clip), inside its edges.
        const int block = 32 * source.width() / 320 - 1;
        double grey = 0;
        for (int y = 1; y < block; ++y)
            for (int x = 1; x < block; ++x) grey += qGray(source.pixel(x, y));
        EXPECT_EQ(std::lround(grey / ((block - 1) * (block - 1)) * 219.0 / (255.0 * 3.0)), call.frame);
    }
    EXPECT_EQ(compositor->seen.size(), calls.size());

    compositor->halfSizeSources = false;
    auto asDecoded = CompositionReader::create(videoComposition({{0, 2}}), video);
    ASSERT_TRUE(asDecoded->frameAtTime(frameTime(5)).error.isNull());
    EXPECT_EQ(compositor->sources.back().size(), QSize(320, 240));
}

TEST(CompositionReader, CompositorFailuresBecomeErrors) {
    auto compositor = std::make_shared<RecordingCompositor>();
    auto video = media::VideoComposition::create();
    video->setRenderSize(QSize(64, 48));
    video->setCustomVideoCompositorFactory([compositor] { return compositor; });
    auto reader = CompositionReader::create(videoComposition({{0, 1}}), video);
    for (auto mode : {RecordingCompositor::Mode::Fail, RecordingCompositor::Mode::Cancel,
                      RecordingCompositor::Mode::Drop}) {
        compositor->mode = mode;
        const auto picture = reader->frameAtTime(S(0.1));
        EXPECT_TRUE(picture.image.isNull());
        EXPECT_FALSE(picture.error.isNull());
    }
    compositor->mode = RecordingCompositor::Mode::Draw;
    EXPECT_TRUE(reader->frameAtTime(S(0.1)).error.isNull());
    EXPECT_FALSE(reader->frameAtTime(Time::invalid()).error.isNull());

    // Instructions that cover only the first half leave the second without one.
    auto firstHalf = media::VideoCompositionInstruction::create();
    firstHalf->setTimeRange(R(0, 0.5));
    video->setInstructions({firstHalf});
    auto partial = CompositionReader::create(videoComposition({{0, 1}}), video);
    EXPECT_TRUE(partial->frameAtTime(S(0.25)).error.isNull());
    EXPECT_FALSE(partial->frameAtTime(S(0.75)).error.isNull());
}

TEST(CompositionReader, AnimationToolDrawsOverExportFramesOnly) {
    class RedCorner : public media::AnimationTool {
      public:
        void renderOverFrame(QImage& frame, const Time& time) override {
            times.push_back(time);
            QPainter(&frame).fillRect(QRect(frame.width() - 10, 0, 10, 10), Qt::red);
        }
        std::vector<Time> times;
    };
    auto tool = std::make_shared<RedCorner>();
    auto video = media::VideoComposition::create();
    video->setAnimationTool(tool);
    auto reader = CompositionReader::create(videoComposition({{0, 1}}), video);
    EXPECT_EQ(reader->renderSize(), QSize(320, 240));  // taken from the source when not set

    const auto plain = reader->frameAtTime(frameTime(5));
    EXPECT_NE(plain.image.pixel(315, 5), qRgb(255, 0, 0));
    EXPECT_TRUE(tool->times.empty());

    const auto exported = reader->videoFrameAt(frameTime(5), QSize(160, 120));
    ASSERT_TRUE(exported.error.isNull());
    EXPECT_EQ(exported.image.size(), QSize(160, 120));
    EXPECT_EQ(exported.image.pixel(155, 5), qRgb(255, 0, 0));
    ASSERT_EQ(tool->times.size(), 1u);
    EXPECT_EQ(tool->times[0], frameTime(5));
}

TEST(CompositionReader, DescribesItselfAsAFrameSource) {
    auto composition = videoComposition({{0, 2}});
    auto reader = CompositionReader::create(composition);
    EXPECT_TRUE(reader->hasVideo());
    EXPECT_FALSE(reader->hasAudio());
    EXPECT_EQ(reader->duration(), S(2));
    EXPECT_FALSE(reader->frameDuration().isValid());
    EXPECT_EQ(CompositionReader::create(nullptr), nullptr);
    auto empty = CompositionReader::create(Composition::create());
    EXPECT_FALSE(empty->hasVideo());
    EXPECT_FALSE(empty->frameAtTime(S(0)).error.isNull());  // nothing gives it a size
}
