/*
 * Draws the preview of a transition, GIF or filter, as selected in the shared ZQAVPreViewUtil
 * record. A request waits on the rendering queue, takes a buffer from a render context and is
 * answered with a frame or an error; renderFrameAtTime does the same drawing directly on the
 * caller's thread. Both meet in renderInto, which gets the picture for the preview type and has
 * renderImageRef centre it over black. The GPU pipeline lives in the record between frames, while
 * the bundle pictures are cached in the object under mutex_.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVPreviewComposition.h"

#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"
#include "platform/core/ResourceLocator.h"

#include <QPainter>

#include <cmath>

namespace {

// A transition preview starts half a second in and lasts 2 s; a filter preview animates over 4 s.
constexpr double kTransitionStart = 0.5;
constexpr double kTransitionLength = 2.0;
constexpr float kFilterLength = 4.0f;

// Codes 101 to 159 go to the GPU. previewHandle subtracts 100, so code 101 becomes type 1.
bool isGpuTransition(int64_t code) {
    return code > 100 && code < 160;
}
// Codes 101 to 128; for any other code filterFrame returns the picture unfiltered.
bool isGpuFilter(int64_t code) {
    return code > 100 && code < 129;
}

// The aspect-fitted, centred rectangle of a picture inside a `size` destination, fractions kept.
QRectF frameFixedRect(QSizeF picture, QSizeF size) {
    if (picture.isEmpty()) return {};
    // A 1000 × 500 picture in 400 × 400: 1 is not above 2, so s = 0.4 and the rectangle is 400 ×
    // 200 at (0, 100).
    const double s = size.width() / size.height() > picture.width() / picture.height()
                         ? size.height() / picture.height()
                         : size.width() / picture.width();
    return {(size.width() - s * picture.width()) / 2, (size.height() - s * picture.height()) / 2,
            s * picture.width(), s * picture.height()};
}

}  // namespace

ZQAVPreviewComposition::ZQAVPreviewComposition()
    : renderingQueue_(QStringLiteral("com.zentavo.veltrane.preview.renderingqueue")),
      renderContextQueue_(QStringLiteral("com.zentavo.veltrane.preview.rendercontextqueue")) {}

ZQAVPreviewComposition::~ZQAVPreviewComposition() = default;

media::VideoCompositorFactory ZQAVPreviewComposition::factory() {
    // Each call makes a separate compositor, with its own queues and picture cache.
    return [] { return std::make_shared<ZQAVPreviewComposition>(); };
}

void ZQAVPreviewComposition::renderContextChanged(
    const std::shared_ptr<media::VideoCompositionRenderContext>& newRenderContext) {
    // sync returns once the new context is stored. The lock is still needed, because
    // finishCompositionRequest reads renderContext_ from the other queue.
    renderContextQueue_.sync([&] {
        std::lock_guard lock(mutex_);
        renderContext_ = newRenderContext;
    });
}

void ZQAVPreviewComposition::startVideoCompositionRequest(
    const std::shared_ptr<media::VideoCompositionRequest>& request) {
    // The queued block shares ownership, so the compositor outlives its pending frames. This needs
    // an object already held by a shared_ptr, as factory() makes it.
    auto self = shared_from_this();
    renderingQueue_.async([self, request] { self->finishCompositionRequest(request); });
}

void ZQAVPreviewComposition::finishCompositionRequest(
    const std::shared_ptr<media::VideoCompositionRequest>& request) {
    if (!request) return;
    std::shared_ptr<media::VideoCompositionRenderContext> context = request->renderContext();
    if (!context) {
        // The request's own context comes first; the last one given to renderContextChanged is the
        // fallback.
        std::lock_guard lock(mutex_);
        context = renderContext_;
    }
    QImage buffer = context ? context->newPixelBuffer() : QImage();
    // Without a context or a buffer the request must still be answered, so it ends with an empty
    // error.
    if (buffer.isNull()) {
        request->finishWithError(core::Error{});
        return;
    }
    renderInto(request->compositionTime().seconds(), buffer);
    request->finishWithComposedVideoFrame(std::move(buffer));
}

QImage ZQAVPreviewComposition::renderFrameAtTime(double seconds, QSize renderSize) {
    if (renderSize.isEmpty()) return {};
    QImage buffer(renderSize, QImage::Format_ARGB32_Premultiplied);
    if (buffer.isNull()) return {};
    // A new QImage holds uninitialised pixels. The fill also makes the result plain black when no
    // preview is active and renderInto draws nothing.
    buffer.fill(Qt::black);
    renderInto(seconds, buffer);
    return buffer;
}

void ZQAVPreviewComposition::renderInto(double seconds, QImage& buffer) {
    // Every handle of the record read below stays alive until this frame ends.
    ZQGLDeferredReleaser::FrameScope frame;
    const QSize size = buffer.size();
    switch (ZQAVPreViewUtil::instance().preViewType()) {
        case ZQAVPreViewTypeTransition:
            // A frame at 1.5 s gives tween 1.0, the middle of the 2 s transition.
            renderImageRef(transitionFrame(float(seconds - kTransitionStart), size), buffer);
            break;
        case ZQAVPreViewTypeGIF:
            renderImageRef(ZQAVPreViewUtil::instance().imageRefAtTime(seconds), buffer);
            break;
        case ZQAVPreViewTypeFilter:
            renderImageRef(filterFrame(float(seconds), size), buffer);
            break;
        default:
            break;  // no preview: the buffer stays as the context gave it
    }
}

ZQOpenglHandle ZQAVPreviewComposition::previewHandle(int64_t code, bool filter) {
    ZQAVPreViewUtil& record = ZQAVPreViewUtil::instance();
    ZQOpenglHandle handle = record.glTransition();
    if (handle && record.glTransitionCode() == code) return handle;
    // One pipeline per preview: made on its first frame (or when the code changed), then kept in the record
    // until the player drops it at the end of the preview.
    handle = filter ? ZQOpenGLTransitionHelper::createGLFilterWithFillterType(uint32_t(code - 100))
                    : ZQOpenGLTransitionHelper::createGLTransitionWithTransitionType(uint32_t(code - 100));
    // A null handle is stored too, but it fails the test above, so the next frame tries to make
    // the pipeline again.
    record.setGlTransition(handle, code);
    return handle;
}

QImage ZQAVPreviewComposition::transitionFrame(double tween, QSize renderSize) {
    const int64_t code = ZQAVPreViewUtil::instance().transitionType();
    // Both sides become opaque canvases of the render size with their bars already black, so the
    // transition mixes two pictures of equal size. A missing bundle picture leaves its side black.
    const QImage from = imageAppendBgWithImage(imageFixedWithImage(fromImageRef(), renderSize), renderSize);
    const QImage to = imageAppendBgWithImage(imageFixedWithImage(toImageRef(), renderSize), renderSize);
    if (isGpuTransition(code)) {
        ZQOpenglHandle handle = previewHandle(code, false);
        // Elapsed seconds and total length go in separately here; at tween 1.0 the CPU path below
        // gets 0.5.
        return ZQOpenGLTransitionHelper::transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
                   handle, from, to, tween, kTransitionLength)
            .image;
    }
    // The CPU transitions take progress: over the same 2 s as the GPU ones.
    if (auto picture = ZQAVTransitionHelper::transitionWithType(code, from, to, tween / kTransitionLength))
        return *picture;
    // When the CPU helper gives no picture for the code, the first picture stays on screen.
    return from;
}

QImage ZQAVPreviewComposition::filterFrame(float t, QSize renderSize) {
    const int64_t code = ZQAVPreViewUtil::instance().filterType();
    // The picture at its fitted size, without bars: a filter sees only picture pixels (an invert of the
    // transparent bars would draw them white), and renderImageRef centres it over black.
    const QImage source = fromImageRef();
    // renderImageRef draws just the background for a null picture, so a missing source does not
    // fail the frame.
    if (source.isNull() || renderSize.isEmpty()) return {};
    // Only the rectangle's size matters here; its 4-pixel offsets serve imageFixedWithImage.
    const QImage picture = source.scaled(imageFixedRect(source.size(), renderSize).size(),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!isGpuFilter(code) || picture.isNull()) return picture;
    ZQOpenglHandle handle = previewHandle(code, true);
    return ZQOpenGLTransitionHelper::filterWithGLTransition(handle, picture, kFilterLength, t).image;
}

void ZQAVPreviewComposition::renderImageRef(const QImage& picture, QImage& buffer) {
    QPainter painter(&buffer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(QPointF(0, 0), QSizeF(buffer.size()));
    const QImage black = blackBgImageRef();
    // If the black picture cannot be read, the buffer keeps its earlier content, which
    // renderFrameAtTime has already made black.
    if (!black.isNull()) painter.drawImage(whole, black);
    // A picture of the buffer's size lands at (0, 0) unscaled; a smaller one, such as a fitted
    // filter picture, is centred with fractions kept.
    if (!picture.isNull()) painter.drawImage(frameFixedRect(picture.size(), buffer.size()), picture);
}

QRect ZQAVPreviewComposition::imageFixedRect(QSize pictureSize, QSize renderSize) {
    if (pictureSize.isEmpty() || renderSize.isEmpty()) return {};
    const double W = renderSize.width(), H = renderSize.height();
    const double w = pictureSize.width(), h = pictureSize.height();
    const double s = W / H <= w / h ? W / w : H / h;
    // Rounding down keeps the picture inside the frame: 3 × 2 in 4 × 4 has s = 4/3 and becomes 4 ×
    // 2.
    const int fittedW = int(std::floor(w * s)), fittedH = int(std::floor(h * s));
    // Offsets on a 4-pixel grid, measured from the bottom-left corner as the fit is defined.
    int x = int(std::floor((W - fittedW) / 2)), y = int(std::floor((H - fittedH) / 2));
    // An 800 × 600 picture in 500 × 300 is fitted to 400 × 300; x starts at 50 and drops to 48.
    x = std::max(0, x - x % 4);
    y = std::max(0, y - y % 4);
    // y counts from the bottom and is turned into a top row here: 400 × 200 in 200 × 150 becomes
    // 200 × 100 with y = 24, so its top is row 26.
    return {x, renderSize.height() - fittedH - y, fittedW, fittedH};
}

QImage ZQAVPreviewComposition::imageFixedWithImage(const QImage& image, QSize renderSize) const {
    if (image.isNull() || renderSize.isEmpty()) return {};
    QImage canvas(renderSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return {};
    // The bars stay clear so that imageAppendBgWithImage can show its black through them.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(imageFixedRect(image.size(), renderSize)), image);
    return canvas;
}

QImage ZQAVPreviewComposition::imageAppendBgWithImage(const QImage& image, QSize renderSize) {
    if (renderSize.isEmpty()) return {};
    QImage canvas(renderSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return {};
    // Keeps the result opaque even when the black picture cannot be read.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage black = blackBgImageRef();
    if (!black.isNull()) {
        // Fill the frame with the black picture (scaled to cover, cut to the frame).
        const double scale = std::max(double(renderSize.width()) / black.width(),
                                      double(renderSize.height()) / black.height());
        // A 100 × 100 black picture in a 400 × 200 frame gets scale 4; the lower half of the 400 ×
        // 400 result falls outside the canvas and is cut off.
        painter.drawImage(QRectF(0, 0, black.width() * scale, black.height() * scale), black);
    }
    // Drawn at its own size from the corner, so the picture must already be a canvas of the render
    // size, as imageFixedWithImage returns.
    if (!image.isNull()) painter.drawImage(0, 0, image);
    return canvas;
}

QImage ZQAVPreviewComposition::fromImageRef() {
    return loadBundlePicture(fromImage_, "fromImage.jpeg");
}
QImage ZQAVPreviewComposition::toImageRef() {
    return loadBundlePicture(toImage_, "toImage.jpeg");
}
QImage ZQAVPreviewComposition::blackBgImageRef() {
    return loadBundlePicture(blackImage_, "black.png");
}

QImage ZQAVPreviewComposition::loadBundlePicture(QImage& slot, const char* name) {
    // Held during the file read as well, so threads asking together load a picture once.
    // renderContext_ shares this mutex, so a first load can hold up renderContextChanged.
    std::lock_guard lock(mutex_);
    if (slot.isNull()) {
        // A missing file is looked for again at the next use.
        const QString path = core::ResourceLocator::engineResource(QString::fromLatin1(name));
        // A file that cannot be decoded leaves slot null too, since converting a null QImage gives
        // a null one.
        if (!path.isEmpty()) slot = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // QImage shares its pixels implicitly, so returning by value does not duplicate the picture.
    return slot;
}
