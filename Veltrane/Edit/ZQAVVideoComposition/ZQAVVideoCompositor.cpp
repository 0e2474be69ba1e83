/*
 * Draws timeline frames: a request waits on a serial queue, is finished under frameMutex_ and is
 * composed from the tracks found at its time. The main clip goes to the canvas, while stack clips
 * go to their own layers. Near its end a clip with a transition has a window, for which the handle
 * and the next clip's still are prepared slightly ahead. A ZQAVCompositorFrame carries the
 * request, canvas and filters through the steps and notes which window resources were used;
 * composeFrame gives up the others at the end.
 */
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"

#include "ImageProcess/ZQImageProcess.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimelineTrackType.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorFrame.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"
#include "platform/graphics/ImageDecode.h"

// The release functions copy releaser_ instead of capturing this, so releaser_ has to be
// initialised before transitionHandles_ and preparation_. The order of the members in the class
// decides that, not the order written here.
ZQAVVideoCompositor::ZQAVVideoCompositor(const ZQAVVideoCompositorSetup& setup)
    : setup_(setup),
      releaser_(setup.releaser ? setup.releaser : ZQGLDeferredReleaser::sharedInstance()),
      transitionHandles_(
          [](uint32_t id) { return ZQOpenGLTransitionHelper::createGLTransitionWithTransitionType(id); },
          [releaser = releaser_](ZQOpenglHandle handle) { releaser->releaseTransition(handle); }),
      preparation_(
          [](uint32_t id) { return ZQOpenGLTransitionHelper::createGLTransitionWithTransitionType(id); },
          [releaser = releaser_](ZQOpenglHandle handle) { releaser->releaseTransition(handle); }),
      renderingQueue_(
          std::make_unique<core::SerialQueue>(QStringLiteral("com.morvella.veltrane.renderingqueue"))) {}

// startVideoCompositionRequest calls shared_from_this(), so a compositor must be owned by a shared
// pointer before it gets its first request.
std::shared_ptr<ZQAVVideoCompositor> ZQAVVideoCompositor::create(const ZQAVVideoCompositorSetup& setup) {
    return std::shared_ptr<ZQAVVideoCompositor>(new ZQAVVideoCompositor(setup));
}

media::VideoCompositorFactory ZQAVVideoCompositor::factory(const ZQAVVideoCompositorSetup& setup) {
    // The setup is captured by value, so the factory can outlive the caller's object and each call
    // makes a separate compositor.
    return [setup]() -> std::shared_ptr<media::VideoCompositor> { return create(setup); };
}

// Queued requests hold a shared pointer to the compositor, so it cannot be destroyed while one
// still waits. A null argument to releaseStillsExcept matches no held still, so all are let go.
ZQAVVideoCompositor::~ZQAVVideoCompositor() {
    std::lock_guard lock(frameMutex_);
    releaseStillsExcept(nullptr);
    transitionHandles_.releaseAll();
    if (glBlurBackground_) releaser_->releaseBlurBackground(glBlurBackground_);
    glBlurBackground_ = nullptr;
}

ZQAVTimeLineDataManager& ZQAVVideoCompositor::trackStore() const {
    return setup_.trackStore ? *setup_.trackStore : ZQAVTimeLineDataManager::sharedManager();
}

// ---- State ----

void ZQAVVideoCompositor::renderContextChanged(
    const std::shared_ptr<media::VideoCompositionRenderContext>& context) {
    setRenderContext(context);
}

// The context has its own mutex, so it can be read while frameMutex_ is held, as
// finishCompositionRequest does, and changing it need not wait for a frame to finish drawing.
std::shared_ptr<media::VideoCompositionRenderContext> ZQAVVideoCompositor::renderContext() const {
    std::lock_guard lock(contextMutex_);
    return renderContext_;
}

void ZQAVVideoCompositor::setRenderContext(
    const std::shared_ptr<media::VideoCompositionRenderContext>& context) {
    std::lock_guard lock(contextMutex_);
    renderContext_ = context;
}

