// The transition of a main clip into the next clip over the last 2 s of the clip, and photo motion.
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTrackRecord.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorFrame.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/core/SystemLog.h"

#include <QPainter>

namespace {

// A black picture of `size`: the black picture of the bundle brought to the size, or plain black when the
// bundle has none.
QImage blackPicture(const QSize& size) {
    // An empty size makes a null image, which is handed on as it is: coreImageAtTime refuses a
    // null back picture, and the window then shows the front picture alone.
    QImage black(size, QImage::Format_ARGB32_Premultiplied);
    if (black.isNull()) return black;
    black.fill(Qt::black);
    return black;
}

}  // namespace

// Builds the front picture, then the back picture, then blends them at `tween`. Each step that can
// fail has its own way of still writing the canvas: no front picture gives black, no back picture
// gives a black one to blend into, and no transition gives the front picture alone.
void ZQAVVideoCompositor::drawInsideWindow(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record,
                                           const ClipPtr& clip, const QImage& fitted, double tween) {
    const int64_t transitionType = clip->transitionType();
    const ZQOpenglHandle handle = transitionHandles_.handleInWindow(clip, transitionType);
    if (fitted.isNull()) {
        renderImageRefToBuffer(QImage(), frame.canvas());  // a defined black frame
        return;
    }
    const QImage front = frontPicture(frame, clip, fitted);
    if (front.isNull()) {
        renderImageRefToBuffer(QImage(), frame.canvas());
        return;
    }
    // The next clip's picture is asked for with this clip's start time, the same origin
    // frontPicture passes for a photo, so both sides of the blend are timed from one point.
    QImage back = backPicture(frame, record.nextItem(), clip->startTime());
    if (back.isNull()) back = blackPicture(frame.renderSize);
    if (!renderFrontImageRefBackImageRefToBufferTransitionTypeTweenGLTransition(
            front, back, frame.canvas(), transitionType, tween, handle)) {
        // The frame without the transition rather than an unwritten buffer.
        log_.report(ZQAVCompositorLog::Kind::EffectFailed,
                    QStringLiteral("transition %1 gave no picture").arg(transitionType));
        // `front` rather than `fitted`, so the clip's adjustments and filters stay in place on a
        // frame whose transition failed.
        renderImageRefToBuffer(front, frame.canvas());
    }
}

// A photo's picture is made anew from its start time and replaces `fitted`; other clips use
// `fitted` itself. Adjustment comes before the filters, so the filters work on the rotated and
// cropped picture.
QImage ZQAVVideoCompositor::frontPicture(ZQAVCompositorFrame& frame, const ClipPtr& clip,
                                         const QImage& fitted) {
    QImage picture = fitted;
    if (const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip))
        picture = photoPicture(frame, *photo, clip->startTime());
    const QImage adjusted = adjustCGImageConfigWithItem(picture, *clip);
    if (adjusted.isNull()) return {};
    return appendFilters(frame.filters, clip.get(), adjusted);
}

// Photos take the same adjust-then-filter path as in frontPicture, while a video is represented by
// one still for the whole window. A null `next`, or an item of another kind, fails both casts and
// gives a null picture, which drawInsideWindow turns into black.
QImage ZQAVVideoCompositor::backPicture(ZQAVCompositorFrame& frame, const std::shared_ptr<ZQAVBaseItem>& next,
                                        const media::Time& from) {
    if (const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(next)) {
        const QImage adjusted = adjustCGImageConfigWithItem(photoPicture(frame, *photo, from), *photo);
        if (adjusted.isNull()) return {};
        return appendFilters(frame.filters, photo.get(), adjusted);
    }
    if (const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(next)) {
        // The clip keeps its fitted still while this window is drawn (released by composeFrame).
        frame.stillClip = video.get();
        // Keyed by the clip's address, so the many frames of one window share a single entry.
        heldStills_[video.get()] = video;
        // The still stands upright already; no fill, no filters.
        return adjustCGImageConfigWithItemWithThumbImage(
            video->thumbImageRefwithSize(QSizeF(frame.renderSize)), *video, true);
    }
    return {};
}

