/*
 * Checks whole composed frames: how clips are fitted, what shows where no clip or source frame
 * exists, what goes into the edit log, and how requests end. Most tests fill a Timeline, put a
 * compositor on it and call compose(), which returns a finished frame. Tests that need one context
 * for several frames, the request's status, the queue or a render target build those parts by
 * hand. Source frames are keyed by track ID, with 1 for the main track.
 */
#include "CompositorTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"

#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using namespace compositortest;

namespace {


// The edit log of one test in a folder of its own; turned off again at the end.
class EditLogFile {
  public:
    // dir_ is a member, so the folder already exists when this body runs.
    EditLogFile() { ZQAVEditLog::setEditLogPath(dir_.filePath(QStringLiteral("edit.log"))); }
    // The body runs before dir_ is destroyed, so logging has left the file before its folder is
    // removed.
    ~EditLogFile() { ZQAVEditLog::setEditLogPath(QString()); }
    int count(const QString& text) const {
        QFile file(dir_.filePath(QStringLiteral("edit.log")));
        // A log that was not created counts as 0, the same as one without the text.
        if (!file.open(QIODevice::ReadOnly)) return 0;
        // Counts occurrences, not lines, and reads the file afresh on each call, so a test can
        // compare counts before and after a step.
        return int(QString::fromUtf8(file.readAll()).count(text));
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace

TEST(CompositorFrame, ClipsAreFittedIntoEveryRenderSizeWithBarsWhereTheyBelong) {
    struct Case {
        QSize source, render;
        QPointF inside, bar;  // fractions of the frame; bar < 0: none
    };
    // 320x240 into 160x90 becomes 120x90 with 20 black columns on each side, and 0.05 probes
    // column 8. 180x320 is about 50 wide there, so 0.2, column 32, is still bar. Into 90x160 the
    // 4:3 frame is about 67 high, and 0.1 probes row 16 of the bar above.
    const Case cases[] = {
        {{320, 240}, {160, 90}, {0.5, 0.5}, {0.05, 0.5}},  // 4:3 into 16:9: bars left and right
        {{180, 320}, {160, 90}, {0.5, 0.5}, {0.2, 0.5}},   // portrait: wide bars
        {{320, 240}, {90, 160}, {0.5, 0.5}, {0.5, 0.1}},   // into portrait: bars above and below
        {{641, 361}, {160, 90}, {0.5, 0.5}, {-1, -1}},     // odd size: fills the frame
        {{1920, 1080}, {160, 90}, {0.5, 0.5}, {-1, -1}},
    };
    for (const Case& c : cases) {
        Timeline timeline;
        // The clip's file is the same in each case; it is the size of the source frame handed in
        // that varies.
        timeline.addVideo(2.0);
        auto compositor = makeCompositor(timeline);
        const QImage frame = compose(*compositor, 0.5, {{1, solid(c.source, Qt::green)}}, c.render);
        ASSERT_EQ(frame.size(), c.render);
        EXPECT_TRUE(sameColour(pixelAt(frame, c.inside.x(), c.inside.y()), Qt::green)) << c.source.width();
        // Without bars the probe moves to pixel (1, 1), which must already belong to the clip.
        if (c.bar.x() >= 0)
            EXPECT_TRUE(sameColour(pixelAt(frame, c.bar.x(), c.bar.y()), Qt::black)) << c.source.width();
        else
            EXPECT_TRUE(sameColour(pixelAt(frame, 0.01, 0.02), Qt::green)) << c.source.width();
    }
}

TEST(CompositorFrame, TimeWithoutMainClipIsBlackAndFiltersLeaveItAlone) {
    Timeline timeline;
    timeline.addVideo(1.0);
    // The filter covers 1.5 s to 2.5 s and the frame is taken at 2.0 s, after the clip's end at 1
    // s. Were the filter applied to the empty frame, its black would turn white.
    timeline.addFilter(9, 1.5, 1.0);  // colour invert where no main clip lies
    auto compositor = makeCompositor(timeline);
    const QImage frame = compose(*compositor, 2.0, {{1, solid({320, 240}, Qt::green)}}, kRender);
    EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::black, 0));

    // No clip was added, so the compositor meets a main track with nothing in it.
    Timeline empty;
    auto other = makeCompositor(empty);
    EXPECT_TRUE(sameColour(pixelAt(compose(*other, 0.0, {}, kRender), 0.5, 0.5), Qt::black, 0));
}

TEST(CompositorFrame, MissingSourceFrameGivesBlackAndOneLogLinePerRun) {
    // Declared first and so destroyed last: the log path stays set until the compositor is gone.
    EditLogFile log;
    Timeline timeline;
    timeline.addVideo(3.0);
    auto compositor = makeCompositor(timeline);
    const QHash<int, QImage> present{{1, solid({320, 240}, Qt::green)}};
    // Five frames from 0.1 s to about 0.23 s, all inside the clip and all without a source frame,
    // form one run and must leave a single line.
    for (int i = 0; i < 5; ++i) {
        const QImage frame = compose(*compositor, 0.1 + i / 30.0, {}, kRender);
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::black, 0));
    }
    EXPECT_EQ(log.count(QStringLiteral("track pixbuffer nil")), 1);
    // A frame that has its source ends the run, so the next missing one is reported again.
    EXPECT_TRUE(sameColour(pixelAt(compose(*compositor, 0.5, present, kRender), 0.5, 0.5), Qt::green));
    compose(*compositor, 0.6, {}, kRender);  // a new run of missing frames
    EXPECT_EQ(log.count(QStringLiteral("track pixbuffer nil")), 2);
    // The clip's file name has to be logged too; other lines may also contain it, hence at least 2
    // and not exactly 2.
    EXPECT_TRUE(log.count(QStringLiteral("clip_noaudio.mp4")) >= 2);
}

