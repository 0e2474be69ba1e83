/*
 * Renders the main-track clip of a frame into the render context's buffer and hands stack clips'
 * pictures to their content layers. A queued request reaches finishCompositionRequest, which takes
 * the lock, gets a buffer and lets composeFrame walk the records at that time. A main clip is
 * turned, laid over the blur fill, cropped, coloured and given its own filter; inside its
 * transition window it is blended into the next clip. The contained compositor holds the render
 * context and does conversions, so its render size must match the buffer before drawing. GPU
 * handles stay cached between frames.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositorForIos.h"

#include "ImageProcess/ZQImageProcess.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrackType.h"
#include "Veltrane/Edit/TimeLine/ZQAVTrackRecord.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorFrame.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/core/SystemLog.h"

// The releasing callback copies releaser_, so that member must be declared before
// transitionHandles_. The copy also keeps the releaser alive for as long as the map can still give
// up handles.
ZQAVVideoCompositorForIos::ZQAVVideoCompositorForIos(const ZQAVVideoCompositorSetup& setup)
    : setup_(setup),
      releaser_(setup.releaser ? setup.releaser : ZQGLDeferredReleaser::sharedInstance()),
      base_(ZQAVVideoCompositor::create(setup)),
      transitionHandles_(
          [](uint32_t id) { return ZQOpenGLTransitionHelper::createGLTransitionWithTransitionType(id); },
          [releaser = releaser_](ZQOpenglHandle handle) { releaser->releaseTransition(handle); }),
      renderingQueue_(
          std::make_unique<core::SerialQueue>(QStringLiteral("com.morvella.veltrane.ios.renderingqueue"))) {}

// Shared ownership is a requirement: startVideoCompositionRequest calls shared_from_this, which
// throws std::bad_weak_ptr on an object that no shared_ptr owns.
std::shared_ptr<ZQAVVideoCompositorForIos> ZQAVVideoCompositorForIos::create(
    const ZQAVVideoCompositorSetup& setup) {
    return std::shared_ptr<ZQAVVideoCompositorForIos>(new ZQAVVideoCompositorForIos(setup));
}

// The setup is captured by value, so the factory may outlive the caller's copy, and a
// trackStoreOwner in it stays held as long as the factory does.
media::VideoCompositorFactory ZQAVVideoCompositorForIos::factory(const ZQAVVideoCompositorSetup& setup) {
    return [setup]() -> std::shared_ptr<media::VideoCompositor> { return create(setup); };
}

// Queued frames each hold a shared owner, so none is still waiting when this runs. The handles go
// to the releaser instead of being destroyed here.
ZQAVVideoCompositorForIos::~ZQAVVideoCompositorForIos() {
    std::lock_guard lock(frameMutex_);
    transitionHandles_.releaseAll();
    for (auto& [key, entry] : filterHandles_) releaser_->releaseFilter(entry.handle);
    filterHandles_.clear();
    if (glBlurBackground_) releaser_->releaseBlurBackground(glBlurBackground_);
    glBlurBackground_ = nullptr;
}

ZQAVTimeLineDataManager& ZQAVVideoCompositorForIos::trackStore() const {
    return setup_.trackStore ? *setup_.trackStore : ZQAVTimeLineDataManager::sharedManager();
}

void ZQAVVideoCompositorForIos::renderContextChanged(
    const std::shared_ptr<media::VideoCompositionRenderContext>& context) {
    // The context is kept in base_ alone; finishCompositionRequest and renderSize-dependent
    // conversions read it back from there.
    base_->renderContextChanged(context);
}

void ZQAVVideoCompositorForIos::startVideoCompositionRequest(
    const std::shared_ptr<media::VideoCompositionRequest>& request) {
    auto self = shared_from_this();
    // The closure's share of the compositor keeps it alive until the frame has run, even if the
    // reader lets go of it meanwhile.
    renderingQueue_->async([self, request] { self->finishCompositionRequest(request); });
}

ZQOpenglHandle ZQAVVideoCompositorForIos::glBlurBackground() const {
    std::lock_guard lock(frameMutex_);
    return glBlurBackground_;
}

// Counts real handles, not map entries: an entry with a null handle records a code for which no
// filter could be made.
std::size_t ZQAVVideoCompositorForIos::liveFilterHandleCount() const {
    std::lock_guard lock(frameMutex_);
    std::size_t n = 0;
    for (const auto& [key, entry] : filterHandles_) n += entry.handle ? 1 : 0;
    return n;
}

// Past the null check, a request is finished once: with an empty error when there is no context or
// no buffer, otherwise with the composed frame. The lock is held throughout, so the cached handles
// and compositionTime_ belong to one frame at a time.
void ZQAVVideoCompositorForIos::finishCompositionRequest(
    const std::shared_ptr<media::VideoCompositionRequest>& request) {
    if (!request) return;
    std::lock_guard lock(frameMutex_);
    ZQGLDeferredReleaser::FrameScope scope(releaser_);
    // The request's own context comes first; the one last given to base_ stands in when the
    // request carries none.
    auto context = request->renderContext() ? request->renderContext() : base_->renderContext();
    ZQAVCompositorFrame frame;
    frame.request = request;
    frame.time = request->compositionTime();
    compositionTime_ = frame.time;
    frame.buffer = context ? context->newPixelBuffer() : QImage();
    if (frame.buffer.isNull()) {
        request->finishWithError(core::Error{});
        return;
    }
    frame.renderSize = frame.buffer.size();
    // The conversions in base_ take their size from its context, so a request whose buffer differs
    // in size must install its context before anything is drawn. Only sizes are compared: another
    // context of equal size leaves the old one in place.
    if (base_->renderSize() != frame.renderSize) base_->setRenderContext(context);
    composeFrame(frame);
    request->finishWithComposedVideoFrame(std::move(frame.buffer));
}

void ZQAVVideoCompositorForIos::composeFrame(ZQAVCompositorFrame& frame) {
    log_.beginFrame();
    // Made on the first frame and kept; if the engine gives null, the next frame tries again.
    if (!glBlurBackground_) glBlurBackground_ = ZQOpenglCreateBlurBackground(ZQGL_BLUR_BACKGROUND_GAUSSIAN);
    dropVanishedFilterHandles();
    bool mainItemSeen = false;
    const ZQAVBaseItem* windowClip = nullptr;
    for (const ZQAVTrackRecord& record : trackStore().tracksAtTime(frame.time)) {
        if (record.trackType() == ZQAVTimelineTrackTypeMain) {
            mainItemSeen = true;
            drawMainItem(frame, record);
            if (frame.windowClip) windowClip = frame.windowClip;
        } else if (record.trackType() == ZQAVTimelineTrackTypeStack) {
            pushStackFrame(frame, record);
        }
    }
    if (!mainItemSeen) base_->renderImageRefToBuffer(QImage(), frame.buffer);
    // Has to follow the loop, because drawMainItem finds out which clip is inside its window. When
    // none is, null is passed.
    transitionHandles_.keepOnly(windowClip);
}

// Nothing is drawn into the buffer here. The fitted source frame goes to the clip's layer with the
// frame's time and render target; without a source frame the layer is not called.
void ZQAVVideoCompositorForIos::pushStackFrame(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record) {
    std::shared_ptr<ZQAVBaseItem> item = record.currentItem();
    // At the instant one clip ends and the next begins, the frame belongs to the clip that begins.
    const std::shared_ptr<ZQAVBaseItem>& next = record.nextItem();
    // With one clip ending at 5 s and the next starting at 5 s, a frame at exactly 5 s takes the
    // next clip. Both tests are needed: across a gap, the next clip has not started yet.
    if (item && next && item->insertRange().end() <= frame.time && next->startTime() <= frame.time)
        item = next;
    const auto stack = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item);
    if (!stack) return;
    const QImage source = frame.request->sourceFrameByTrackID(stack->trackID());
    if (source.isNull()) return;
    const QImage fitted = base_->pixelBufferrRefFixedWithpixelBufferRef(source);
    if (const auto layer = stack->contentLayer())
        layer->disPlayWithCGImageRef(fitted, frame.time.seconds(), setup_.renderTarget, true);
}

void ZQAVVideoCompositorForIos::drawMainItem(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record) {
    const auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(record.currentItem());
    if (!clip) {
        base_->renderImageRefToBuffer(QImage(), frame.buffer);
        return;
    }
    const QImage source = frame.request->sourceFrameByTrackID(clip->trackID());
    // A missing source is logged but does not end the step, since a photo clip takes its picture
    // from imageRefAtTime and not from the source frame.
    if (source.isNull()) {
        core::SystemLog::warning(QStringLiteral("track pixbuffer nil"));
        log_.report(ZQAVCompositorLog::Kind::MissingFrame, QStringLiteral("track pixbuffer nil"));
    }
    const QImage fitted = base_->pixelBufferrRefFixedWithpixelBufferRef(source);
    const double t = frame.time.seconds() - clip->startTime().seconds();

    // The window: the clip's last transitionDuration seconds, drawn only towards a next clip.
    const double length = clip->transitionDuration();
    const auto& next = record.nextItem();
    // The window is half-open. A clip starting at 10 s, lasting 5 s, with a transition of 1.5 s
    // has its window from 13.5 s up to but excluding 15 s; a frame at 14.1 s gets a tween of 0.6.
    if (clip->containTransition() && next && length > 0) {
        const media::Time end = clip->startTime() + clip->timeRange().duration;
        const media::Time windowStart = end - media::Time::makeWithSeconds(length, 600);
        if (frame.time >= windowStart && frame.time < end) {
            const double tween = (frame.time - windowStart).seconds();
            // Set before drawing so that composeFrame keeps this clip's transition handle after
            // the frame, even if the blend fails.
            frame.windowClip = clip.get();
            if (drawInsideWindow(frame, clip, next, fitted, t, tween)) return;
        }
    }

    if (const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip)) {
        const QImage adjusted =
            adjustCGImageConfigWithItem(photo->imageRefAtTime(t, QSizeF(frame.renderSize)), *clip);
        if (adjusted.isNull()) return;
        // The motion is driven by t, the seconds since the clip's start, and the filter runs
        // before it, so the filter works on the unmoved picture.
        base_->renderImageRefAnimationTypeAnimationTweenToBuffer(appendFilters({}, *clip, adjusted),
                                                                 photo->animationType(), t, frame.buffer);
        return;
    }
    const QImage adjusted = adjustCGImageConfigWithItem(fitted, *clip);
    // A clip without a picture leaves a defined black frame.
    base_->renderImageRefToBuffer(adjusted.isNull() ? QImage() : appendFilters({}, *clip, adjusted),
                                  frame.buffer);
}

// Prepares both sides, then blends them. It answers true on every path, so drawMainItem does not
// go on to draw the clip plainly inside the window.
bool ZQAVVideoCompositorForIos::drawInsideWindow(ZQAVCompositorFrame& frame, const ClipPtr& clip,
                                                 const std::shared_ptr<ZQAVBaseItem>& next,
                                                 const QImage& fitted, double t, double tween) {
    const int64_t type = clip->transitionType();
    // A null handle is a valid result here: it makes the render step below use the CPU transition
    // of the same code.
    ZQOpenglHandle handle = transitionHandles_.handleInWindow(clip, type);
    const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip);
    const QImage frontSource = photo ? photo->imageRefAtTime(t, QSizeF(frame.renderSize)) : fitted;
    const QImage adjusted = adjustCGImageConfigWithItem(frontSource, *clip);
    const QImage front = adjusted.isNull() ? adjusted : appendFilters({}, *clip, adjusted);
    const QImage back = backPicture(frame, next);
    if (back.isNull()) return true;  // no picture to blend into: the clip is left out of this frame
    if (front.isNull()) {
        base_->renderImageRefToBuffer(QImage(), frame.buffer);
        return true;
    }
    // A transition that cannot be made leaves the buffer untouched, so the front clip is drawn
    // alone in its place.
    if (!renderFrontImageRefBackImageRefToBufferTransitionTypeTweenTotalTimeGLTransition(
            front, back, frame.buffer, type, tween, clip->transitionDuration(), handle))
        base_->renderImageRefToBuffer(front, frame.buffer);
    return true;
}

// A photo gives its picture through the same steps as a front clip. A video has no decoded frame
// here before its turn, so its still stands in; any other kind gives null.
QImage ZQAVVideoCompositorForIos::backPicture(ZQAVCompositorFrame& frame,
                                              const std::shared_ptr<ZQAVBaseItem>& next) {
    const auto nextClip = std::dynamic_pointer_cast<ZQAVMainItem>(next);
    if (!nextClip) return {};
    if (const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(nextClip)) {
        const double t = frame.time.seconds() - photo->startTime().seconds();
        const QImage adjusted =
            adjustCGImageConfigWithItem(photo->imageRefAtTime(t, QSizeF(frame.renderSize)), *photo);
        return adjusted.isNull() ? adjusted : appendFilters({}, *photo, adjusted);
    }
    const auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(nextClip);
    if (!video) return {};
    const QImage still = video->thumbImageRefwithSize(QSizeF(frame.renderSize));
    if (still.isNull()) return {};
    // The still is already upright, so just the turn beyond the file's default is applied: radians
    // of π/2 with a default of π/2 gives 0. For the same reason sourceMirrored is not consulted,
    // unlike in adjustCGImageConfigWithItem.
    const QImage rotated = ZQAVCommonUtil::rotateCGImage(still, video->radians() - video->defaultRadians(),
                                                         video->flipHorizontal(), video->flipVertical());
    const QImage filled =
        ZQOpenGLTransitionHelper::renderBlurBackground(glBlurBackground_, rotated, QSizeF(frame.renderSize))
            .image;
    const QImage cropped = ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(filled, *video);
    return cropped.isNull() ? cropped : appendFilters({}, *video, cropped);
}

// The order matters: the crop runs after the fill and so cuts from the filled frame, not from the
// bare source. Cropping first would select a different region.
QImage ZQAVVideoCompositorForIos::adjustCGImageConfigWithItem(const QImage& image, const ZQAVMainItem& item) {
    if (image.isNull()) return {};
    // Taken again while finishCompositionRequest already holds it, so the mutex must be
    // re-entrant.
    std::lock_guard lock(frameMutex_);
    // The stored picture, mirrored first when its file shows it so.
    const QImage rotated = ZQAVCommonUtil::rotateCGImage(
        image, item.radians(), item.flipHorizontal() != item.sourceMirrored(), item.flipVertical());
    if (rotated.isNull()) return {};
    const QImage filled =
        ZQOpenGLTransitionHelper::renderBlurBackground(glBlurBackground_, rotated, QSizeF(renderSize()))
            .image;
    const QImage cropped = ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(filled, item);
    if (cropped.isNull()) return {};
    return ZQAVCommonUtil::imageWithWithImageRefPaletteWithItem(cropped, item);
}

// The filter list is ignored; the clip's own filter code decides. Code 0 without a name gives a
// plain copy, codes up to 100 go to the CPU filters, and higher ones to the GPU. A filter that
// fails gives the picture back unfiltered.
QImage ZQAVVideoCompositorForIos::appendFilters(const FilterItemList&, const ZQAVMainItem& item,
                                                const QImage& image) {
    if (image.isNull()) return {};
    const int64_t type = item.filterType();
    const QString name = item.filterName();
    if (type == 0 && name.isEmpty()) return image.copy();
    if (type <= 100) {
        // Code 0 with a name set also arrives here; it finds no filter, is logged as failed and
        // gives a copy.
        auto filtered = coreImageWithImageRefWithTypeWithFilterName(image, type, name);
        if (!filtered) log_.report(ZQAVCompositorLog::Kind::EffectFailed, QStringLiteral("filter not drawn"));
        return filtered ? *filtered : image.copy();
    }
    std::lock_guard lock(frameMutex_);
    // The clip's own GPU filter; the clip is the shared owner held by the track store's answer.
    std::shared_ptr<ZQAVMainItem> clip;
    // The handle cache needs a weak reference to the clip, which exists only if a shared_ptr owns
    // it. Otherwise shared_from_this throws and the picture stays unfiltered.
    try {
        clip = std::const_pointer_cast<ZQAVMainItem>(
            std::static_pointer_cast<const ZQAVMainItem>(item.shared_from_this()));
    } catch (const std::bad_weak_ptr&) {
        return image.copy();
    }
    ZQOpenglHandle handle = filterHandleFor(clip, type);
    const float duration = float(item.duration().seconds());
    // Filter time counts from the clip's start: a frame at 12.4 s in a clip starting at 10 s gives
    // 2.4.
    const float time = float(compositionTime_.seconds() - item.startTime().seconds());
    const ZQGLImageResult result =
        ZQOpenGLTransitionHelper::filterWithGLTransition(handle, image, duration, time);
    return result.rendered ? result.image : image.copy();
}

// Expects a code above 100, as appendFilters ensures; a lower one would wrap in the unsigned cast.
// Code 105 asks the engine for filter 5, and codes above 128 get null without asking.
ZQOpenglHandle ZQAVVideoCompositorForIos::filterHandleFor(const ClipPtr& clip, int64_t code) {
    FilterHandle& entry = filterHandles_[clip.get()];
    // The key is a raw address, which a new clip may reuse after the old one is destroyed;
    // comparing the locked weak pointer catches that. A fresh entry holds an empty weak pointer,
    // so it takes this branch too.
    if (entry.clip.lock() != clip || entry.code != code) {
        if (entry.handle) releaser_->releaseFilter(entry.handle);
        // A code the engine cannot make is not tried again until the code changes.
        entry = {clip, code,
                 code <= 128 ? ZQOpenGLTransitionHelper::createGLFilterWithFillterType(uint32_t(code - 100))
                             : nullptr};
    }
    return entry.handle;
}

// Run once a frame before drawing, so filters of destroyed clips do not pile up. Clips that merely
// left the screen keep theirs.
void ZQAVVideoCompositorForIos::dropVanishedFilterHandles() {
    for (auto it = filterHandles_.begin(); it != filterHandles_.end();) {
        if (it->second.clip.expired()) {
            if (it->second.handle) releaser_->releaseFilter(it->second.handle);
            // erase returns the following entry, so the iterator is advanced separately only when
            // nothing was removed.
            it = filterHandles_.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<QImage> ZQAVVideoCompositorForIos::coreImageWithImageRefWithTypeWithFilterName(
    const QImage& image, int64_t type, const QString&) {
    // The filter library looks filters up by code only; a name alone finds nothing.
    if (type == 0) return std::nullopt;
    return ZQAVFilterHelper::filterImageWithType(image, type);
}

// Answers false with the buffer untouched on every failure, which lets the caller draw its own
// substitute. The buffer is written just before answering true.
bool ZQAVVideoCompositorForIos::
    renderFrontImageRefBackImageRefToBufferTransitionTypeTweenTotalTimeGLTransition(
        const QImage& front, const QImage& back, QImage& buffer, int64_t transitionType, double tween,
        double totalTime, ZQOpenglHandle glTransition) {
    const QSize size = buffer.size();
    // Both pictures fitted to the frame over black, so every pixel handed on is defined.
    auto fit = [&](const QImage& image) {
        return ZQAVFrameConversions::imageRefFromCIImage(ZQAVFrameConversions::imageAppendBgWithImage(
            ZQAVFrameConversions::imageFixedWithImage(image, size), size));
    };
    const QImage a = fit(front), b = fit(back);
    // A picture that could not be fitted comes back with another size; stopping here keeps both
    // inputs equal to the buffer in size.
    if (a.size() != size || b.size() != size) return false;
    if (glTransition) {
        // The engine takes raw pixel bytes, so both fitted pictures are unpacked at the frame
        // size; it is given seconds and the total, not a fraction.
        const auto from = ZQAVFrameConversions::imageFixedAndAppendBgWithImage(a, size);
        const auto to = ZQAVFrameConversions::imageFixedAndAppendBgWithImage(b, size);
        const ZQGLImageResult result = ZQOpenGLTransitionHelper::
            transitionWithGLTransitionInputImageWithPionterTargetWithPionterInputTimeTotalTimeWithSize(
                glTransition, from, to, tween, totalTime, QSizeF(size));
        if (!result.rendered) return false;
        ZQAVFrameConversions::drawFullFrame(result.image, buffer);
        return true;
    }
    // The CPU transitions take progress: spread over the clip's own transition length.
    const double progress = totalTime > 0 ? tween / totalTime : 1.0;
    const auto picture = ZQAVTransitionHelper::transitionWithType(transitionType, a, b, progress);
    if (!picture) return false;
    ZQAVFrameConversions::drawFullFrame(*picture, buffer);
    return true;
}