bool ZQAVVideoCompositor::renderFrontImageRefBackImageRefToBufferTransitionTypeTweenGLTransition(
    const QImage& front, const QImage& back, QImage& buffer, int64_t transitionType, double tween,
    ZQOpenglHandle glTransition) {
    // coreImageAtTime locks the same mutex again below, so it has to stay a re-entrant one.
    std::lock_guard lock(frameMutex_);
    const std::optional<QImage> picture = coreImageAtTime(tween, front, back, transitionType, glTransition);
    // Everything is checked before the first pixel is drawn, so false means the buffer is
    // untouched and the caller can draw something else into it.
    if (!picture || picture->isNull() || buffer.isNull()) return false;
    ZQAVFrameConversions::drawFullFrame(*picture, buffer);
    return true;
}

// Gives the blended picture or nothing, and leaves drawing to the caller. A null handle selects
// the CPU transitions, any other handle the GPU path; both start from the same two fitted
// pictures.
std::optional<QImage> ZQAVVideoCompositor::coreImageAtTime(double tween, const QImage& front,
                                                           const QImage& back, int64_t transitionType,
                                                           ZQOpenglHandle glTransition) {
    std::lock_guard lock(frameMutex_);
    const QSize size = renderSize();
    if (front.isNull() || back.isNull() || size.isEmpty()) return std::nullopt;
    // Both pictures fitted into the render size over black: each covers the whole frame.
    const QImage from =
        ZQAVFrameConversions::imageRefFromCIImage(imageAppendBgWithImage(imageFixedWithImage(front)));
    const QImage to =
        ZQAVFrameConversions::imageRefFromCIImage(imageAppendBgWithImage(imageFixedWithImage(back)));
    if (from.isNull() || to.isNull()) return std::nullopt;

    // The CPU path takes a fraction: with the 2 s window, a tween of 0.5 s becomes progress 0.25.
    // The GPU path below is given the tween and the window length in seconds instead, so its tween
    // must not be divided.
    if (!glTransition) {
        // The CPU transitions run on progress 0..1: the tween over the window's length.
        return ZQOpenGLTransitionHelper::transitionWithType(transitionType, from, to,
                                                            tween / kTransitionWindowSeconds);
    }
    const std::vector<uint8_t> fromBytes = imageFixedAndAppendBgWithImage(from);
    const std::vector<uint8_t> toBytes = imageFixedAndAppendBgWithImage(to);
    const ZQGLImageResult result = ZQOpenGLTransitionHelper::
        transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
            glTransition, fromBytes, toBytes, tween, kTransitionWindowSeconds, QSizeF(size));
    // Both the flag and the picture are tested, so a failed render reaches the caller as nothing
    // and not as an empty frame.
    if (!result.rendered || result.image.isNull()) return std::nullopt;
    return result.image;
}

void ZQAVVideoCompositor::renderImageRefAnimationTypeAnimationTweenToBuffer(const QImage& image,
                                                                            int64_t animationType,
                                                                            double tween, QImage& buffer) {
    std::lock_guard lock(frameMutex_);
    // Black over the whole buffer first.
    renderImageRefToBuffer(QImage(), buffer);
    // From here on, each early return leaves the black frame just drawn, so a motion that gives no
    // picture does not leave old pixels in the buffer.
    if (buffer.isNull() || image.isNull()) return;
    QRectF frame;
    // The helper answers twice: the returned picture is what to draw, and `frame` receives where
    // it goes, in render-size units.
    const QImage moved =
        ZQAVCommonUtil::imageWithCGImage(image, animationType, QSizeF(renderSize()), tween, &frame);
    if (moved.isNull() || frame.isEmpty()) return;
    QPainter painter(&buffer);
    if (!painter.isActive()) {
        core::SystemLog::warning(QStringLiteral("CGContextRef gc"));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The motion's rectangle is measured from the bottom-left corner of the render area.
    const double scaleY = renderSize().isEmpty() ? 1.0 : double(buffer.height()) / renderSize().height();
    // The buffer may differ in size from the render area, so each axis has its own factor. An
    // empty render size gives 1.0 instead of a division by zero.
    const double scaleX = renderSize().isEmpty() ? 1.0 : double(buffer.width()) / renderSize().width();
    // QPainter measures from the top, so y is turned over. With a buffer 100 high, a render height
    // of 200 and a rectangle at y 20 with height 60, scaleY is 0.5 and the top edge lands at 100 -
    // 80 * 0.5 = 60; the picture is 30 high and ends 10 above the bottom.
    const QRectF target(frame.x() * scaleX, buffer.height() - (frame.y() + frame.height()) * scaleY,
                        frame.width() * scaleX, frame.height() * scaleY);
    painter.drawImage(target, moved);
}
