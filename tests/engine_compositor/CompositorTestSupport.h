// Shared helpers of the compositor tests: a timeline of its own (track store plus a composition track 1
// that mirrors the main track), pictures of known colours written as picture files, synthetic source frames,
// one composed frame at a time, and colour checks with one tolerance.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"
#include "platform/media/Composition.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace compositortest {

// The clip's natural size and the render size most cases use.
inline const QSize kSource(320, 240);
inline const QSize kRender(160, 90);

// Channel tolerance of every colour check (smooth scaling and colour filters round a little).
constexpr int kTolerance = 14;

inline media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

// A picture whose quadrants are red (top left), green (top right), blue (bottom left) and white.
QImage quadrants(const QSize& size);
QImage solid(const QSize& size, const QColor& colour);

// Whether two colours agree within the tolerance; printable.
::testing::AssertionResult sameColour(QColor actual, QColor expected, int tolerance = kTolerance);
// The pixel at a fraction of the frame's width and height.
QColor pixelAt(const QImage& frame, double fx, double fy);

// A timeline of its own with the clips' media on composition track 1, as the builder keeps it.
class Timeline {
  public:
    Timeline();
    // A video clip of the fixture `fixtureName` (clip_noaudio.mp4 is 320x240), following the last main
    // clip, `duration` long; trackID 1.
    std::shared_ptr<ZQAVVideoItem> addVideo(double duration,
                                            const QString& fixtureName = QStringLiteral("clip_noaudio.mp4"));
    // A picture clip of `picture` (written to a file), following the last main clip.
    std::shared_ptr<ZQAVPhotoItem> addPhoto(const QImage& picture, double duration);
    // A picture clip of the picture file at `path`, following the last main clip.
    std::shared_ptr<ZQAVPhotoItem> addPhotoFile(const QString& path, double duration);
    std::shared_ptr<ZQAVFilterItem> addFilter(int64_t filterType, double start, double duration);
    // A picture-in-picture clip with a content layer, on the first picture-in-picture track with room.
    std::shared_ptr<ZQAVVideoStackItem> addStack(double start, double duration);
    // Composition track 1: one segment per main clip, end to end; publishes.
    void mirror();

    ZQAVTimeLineDataManager store;

  private:
    double mainEnd() const;
    std::shared_ptr<media::Composition> composition_ = media::Composition::create();
    std::shared_ptr<media::CompositionTrack> track1_;
    std::shared_ptr<const media::Asset> source_;
    QTemporaryDir dir_;
    int pictures_ = 0;
};

// A compositor drawing from `timeline` (its GPU handles destroyed through the engine at once).
std::shared_ptr<ZQAVVideoCompositor> makeCompositor(Timeline& timeline,
                                                    std::shared_ptr<ZQGLDeferredReleaser> releaser = {});

// One frame composed synchronously at `time` with these source frames, at `renderSize`. A null image when
// the request was not finished with a frame.
QImage compose(ZQAVVideoCompositor& compositor, double time, const QHash<int, QImage>& sources,
               const QSize& renderSize);

}  // namespace compositortest