TEST(CompositorFrame, SizeLineOfEveryFrameIsRateLimited) {
    EditLogFile log;
    Timeline timeline;
    timeline.addVideo(3.0);
    auto compositor = makeCompositor(timeline);
    for (int i = 0; i < 20; ++i) compose(*compositor, i / 30.0, {{1, solid({320, 240}, Qt::green)}}, kRender);
    // 320x240 fitted into 160x90 is 120x90, the size in the line. Twenty frames of that size give
    // one line.
    EXPECT_EQ(log.count(QStringLiteral("mainImageRef size 120 90")), 1);
    // A different size is reported at once.
    compose(*compositor, 1.0, {{1, solid({90, 160}, Qt::green)}}, kRender);
    // 90x160 is scaled by 0.5625, and its width of 50.6 is logged as 50.
    EXPECT_EQ(log.count(QStringLiteral("mainImageRef size 50 90")), 1);
}

// Frames of one render context reuse the memory of frames let go: a clip covering the whole frame is
// copied as it is, and a later frame that leaves part of its area undrawn (bars, no clip, a missing source
// frame) shows black there, never what an earlier frame left in that memory.
TEST(CompositorFrame, FramesOfOneContextShowNothingOfTheFramesBeforeThem) {
    Timeline timeline;
    timeline.addVideo(2.0);
    auto compositor = makeCompositor(timeline);
    // The clip's file is 4:3: a 4:3 frame covers a 4:3 render size pixel for pixel.
    const QSize render(160, 120);
    // One context serves all steps. compose() makes a new one on each call, which would leave no
    // earlier frame's memory to reuse.
    const auto context = media::VideoCompositionRenderContext::create(render);
    compositor->renderContextChanged(context);
    const auto composeIn = [&](double time, const QHash<int, QImage>& sources) {
        QImage frame;
        compositor->finishCompositionRequest(std::make_shared<media::VideoCompositionRequest>(
            sec(time), context, nullptr, sources, [&frame](media::VideoCompositionRequest::Result result) {
                frame = result.frame;
            }));
        // Returned without a copy, unlike in compose(): the frame holds on to the context's memory
        // until the step below lets it go, and only then can the next frame take it over.
        return frame;
    };
    QImage covering = solid(render, Qt::green);
    // A single pixel of another colour shows that the clip was copied in place, since scaling or
    // shifting would blend or move it.
    covering.setPixel(3, 4, qRgb(10, 200, 30));
    struct Step {
        const char* name;
        double time;
        QHash<int, QImage> sources;
        QPointF black;  // a place that must be black; x < 0: none
    };
    // Each step that must show black comes right after one that filled the whole frame with the
    // clip, so leftover memory would appear as green. The portrait frame is about 67 columns wide
    // out of 160, so 0.05 lies in its bar; 3.0 s is past the clip's end at 2 s.
    const Step steps[] = {
        {"covering clip", 0.5, {{1, covering}}, {-1, -1}},
        {"portrait clip with bars", 0.6, {{1, solid({90, 160}, Qt::green)}}, {0.05, 0.5}},
        {"covering clip again", 0.7, {{1, covering}}, {-1, -1}},
        {"no source frame", 0.8, {}, {0.5, 0.5}},
        {"covering clip once more", 0.9, {{1, covering}}, {-1, -1}},
        {"after the clip's end", 3.0, {{1, covering}}, {0.5, 0.5}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QImage frame = composeIn(step.time, step.sources);
        ASSERT_EQ(frame.size(), render);
        if (step.black.x() < 0) {
            EXPECT_EQ(frame.pixel(3, 4), qRgb(10, 200, 30));
            EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::green, 0));
        } else {
            EXPECT_TRUE(sameColour(pixelAt(frame, step.black.x(), step.black.y()), Qt::black, 0));
            // sameColour leaves alpha out, so the opacity of the undrawn area is checked
            // separately.
            EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 255);
        }
    }
    EXPECT_GT(context->idleBufferCount(), 0);  // the frames' memory went back for reuse
}

