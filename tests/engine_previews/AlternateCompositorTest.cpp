// The alternate compositor: a transition window of the clip's own length drawn only towards a next clip,
// CPU transitions spread over that length, each clip's own GPU filter through a handle of this compositor
// (made again when the code changes, the old one destroyed), and black where no main clip lies.
#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositorForIos.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "platform/media/Asset.h"
#include "platform/media/Composition.h"
#include "platform/media/VideoCompositionRequest.h"

#include "BridgeTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Composes single frames with ZQAVVideoCompositorForIos, without a player, and checks their
// colours and the number of live GPU handles. PhotoTimeline lays clips end to end both in a
// ZQAVTimeLineDataManager and on composition track 1. makeCompositor points a compositor at that
// store, and compose sends it one request for one time and returns the picture. The compositor is
// kept between calls, so a test can change a clip and see in the next frame whether a handle was
// kept, replaced or given up. The store is passed as a plain pointer, so a timeline must outlive
// its compositor.
const QSize kSize(64, 36);
// The largest difference allowed in each channel: an expected 128 accepts 114 to 142.
constexpr int kTolerance = 14;

media::Time sec(double s) {
    // At 600 units a second the times used here are whole numbers, such as 2.25 s = 1350 and 2.99
    // s = 1794.
    return media::Time::makeWithSeconds(s, 600);
}

::testing::AssertionResult near(QColor actual, QColor expected) {
    // All three channels must be within the tolerance; alpha is not compared.
    if (std::abs(actual.red() - expected.red()) <= kTolerance &&
        std::abs(actual.green() - expected.green()) <= kTolerance &&
        std::abs(actual.blue() - expected.blue()) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.red() << ", " << actual.green() << ", " << actual.blue() << ") expected ("
           << expected.red() << ", " << expected.green() << ", " << expected.blue() << ")";
}

// Photo clips of solid colours end to end on a main track of their own, mirrored on composition track 1.
class PhotoTimeline {
  public:
    PhotoTimeline() {
        track1_ = composition_->addMutableTrackWithMediaType(media::MediaType::Video, 1);
        store.setVideoTrack(track1_);
        // A photo has no video track to insert, so a second of this clip fills its place on the
        // composition track.
        source_ = media::Asset::forUrl(testsupport::fixture(QStringLiteral("clip_noaudio.mp4")));
    }
    // Adds a photo clip at the current end and returns it, so that the test can set its filter or
    // transition.
    std::shared_ptr<ZQAVPhotoItem> add(QColor colour, double duration) {
        QImage picture(kSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        // Named after the start time, which gives each clip its own file: p0 for the first and p3
        // for one that starts at 3 s.
        const QString path = dir_.filePath(QStringLiteral("p%1.png").arg(end_));
        EXPECT_TRUE(picture.save(path));
        auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(path), media::TimeRange{sec(0), sec(duration)},
                                          sec(end_));
        clip->setTrackID(1);
        EXPECT_TRUE(store.addAsset(clip));
        clip->setTrackID(1);
        const auto video = source_->tracksWithMediaType(media::MediaType::Video).value(0);
        // Both track calls return an error only on failure, so an empty result is the success
        // case.
        EXPECT_FALSE(
            track1_->insertTimeRange({sec(0), sec(1)}, source_, video.trackID(), sec(end_)).has_value());
        // Stretches the inserted second to the clip's length. A second clip of 3 s goes in at 3 to
        // 4 and then fills 3 to 6. end_ may move on only after this, since both ranges start from
        // it.
        EXPECT_FALSE(track1_->scaleTimeRange({sec(end_), sec(1)}, sec(duration)).has_value());
        end_ += duration;
        store.publish();
        return clip;
    }
    // A video clip of the fixture `fixtureName`, `duration` long, its own pictures on track 1.
    std::shared_ptr<ZQAVVideoItem> addVideo(const QString& fixtureName, double duration) {
        const QString path = testsupport::fixture(fixtureName);
        auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(path), media::TimeRange{sec(0), sec(duration)},
                                          sec(end_));
        clip->setTrackID(1);
        EXPECT_TRUE(store.addAsset(clip));
        clip->setTrackID(1);
        const auto asset = media::Asset::forUrl(path);
        const auto video = asset->tracksWithMediaType(media::MediaType::Video).value(0);
        // Inserted at its own speed, without the stretching that photos get, so `duration` has to
        // lie within the fixture.
        EXPECT_FALSE(
            track1_->insertTimeRange({sec(0), sec(duration)}, asset, video.trackID(), sec(end_)).has_value());
        end_ += duration;
        store.publish();
        return clip;
    }
    ZQAVTimeLineDataManager store;

  private:
    std::shared_ptr<media::Composition> composition_ = media::Composition::create();
    std::shared_ptr<media::CompositionTrack> track1_;
    std::shared_ptr<const media::Asset> source_;
    // Holds the photo files and deletes them when the timeline goes.
    QTemporaryDir dir_;
    // End of the last clip in seconds, which is where the next one starts.
    double end_ = 0;
};

