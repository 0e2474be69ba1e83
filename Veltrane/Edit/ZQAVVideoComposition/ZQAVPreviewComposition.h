// ZQAVPreviewComposition — the compositor of library previews. The player installs it (through
// factory()) in the video composition of its preview clip, the engine bundle's black clip, when the user
// previews a transition, a GPU filter or an animated picture; each frame is drawn from the preview record
// ZQAVPreViewUtil and the bundle's sample pictures "fromImage.jpeg" and "toImage.jpeg" over "black.png",
// never from the source clip.
//
//   kind 2 transition: from -> to, tween = t - 0.5 s; GPU codes (above 100) over 2 s, the CPU codes with
//                      progress tween / 2
//   kind 3 filter:     "fromImage.jpeg" fitted and filtered at time t over a 4 s effect
//   kind 1 animated:   the record's frame at t, looping, each frame held for its own delay
//
// The GPU handle lives in the record: made on the first frame of a preview that needs it (or when the
// record's code changed), kept for every later frame, and released by the record when the player drops it
// at the end of the preview. Frames that the engine cannot draw show the unchanged picture.
//
// Threads: requests are queued to the compositor's serial rendering queue and finished there in arrival
// order; renderContextChanged runs on its render-context queue. One instance per reader.
#pragma once

#include "platform/core/SerialQueue.h"
#include "platform/media/VideoCompositor.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <mutex>

using ZQOpenglHandle = void*;

class ZQAVPreviewComposition : public media::VideoCompositor,
                               public std::enable_shared_from_this<ZQAVPreviewComposition> {
  public:
    ZQAVPreviewComposition();
    ~ZQAVPreviewComposition() override;

    // Makes a fresh compositor per reader; what the player puts in its preview composition.
    static media::VideoCompositorFactory factory();

    void renderContextChanged(
        const std::shared_ptr<media::VideoCompositionRenderContext>& newRenderContext) override;
    void startVideoCompositionRequest(
        const std::shared_ptr<media::VideoCompositionRequest>& request) override;

    // Renders and finishes one frame on the calling thread (the rendering queue calls it).
    void finishCompositionRequest(const std::shared_ptr<media::VideoCompositionRequest>& request);

    // The frame of composition time `seconds` at `renderSize` (opaque, Format_ARGB32_Premultiplied); a
    // null image for an empty size.
    QImage renderFrameAtTime(double seconds, QSize renderSize);

    // The three bundle pictures, loaded on first use and then held; null while the file is missing.
    QImage fromImageRef();
    QImage toImageRef();
    QImage blackBgImageRef();

    // Aspect-fit rectangle of a picture in `renderSize` (top-left origin), its offsets from the left and
    // bottom edges rounded down to a multiple of 4 (never below 0).
    static QRect imageFixedRect(QSize pictureSize, QSize renderSize);

  private:
    void renderInto(double seconds, QImage& buffer);
    // The record's handle for `code` (100 added to the engine id), made when none is held for that code.
    ZQOpenglHandle previewHandle(int64_t code, bool filter);
    QImage transitionFrame(double tween, QSize renderSize);
    QImage filterFrame(float t, QSize renderSize);
    // Black picture over the buffer, then `picture` fitted and centred.
    void renderImageRef(const QImage& picture, QImage& buffer);
    // `image` scaled into imageFixedRect on a transparent canvas of the render size.
    QImage imageFixedWithImage(const QImage& image, QSize renderSize) const;
    // `image` (render size) over the black picture.
    QImage imageAppendBgWithImage(const QImage& image, QSize renderSize);
    QImage loadBundlePicture(QImage& slot, const char* name);

    core::SerialQueue renderingQueue_;
    core::SerialQueue renderContextQueue_;
    std::mutex mutex_;  // guards the context and the three pictures
    std::shared_ptr<media::VideoCompositionRenderContext> renderContext_;
    QImage fromImage_;
    QImage toImage_;
    QImage blackImage_;
};