TEST(CompositorFrame, NoOutputBufferFinishesTheRequestWithAnError) {
    Timeline timeline;
    timeline.addVideo(1.0);
    auto compositor = makeCompositor(timeline);
    // An invalid render size leaves the context without a buffer to give out.
    auto context = media::VideoCompositionRenderContext::create(QSize());
    // Empty until the callback runs, which tells a request that was never finished from one that
    // failed. compose() would return a null image for both.
    std::optional<media::VideoCompositionRequest::Result::Status> status;
    auto request = std::make_shared<media::VideoCompositionRequest>(
        sec(0.5), context, nullptr, QHash<int, QImage>{{1, solid({320, 240}, Qt::green)}},
        [&](media::VideoCompositionRequest::Result result) { status = result.status; });
    compositor->finishCompositionRequest(request);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, media::VideoCompositionRequest::Result::Status::Failed);
}

TEST(CompositorFrame, QueuedRequestsFinishOnTheRenderingQueueThroughTheFactory) {
    Timeline timeline;
    timeline.addVideo(2.0);
    ZQAVVideoCompositorSetup setup;
    setup.trackStore = &timeline.store;
    std::shared_ptr<media::VideoCompositor> compositor = ZQAVVideoCompositor::factory(setup)();
    ASSERT_NE(compositor, nullptr);
    auto context = media::VideoCompositionRenderContext::create(kRender);
    compositor->renderContextChanged(context);

    // The callbacks use these three by reference from the rendering queue, so they have to live
    // until the last request has finished.
    std::mutex mutex;
    std::condition_variable done;
    QList<QImage> frames;
    for (int i = 0; i < 3; ++i) {
        auto request = std::make_shared<media::VideoCompositionRequest>(
            sec(0.1 * i), context, nullptr, QHash<int, QImage>{{1, solid({320, 240}, Qt::blue)}},
            [&](media::VideoCompositionRequest::Result result) {
                std::lock_guard lock(mutex);
                frames.append(result.frame.copy());
                // Notified with the mutex still held, so the waiting test cannot go on and destroy
                // the condition variable during the call.
                done.notify_all();
            });
        compositor->startVideoCompositionRequest(request);
    }
    compositor.reset();  // queued frames keep what they need
    std::unique_lock lock(mutex);
    // The predicate also covers frames that finished before the wait began. The 30 s only keep a
    // stuck queue from hanging the test.
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return frames.size() == 3; }));
    for (const QImage& frame : frames) EXPECT_TRUE(sameColour(pixelAt(frame, 0.5, 0.5), Qt::blue));
}

TEST(CompositorFrame, PictureInPictureFramesGoToTheClipOfTheirTime) {
    Timeline timeline;
    timeline.addVideo(4.0);
    const auto first = timeline.addStack(1.0, 1.0);
    const auto second = timeline.addStack(2.0, 1.0);
    // The clips cover 1 s to 2 s and 2 s to 3 s, so they fit on one track. Their frames then
    // arrive under the same ID, and only the time can tell which clip a frame belongs to.
    ASSERT_EQ(first->trackID(), second->trackID());
    const int stackTrack = first->trackID();

    ZQAVVideoCompositorSetup setup;
    setup.trackStore = &timeline.store;
    // makeCompositor sets no render target, so the setup is filled here with a target of its own,
    // by which the frames are looked up below.
    setup.renderTarget = ZQAVContentLayer::makeRenderTarget();
    auto compositor = ZQAVVideoCompositor::create(setup);
    const QImage main = solid({320, 240}, Qt::red);

    const QImage at15 =
        compose(*compositor, 1.5, {{1, main}, {stackTrack, solid({80, 60}, Qt::green)}}, kRender);
    EXPECT_TRUE(sameColour(pixelAt(at15, 0.5, 0.5), Qt::red));  // not drawn into the frame
    // The instant the first clip ends and the second begins belongs to the second.
    compose(*compositor, 2.0, {{1, main}, {stackTrack, solid({80, 60}, Qt::blue)}}, kRender);

    const auto target = setup.renderTarget;
    // The first clip still answers at 2.0 s with the green frame it got at 1.5 s. Blue here would
    // mean that the frame at the boundary had gone to the wrong clip.
    const auto firstAt2 = first->contentLayer()->frameForTarget(target, 2.0);
    const auto secondAt2 = second->contentLayer()->frameForTarget(target, 2.0);
    ASSERT_TRUE(firstAt2.has_value());
    ASSERT_TRUE(secondAt2.has_value());
    EXPECT_TRUE(sameColour(pixelAt(*firstAt2, 0.5, 0.5), Qt::green));
    EXPECT_TRUE(sameColour(pixelAt(*secondAt2, 0.5, 0.5), Qt::blue));
    // The second clip's only frame is from 2.0 s, so it has nothing to show for an earlier time.
    EXPECT_FALSE(second->contentLayer()->frameForTarget(target, 1.9).has_value());
    // Frames are stamped for this compositor's target only.
    EXPECT_FALSE(
        first->contentLayer()->frameForTarget(ZQAVContentLayer::kPlayerRenderTarget, 1.5).has_value());
}
