/*
 * Builds small timelines and drives a compositor over them one frame at a time, so that tests can
 * judge the result by its pixels. Adding a main clip puts it in the store, rebuilds composition
 * track 1 from the store and publishes, so both agree before a compositor reads them. Filters and
 * stack items go into the store alone, without that rebuild. compose() then hands over source
 * frames the caller made and returns the finished picture.
 */
#include "CompositorTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "platform/media/Asset.h"
#include "platform/media/VideoCompositionRenderContext.h"
#include "platform/media/VideoCompositionRequest.h"

#include <QPainter>

namespace compositortest {

// The right and bottom quadrants take what halving leaves over, so odd sizes are covered too:
// 641x361 gives hw 320 and hh 180, and a white quadrant of 321x181. A new QImage holds undefined
// pixels, so the four fills together must reach all of them.
QImage quadrants(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int hw = size.width() / 2, hh = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, hw, hh, Qt::red);
    painter.fillRect(hw, 0, size.width() - hw, hh, Qt::green);
    painter.fillRect(0, hh, hw, size.height() - hh, Qt::blue);
    painter.fillRect(hw, hh, size.width() - hw, size.height() - hh, Qt::white);
    return image;
}

QImage solid(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

::testing::AssertionResult sameColour(QColor actual, QColor expected, int tolerance) {
    // Channels are compared one by one and alpha is left out. With a tolerance of 14, 241 passes
    // for 255 and 240 does not.
    const bool same = std::abs(actual.red() - expected.red()) <= tolerance &&
                      std::abs(actual.green() - expected.green()) <= tolerance &&
                      std::abs(actual.blue() - expected.blue()) <= tolerance;
    const auto text = [](QColor c) {
        return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
    };
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << text(actual) << " expected " << text(expected);
}

QColor pixelAt(const QImage& frame, double fx, double fy) {
    // A fraction of 1.0 would land one column past the end, and the clamp brings it back: at width
    // 160, 0.05 gives column 8 and 1.0 gives 159. The frame must have pixels, since a width of 0
    // puts the upper bound below the lower one.
    const int x = std::clamp(int(fx * frame.width()), 0, frame.width() - 1);
    const int y = std::clamp(int(fy * frame.height()), 0, frame.height() - 1);
    return frame.pixelColor(x, y);
}

Timeline::Timeline() {
    // The ID 1 asked for here is the one the main clips are given below, and the key under which
    // tests pass the main track's source frames.
    track1_ = composition_->addMutableTrackWithMediaType(media::MediaType::Video, 1);
    store.setVideoTrack(track1_);
    source_ = media::Asset::forUrl(testsupport::fixture(QStringLiteral("clip_noaudio.mp4")));
}

double Timeline::mainEnd() const {
    // An empty track gives 0, so the first clip starts there. With clips of 4 s at 0 and 3 s at 4
    // the result is 7, where the next one goes.
    double end = 0;
    for (const auto& clip : store.mainVideoTrackData()->dataArray())
        end = std::max(end, clip->startTime().seconds() + clip->timeRange().duration.seconds());
    return end;
}

std::shared_ptr<ZQAVVideoItem> Timeline::addVideo(double duration, const QString& fixtureName) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture(fixtureName));
    auto clip = ZQAVVideoItem::create(url, media::TimeRange{sec(0), sec(duration)}, sec(mainEnd()));
    clip->setTrackID(1);
    EXPECT_TRUE(store.addAsset(clip));
    // Set once more so that the ID is 1 whatever addAsset left in it.
    clip->setTrackID(1);
    mirror();
    return clip;
}

std::shared_ptr<ZQAVPhotoItem> Timeline::addPhoto(const QImage& picture, double duration) {
    // The counter gives each picture its own file, so a later one does not overwrite the file of
    // an earlier clip. The files go with dir_, hence with the timeline.
    const QString path = dir_.filePath(QStringLiteral("picture%1.png").arg(++pictures_));
    EXPECT_TRUE(picture.save(path));
    return addPhotoFile(path, duration);
}