// Returns the composed frame, or a null image when the request ends in any other way. `sources`
// holds the source pictures by composition track ID; photo clips need none, as their colour comes
// from their file.
QImage compose(ZQAVVideoCompositorForIos& compositor, double time, const QHash<int, QImage>& sources = {}) {
    // Every call brings a new context, so a handle that lasts over several calls has also outlived
    // a context change.
    const auto context = media::VideoCompositionRenderContext::create(kSize);
    compositor.renderContextChanged(context);
    QImage frame;
    auto request = std::make_shared<media::VideoCompositionRequest>(
        sec(time), context, nullptr, sources, [&frame](media::VideoCompositionRequest::Result r) {
            if (r.status == media::VideoCompositionRequest::Result::Status::Composed) frame = r.frame;
        });
    // The callback writes into a local variable, so the request has to be finished by the time
    // this returns.
    compositor.finishCompositionRequest(request);
    // A deep copy, which shares no pixels with the frame that was handed to the callback.
    return frame.copy();
}

QColor centre(const QImage& frame) {
    return frame.pixelColor(frame.width() / 2, frame.height() / 2);
}

// `releaser` lets a test watch how handles are destroyed; without one the setup's field stays
// empty.
std::shared_ptr<ZQAVVideoCompositorForIos> makeCompositor(
    PhotoTimeline& timeline, std::shared_ptr<ZQGLDeferredReleaser> releaser = {}) {
    ZQAVVideoCompositorSetup setup;
    setup.trackStore = &timeline.store;
    setup.releaser = std::move(releaser);
    return ZQAVVideoCompositorForIos::create(setup);
}

}  // namespace

TEST(AlternateCompositor, TransitionRunsOverTheClipsOwnLengthTowardsItsNextClip) {
    PhotoTimeline timeline;
    // The clips cover 0 to 3 s and 3 to 6 s. With a length of 1.0 the first one's window is 2 to 3
    // s, so 2.5 s is halfway and mixes red and blue to (128, 0, 128).
    auto first = timeline.add(QColor(255, 0, 0), 3.0);
    auto second = timeline.add(QColor(0, 0, 255), 3.0);
    first->setTransitionType(1);  // dissolve
    first->setContainTransition(true);
    first->setTransitionDuration(1.0);
    second->setTransitionType(1);
    // Its window would be 5 to 6 s, which is why 5.8 s is sampled below; with nothing to go to,
    // the clip must stay pure blue.
    second->setContainTransition(true);  // but no next clip
    second->setTransitionDuration(1.0);
    timeline.store.publish();
    auto compositor = makeCompositor(timeline);

    EXPECT_TRUE(near(centre(compose(*compositor, 1.9)), QColor(255, 0, 0))) << "before the 1 s window";
    EXPECT_TRUE(near(centre(compose(*compositor, 2.0)), QColor(255, 0, 0))) << "window start";
    EXPECT_TRUE(near(centre(compose(*compositor, 2.5)), QColor(128, 0, 128))) << "halfway through the window";
    EXPECT_TRUE(near(centre(compose(*compositor, 3.2)), QColor(0, 0, 255)));
    EXPECT_TRUE(near(centre(compose(*compositor, 5.8)), QColor(0, 0, 255))) << "no next clip: drawn plainly";
    EXPECT_TRUE(near(centre(compose(*compositor, 7.0)), QColor(0, 0, 0))) << "no main clip: black";
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 0u) << "a CPU transition makes no GPU handle";
}