QSize ZQAVVideoCompositor::renderSize() const {
    const auto context = renderContext();
    return context ? context->size() : QSize();
}

// Waits while a frame is being composed, since finishCompositionRequest holds frameMutex_ for the
// whole frame.
media::Time ZQAVVideoCompositor::compositionTime() const {
    std::lock_guard lock(frameMutex_);
    return compositionTime_;
}

ZQOpenglHandle ZQAVVideoCompositor::glBlurBackground() const {
    std::lock_guard lock(frameMutex_);
    return glBlurBackground_;
}

std::size_t ZQAVVideoCompositor::liveTransitionHandleCount() const {
    return transitionHandles_.count();
}

void ZQAVVideoCompositor::waitForPreparedWindow() {
    preparation_.waitUntilIdle();
}

// ---- Requests ----

void ZQAVVideoCompositor::startVideoCompositionRequest(
    const std::shared_ptr<media::VideoCompositionRequest>& request) {
    if (!request) return;
    // The lambda keeps the compositor and the request alive until their turn. The cancel flag is
    // read then and not at queueing time, so setting it also cancels requests already waiting.
    renderingQueue_->async([self = shared_from_this(), request] {
        if (self->shouldCancelAllRequests_.load())
            request->finishCancelledRequest();
        else
            self->finishCompositionRequest(request);
    });
}

void ZQAVVideoCompositor::finishCompositionRequest(
    const std::shared_ptr<media::VideoCompositionRequest>& request) {
    if (!request) return;
    std::lock_guard lock(frameMutex_);
    // Every step of the frame works at the size of the context the request draws for.
    if (request->renderContext() && request->renderContext() != renderContext())
        setRenderContext(request->renderContext());
    compositionTime_ = request->compositionTime();

    // From here each path ends the request exactly once, with an error or with a frame; a new
    // early return must do the same.
    const auto context = renderContext();
    if (!context || context->size().isEmpty()) {
        request->finishWithError(core::Error());
        return;
    }
    // No handle this compositor gives up is destroyed while the frame draws.
    ZQGLDeferredReleaser::FrameScope scope(releaser_);
    ZQAVCompositorFrame frame;
    frame.request = request;
    frame.context = context;
    frame.renderSize = context->size();
    frame.time = compositionTime_;
    composeFrame(frame);
    // A failure recorded during drawing wins over whatever is already on the canvas.
    if (!frame.failure.isNull()) {
        request->finishWithError(frame.failure);
        return;
    }
    QImage output = std::move(frame.canvas());  // black if no step drew
    if (output.isNull()) {
        request->finishWithError(core::Error());
        return;
    }
    request->finishWithComposedVideoFrame(std::move(output));
}

void ZQAVVideoCompositor::ensureBlurBackground() {
    // The first frame that finds no blur background makes one. A null result leaves the member
    // empty, so the next frame tries again.
    if (!glBlurBackground_) glBlurBackground_ = ZQOpenglCreateBlurBackground(ZQGL_BLUR_BACKGROUND_BLACK);
}

void ZQAVVideoCompositor::composeFrame(ZQAVCompositorFrame& frame) {
    log_.beginFrame();
    const QList<ZQAVTrackRecord> records = trackStore().tracksAtTime(frame.time);
    // Filters are gathered in a pass of their own because drawMainItem reads frame.filters, and a
    // filter record may come after the main one.
    for (const ZQAVTrackRecord& record : records) {
        if (record.trackType() != ZQAVTimelineTrackTypeFilter) continue;
        if (auto filter = std::dynamic_pointer_cast<ZQAVFilterItem>(record.currentItem()))
            frame.filters.append(filter);
    }
    ensureBlurBackground();

    bool mainItemSeen = false;
    for (const ZQAVTrackRecord& record : records) {
        switch (record.trackType()) {
            case ZQAVTimelineTrackTypeMain:
                mainItemSeen = true;
                drawMainItem(frame, record);
                break;
            case ZQAVTimelineTrackTypeStack:
                pushStackFrame(frame, record);
                break;
            default:
                break;
        }
    }
    // Stack clips draw to layers and not to the canvas, so without a main record this call is what
    // fills it.
    if (!mainItemSeen) renderImageRefToBuffer(QImage(), frame.canvas());
    // Handles and stills of clips whose window this frame did not draw (or prepare) are not kept.
    if (!frame.windowPrepared) preparation_.withdraw();
    // A frame outside any window leaves windowClip unset, so all handles go. A seek out of a
    // window therefore needs no handling of its own.
    transitionHandles_.keepOnly(frame.windowClip);
    releaseStillsExcept(frame.stillClip);
}