std::shared_ptr<ZQAVPhotoItem> Timeline::addPhotoFile(const QString& path, double duration) {
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(path), media::TimeRange{sec(0), sec(duration)},
                                      sec(mainEnd()));
    clip->setTrackID(1);
    EXPECT_TRUE(store.addAsset(clip));
    clip->setTrackID(1);
    mirror();
    return clip;
}

std::shared_ptr<ZQAVFilterItem> Timeline::addFilter(int64_t filterType, double start, double duration) {
    auto filter = ZQAVFilterItem::create(QStringLiteral("filter"), filterType, sec(start));
    // The place on the timeline comes from `start`; the range begins at 0 and carries only the
    // length.
    filter->setTimeRange(media::TimeRange{sec(0), sec(duration)});
    EXPECT_TRUE(store.addItem(filter, ZQAVTimelineTrackTypeFilter));
    return filter;
}

std::shared_ptr<ZQAVVideoStackItem> Timeline::addStack(double start, double duration) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture(QStringLiteral("clip_noaudio.mp4")));
    // The start is the caller's, not the end of the last clip, and no track ID is set here: tests
    // read it back from the clip to key its source frames.
    auto clip = ZQAVVideoStackItem::create(url, media::TimeRange{sec(0), sec(duration)}, sec(start));
    EXPECT_TRUE(store.addItem(clip, ZQAVTimelineTrackTypeStack));
    clip->setContentLayer(ZQAVContentLayer::create());
    return clip;
}

// A failing ASSERT leaves only this function, before the publish, and the caller carries on.
void Timeline::mirror() {
    if (const media::Time end = track1_->end(); end > media::Time::zero()) {
        ASSERT_FALSE(track1_->removeTimeRange(media::TimeRange::make(media::Time::zero(), end)).has_value());
    }
    ASSERT_TRUE(source_);
    const auto video = source_->tracksWithMediaType(media::MediaType::Video).value(0);
    for (const auto& clip : store.mainVideoTrackData()->dataArray()) {
        const media::TimeRange place = clip->insertRange();
        const media::TimeRange oneSecond{sec(0), sec(1)};
        // One second of the fixture is inserted and then stretched or shrunk to the clip's length,
        // so a 5 s clip does not need 5 s of video. Picture clips get the same media.
        ASSERT_FALSE(track1_->insertTimeRange(oneSecond, source_, video.trackID(), place.start).has_value());
        ASSERT_FALSE(track1_->scaleTimeRange({place.start, oneSecond.duration}, place.duration).has_value());
    }
    store.publish();
}

std::shared_ptr<ZQAVVideoCompositor> makeCompositor(Timeline& timeline,
                                                    std::shared_ptr<ZQGLDeferredReleaser> releaser) {
    ZQAVVideoCompositorSetup setup;
    // Only the store's address is passed on, so the timeline has to outlive the compositor.
    setup.trackStore = &timeline.store;
    setup.releaser = std::move(releaser);
    return ZQAVVideoCompositor::create(setup);
}

QImage compose(ZQAVVideoCompositor& compositor, double time, const QHash<int, QImage>& sources,
               const QSize& renderSize) {
    const auto context = media::VideoCompositionRenderContext::create(renderSize);
    compositor.renderContextChanged(context);
    QImage frame;
    // The callback writes to a local by reference, which works because finishCompositionRequest
    // finishes the request before it returns. Any status other than Composed leaves the frame
    // null.
    auto request = std::make_shared<media::VideoCompositionRequest>(
        sec(time), context, nullptr, sources, [&frame](media::VideoCompositionRequest::Result result) {
            if (result.status == media::VideoCompositionRequest::Result::Status::Composed)
                frame = result.frame;
        });
    compositor.finishCompositionRequest(request);
    // The copy gives the caller pixels apart from the context's buffers.
    return frame.copy();
}

}  // namespace compositortest