TEST(AlternateCompositor, AClipOfAMirroredRecordingIsDrawnMirrored) {
    // The file stores 320x180 pictures and shows them transposed: a portrait whose top-left quarter is the
    // stored top-left quarter and whose top-right quarter is the stored bottom-left one.
    PhotoTimeline timeline;
    auto clip = timeline.addVideo(QStringLiteral("clip_mirrored.mp4"), 2.0);
    auto compositor = makeCompositor(timeline);
    // Red fills the stored top left, blue the bottom left and white the right half. Transposing
    // swaps x and y, so blue moves to the top right and white becomes the lower half.
    QImage stored(320, 180, QImage::Format_ARGB32_Premultiplied);
    stored.fill(Qt::white);
    QPainter painter(&stored);
    painter.fillRect(0, 0, 160, 90, Qt::red);
    painter.fillRect(0, 90, 160, 90, Qt::blue);
    painter.end();

    // The key 1 is the composition track on which PhotoTimeline puts its clips.
    const QImage frame = compose(*compositor, 1.0, {{1, stored}});
    ASSERT_FALSE(frame.isNull());
    // The portrait stands in the middle of the wide frame, with bars beside it.
    QRect picture;
    // Finds the picture as the box around every bright pixel. Red, blue and white all have a value
    // of 255, while the bars stay below the limit of 60.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixelColor(x, y).value() > 60) picture |= QRect(x, y, 1, 1);
    // A 180 x 320 portrait fitted into 36 rows is only about 20 columns wide.
    ASSERT_GT(picture.height(), picture.width());
    // Takes fractions of the picture found above, so 0.25 and 0.75 are the middles of the
    // quarters, away from blended edges.
    const auto at = [&](double u, double v) {
        return frame.pixelColor(picture.x() + int(u * picture.width()),
                                picture.y() + int(v * picture.height()));
    };
    EXPECT_TRUE(near(at(0.25, 0.25), QColor(255, 0, 0)));
    EXPECT_TRUE(near(at(0.75, 0.25), QColor(0, 0, 255)));
    EXPECT_TRUE(near(at(0.5, 0.75), QColor(255, 255, 255)));

    // The clip's own mirror undoes the file's: the plain quarter turn puts the blue quarter bottom right.
    clip->setFlipHorizontal(true);
    // The outcome is that of flipping the stored picture left to right before transposing it: red
    // goes to stored columns 160 to 319 and so to the bottom left. The picture keeps its place in
    // the frame, so the box found earlier still applies.
    const QImage flipped = compose(*compositor, 1.0, {{1, stored}});
    EXPECT_TRUE(near(flipped.pixelColor(picture.x() + int(0.75 * picture.width()),
                                        picture.y() + int(0.75 * picture.height())),
                     QColor(0, 0, 255)));
    EXPECT_TRUE(near(flipped.pixelColor(picture.x() + int(0.25 * picture.width()),
                                        picture.y() + int(0.75 * picture.height())),
                     QColor(255, 0, 0)));
}