void ZQAVVideoCompositor::releaseStillsExcept(const ZQAVBaseItem* keep) {
    for (auto it = heldStills_.begin(); it != heldStills_.end();) {
        if (it->first == keep) {
            ++it;
            continue;
        }
        // When the clip is already gone there is no picture to release, and only the entry is
        // removed.
        if (const auto clip = it->second.lock()) clip->releaseThumbImageRef();
        it = heldStills_.erase(it);
    }
}

void ZQAVVideoCompositor::pushStackFrame(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record) {
    std::shared_ptr<ZQAVBaseItem> item = record.currentItem();
    // Ranges hold both ends, so at the instant one clip ends and the next begins the lookup names the
    // ending clip; the frame of that instant belongs to the clip that begins.
    const std::shared_ptr<ZQAVBaseItem>& next = record.nextItem();
    // With one clip ending at 2 s and the next starting at 2 s, a frame at 2 s passes both tests
    // and draws the next clip. If the next starts at 3 s, the second test fails and the ending
    // clip stays.
    if (item && next && item->insertRange().end() <= frame.time && next->startTime() <= frame.time)
        item = next;
    const auto stack = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item);
    if (!stack) return;
    const QImage source = frame.request->sourceFrameByTrackID(stack->trackID());
    if (source.isNull()) return;
    const QImage fitted = pixelBufferrRefFixedWithpixelBufferRef(source);
    if (const auto layer = stack->contentLayer())
        layer->disPlayWithCGImageRef(fitted, frame.time.seconds(), setup_.renderTarget, true);
}

void ZQAVVideoCompositor::drawMainItem(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record) {
    const auto clip = std::dynamic_pointer_cast<ZQAVMainItem>(record.currentItem());
    if (!clip) {
        renderImageRefToBuffer(QImage(), frame.canvas());
        return;
    }
    // A missing source frame is logged but does not end the drawing: a photo clip draws its own
    // picture, and drawPlainly paints black for other clips.
    const QImage source = frame.request->sourceFrameByTrackID(clip->trackID());
    if (source.isNull())
        log_.report(ZQAVCompositorLog::Kind::MissingFrame,
                    QStringLiteral("track pixbuffer nil %1").arg(clip->assetUrl().toLocalFile()));
    const QImage fitted = pixelBufferrRefFixedWithpixelBufferRef(source);
    log_.report(ZQAVCompositorLog::Kind::MainImageSize,
                QStringLiteral("mainImageRef size %1 %2").arg(fitted.width()).arg(fitted.height()));

    // Seconds since the clip began: a clip starting at 3 s and drawn at 4.5 s gives 1.5.
    const double t = frame.time.seconds() - clip->startTime().seconds();
    if (!clip->containTransition()) {
        drawPlainly(frame, clip, fitted, t);
        return;
    }
    const media::Time windowLength = media::Time::makeWithSeconds(kTransitionWindowSeconds, 600);
    const media::Time end = clip->startTime() + clip->timeRange().duration;
    // The window is the tail of the clip. For a clip shorter than the window this lies before the
    // clip's start, so its first frame already has a tween above 0.
    const media::Time windowStart = end - windowLength;
    // Preparation starts kPrepareLeadSeconds before the window and is asked for again on each
    // frame inside it, because composeFrame withdraws it after a frame that did not ask.
    if (frame.time >= windowStart - media::Time::makeWithSeconds(kPrepareLeadSeconds, 600) && frame.time < end)
        prepareWindow(frame, record, clip, frame.time >= windowStart);
    // The window is half open: a frame at windowStart belongs to it with tween 0, while one at the
    // end is drawn plainly.
    if (frame.time < windowStart || frame.time >= end) {
        drawPlainly(frame, clip, fitted, t);
        return;
    }
    const double tween = double(float((frame.time - windowStart).seconds()));
    // Marks the clip's handle as in use, so that keepOnly spares it at the end of composeFrame.
    frame.windowClip = clip.get();
    drawInsideWindow(frame, record, clip, fitted, tween);
}