TEST(AlternateCompositor, EachClipsGpuFilterHasItsOwnHandleMadeAgainWhenTheCodeChanges) {
    REQUIRE_BRIDGE_ENGINE();
    int destroyedFilters = 0;
    // Counts the filter handles and then passes each one on, so that it is really destroyed. The
    // counter is captured by reference and has to outlive the releaser.
    auto releaser =
        std::make_shared<ZQGLDeferredReleaser>([&](ZQGLDeferredReleaser::Kind kind, ZQOpenglHandle h) {
            if (kind == ZQGLDeferredReleaser::Kind::Filter) ++destroyedFilters;
            ZQGLDeferredReleaser::destroyThroughEngine(kind, h);
        });
    PhotoTimeline timeline;
    auto clip = timeline.add(QColor(255, 0, 0), 3.0);
    auto plain = timeline.add(QColor(0, 255, 0), 3.0);
    clip->setFilterType(117);  // engine filter 17, invert
    auto compositor = makeCompositor(timeline, releaser);

    EXPECT_TRUE(near(centre(compose(*compositor, 0.5)), QColor(0, 255, 255)));
    EXPECT_TRUE(near(centre(compose(*compositor, 1.0)), QColor(0, 255, 255)));
    EXPECT_EQ(compositor->liveFilterHandleCount(), 1u);
    EXPECT_EQ(destroyedFilters, 0) << "an unchanged code keeps its handle";

    // The store is not published again: the compositor must notice the new code when it draws the
    // next frame.
    clip->setFilterType(112);  // engine filter 12, greyscale
    const QColor grey = centre(compose(*compositor, 1.5));
    EXPECT_EQ(destroyedFilters, 1) << "the handle of the old code is destroyed";
    // Still one, so the new handle has replaced the old one and not been added to it.
    EXPECT_EQ(compositor->liveFilterHandleCount(), 1u);
    // Comparing the channels with each other tests for grey without depending on how bright the
    // filter makes red.
    EXPECT_LE(std::abs(grey.red() - grey.green()), 2);
    EXPECT_LE(std::abs(grey.green() - grey.blue()), 2);

    EXPECT_TRUE(near(centre(compose(*compositor, 4.0)), QColor(0, 255, 0)))
        << "a clip without filter is unfiltered";
    // Two in total: the handle for 117, destroyed at the change, and the one for 112, destroyed
    // now. The clip without a filter adds none. The checks follow without a wait, so the
    // destruction must be over when reset returns.
    compositor.reset();
    EXPECT_EQ(destroyedFilters, 2) << "the compositor's handles go with it";
    EXPECT_EQ(releaser->pendingCount(), 0u);
}

TEST(AlternateCompositor, GpuTransitionHandleLivesOnlyInsideTheWindow) {
    REQUIRE_BRIDGE_ENGINE();
    PhotoTimeline timeline;
    auto first = timeline.add(QColor(255, 0, 0), 3.0);
    timeline.add(QColor(0, 0, 255), 3.0);
    first->setTransitionType(102);  // engine transition 2, multiply dissolve
    first->setContainTransition(true);
    // On a 3 s clip this gives a window from 1.5 to 3 s: 1.4 s is just before it, and 2.25 s is
    // halfway.
    first->setTransitionDuration(1.5);
    timeline.store.publish();
    auto compositor = makeCompositor(timeline);

    EXPECT_TRUE(near(centre(compose(*compositor, 1.4)), QColor(255, 0, 0)));
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 0u);
    EXPECT_TRUE(near(centre(compose(*compositor, 1.5)), QColor(255, 0, 0))) << "window start: the first clip";
    // The handle exists from the first frame of the window, although that frame still shows only
    // the first clip.
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 1u);
    // Halfway the multiply dissolve shows the product of red and blue: black.
    EXPECT_TRUE(near(centre(compose(*compositor, 2.25)), QColor(0, 0, 0)));
    // The progress is 1.49 / 1.5, about 0.99, so the frame is blue to within the tolerance.
    EXPECT_TRUE(near(centre(compose(*compositor, 2.99)), QColor(0, 0, 255)));
    // The picture is not needed: drawing a frame of the second clip is what makes the compositor
    // give up the handle.
    compose(*compositor, 3.5);
    EXPECT_EQ(compositor->liveTransitionHandleCount(), 0u) << "left the window: handle given up";
}