void ZQAVVideoCompositor::prepareWindow(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record,
                                        const ClipPtr& clip, bool inside) {
    const int64_t transitionType = clip->transitionType();
    // Null when there is no next item or it is not a video; the window is still prepared, but no
    // still is held.
    const auto still = std::dynamic_pointer_cast<ZQAVVideoItem>(record.nextItem());
    frame.windowPrepared = true;
    preparation_.want({clip, transitionType, still, frame.renderSize});
    if (still) {
        // Kept from now until a frame is drawn outside this window and its lead.
        frame.stillClip = still.get();
        // The map holds the clip weakly and does not prolong its life. stillClip protects this
        // entry for the current frame only, so each frame of the lead and window has to set it
        // again.
        heldStills_[still.get()] = still;
    }
    // Inside the window a handle made ahead becomes the clip's own (waited for while it is being made).
    if (inside && !transitionHandles_.holds(clip, transitionType))
        transitionHandles_.adopt(clip, transitionType, preparation_.takeHandle(clip.get(), transitionType));
}

// Gives the photo's picture for the time elapsed since `from`: with `from` at 10 s, a frame at 12
// s asks for 2 s. A null picture becomes a frame failure only if the setup asks for it, and the
// first failure is kept; otherwise the caller gets the null image.
QImage ZQAVVideoCompositor::photoPicture(ZQAVCompositorFrame& frame, ZQAVPhotoItem& photo,
                                         const media::Time& from) {
    QImage picture = photo.imageRefAtTime(frame.time - from, QSizeF(frame.renderSize));
    if (picture.isNull() && setup_.failUnreadablePictures && frame.failure.isNull()) {
        // Read once more, only to tell why.
        const QString path = photo.assetUrl().toLocalFile();
        const core::Error why = graphics::ImageDecode::readFile(path).error;
        frame.failure =
            core::Error(QStringLiteral("ZQAVVideoCompositor"), 1,
                        QStringLiteral("The picture %1 cannot be drawn: %2")
                            .arg(path, why.isNull() ? QStringLiteral("it gave no picture") : why.message));
    }
    return picture;
}

// Draws a clip without a transition. Both branches apply the clip's own adjustments first and the
// filters second, so filters see the adjusted picture. Photos are animated by t on their way to
// the canvas.
void ZQAVVideoCompositor::drawPlainly(ZQAVCompositorFrame& frame, const ClipPtr& clip, const QImage& fitted,
                                      double t) {
    if (const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip)) {
        const QImage picture = photoPicture(frame, *photo, clip->startTime());
        const QImage adjusted = adjustCGImageConfigWithItem(picture, *clip);
        // A null picture skips the filters and is passed on as it is.
        const QImage filtered =
            adjusted.isNull() ? adjusted : appendFilters(frame.filters, clip.get(), adjusted);
        renderImageRefAnimationTypeAnimationTweenToBuffer(filtered, photo->animationType(), t, frame.canvas());
        return;
    }
    if (fitted.isNull()) {
        renderImageRefToBuffer(QImage(), frame.canvas());  // a defined black frame
        return;
    }
    const QImage adjusted = adjustCGImageConfigWithItem(fitted, *clip);
    const QImage picture = appendFilters(frame.filters, clip.get(), adjusted);
    // The picture is rendered onto the canvas only when coverWith turns it down.
    if (!frame.coverWith(picture)) renderImageRefToBuffer(picture, frame.canvas());
}
