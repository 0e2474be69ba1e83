// ZQAVVideoCompositor — the custom compositor of the builder's video composition: renders every output
// frame of preview, seeking and export straight from the timeline model. For each frame it asks the track
// store which items lie at the frame's time and draws the main-track clip (video or picture) fitted into
// the frame with its blur areas, crop, rotation and flips, colour, the background fill and the filters of
// the filter tracks, photo motion and the 2 s transition into the next clip (CPU codes 1 to 6, GPU codes
// 101 to 159). Picture-in-picture clips are not drawn into the frame: their frames go, stamped with the
// frame's time and this compositor's render target, to their content layers, which the player and the
// export lay over the video.
//
// Ownership: a reader makes its own compositor through `factory()` (installed on the video composition
// with setCustomVideoCompositorFactory); several compositors may run at once (the player, an export, the
// old and new player item around a rebuild). Each owns its GPU state: the background-fill handle (with the
// fill's bitmaps, kept from frame to frame: ZQGLFillBitmaps) and, per
// clip, the GPU transition handle of the clip's window (made inside the window; given to the deferred
// releaser when the clip leaves it, its code changes, the clip is gone or the compositor is destroyed). A
// clip's `glTransition` field is not used. Likewise the fitted still of a video clip that a window blends
// into is kept by the clip only while this compositor draws that window: the first frame drawn elsewhere
// lets it go, so the memory a timeline holds does not grow with its number of transitions. Both are made
// ahead: from kPrepareLeadSeconds before a window, a worker of the compositor makes the still and the handle
// (ZQAVWindowPreparation), so the window's first frame does not stall playback making them; they are kept
// from then on, and let go as soon as a frame is drawn neither in the window nor in its lead.
//
// Threads: renderContextChanged and startVideoCompositionRequest may be called from any thread; the second
// only queues the frame on the compositor's serial rendering queue and returns. finishCompositionRequest
// composes one frame on the calling thread under the compositor's (re-entrant) lock; the frame steps
// below are public so that each can be checked alone, and take the same lock.
//
// Failures give a defined frame: a missing source frame gives black (one "track pixbuffer nil" line for
// each run of missing frames of a clip), an effect that fails is left out of the frame, and no output
// buffer from the render context finishes the request with an error.
//
//   videoComposition->setCustomVideoCompositorFactory(ZQAVVideoCompositor::factory());
//   // an export with its own layer frames:
//   ZQAVVideoCompositorSetup setup;
//   setup.renderTarget = ZQAVContentLayer::makeRenderTarget();
//   exportComposition->setCustomVideoCompositorFactory(ZQAVVideoCompositor::factory(setup));
#pragma once

#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVCompositorLog.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVFrameConversions.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVTransitionHandleMap.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVWindowPreparation.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "Veltrane/Utils/Helper/ZQGLDeferredReleaser.h"
#include "Veltrane/Utils/Helper/ZQGLFillBitmaps.h"
#include "platform/core/SerialQueue.h"
#include "platform/media/VideoCompositor.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class ZQAVTimeLineDataManager;
class ZQAVTrackRecord;
class ZQAVMainItem;
class ZQAVFilterItem;
class ZQAVBaseItem;
class ZQAVVideoItem;
class ZQAVPhotoItem;
struct ZQAVCompositorFrame;

// What a compositor draws from and for.
struct ZQAVVideoCompositorSetup {
    // The target its picture-in-picture frames are stamped with: the player's preview, or an export's own
    // (ZQAVContentLayer::makeRenderTarget()).
    ZQAVContentLayer::RenderTarget renderTarget = ZQAVContentLayer::kPlayerRenderTarget;
    // The track store asked for every frame; null: ZQAVTimeLineDataManager::sharedManager(). Must outlive
    // the compositor, or be kept alive by `trackStoreOwner` (an export's frozen copy of the timeline).
    ZQAVTimeLineDataManager* trackStore = nullptr;
    std::shared_ptr<const void> trackStoreOwner;
    // Where the compositor's GPU handles go when it gives them up; null: the shared releaser.
    std::shared_ptr<ZQGLDeferredReleaser> releaser;
    // An export's compositor: a frame that shows a picture clip whose picture cannot be read (and that has
    // no cover to stand in) fails, naming the file, so that the export fails rather than writing black
    // frames. The preview draws black there and plays on.
    bool failUnreadablePictures = false;
};

class ZQAVVideoCompositor : public media::VideoCompositor,
                            public std::enable_shared_from_this<ZQAVVideoCompositor> {
  public:
    using FilterItemList = QList<std::shared_ptr<ZQAVFilterItem>>;

    // The length of the transition window at the end of a clip, in seconds.
    static constexpr double kTransitionWindowSeconds = 2.0;
    // How long before a transition window its still and GPU handle start being made.
    static constexpr double kPrepareLeadSeconds = 1.0;

    static std::shared_ptr<ZQAVVideoCompositor> create(const ZQAVVideoCompositorSetup& setup = {});
    // Makes a new compositor with `setup` for each reader.
    static media::VideoCompositorFactory factory(const ZQAVVideoCompositorSetup& setup = {});
    ~ZQAVVideoCompositor() override;
    ZQAVVideoCompositor(const ZQAVVideoCompositor&) = delete;
    ZQAVVideoCompositor& operator=(const ZQAVVideoCompositor&) = delete;

    // ---- media::VideoCompositor ----
    // Source frames and output buffers: QImage::Format_ARGB32_Premultiplied (BGRA in memory).
    static QImage::Format sourcePixelBufferAttributes() { return QImage::Format_ARGB32_Premultiplied; }
    static QImage::Format requiredPixelBufferAttributesForRenderContext() {
        return QImage::Format_ARGB32_Premultiplied;
    }
    void renderContextChanged(const std::shared_ptr<media::VideoCompositionRenderContext>& context) override;
    // Queues the frame and returns; the queued step finishes it cancelled when shouldCancelAllRequests.
    void startVideoCompositionRequest(
        const std::shared_ptr<media::VideoCompositionRequest>& request) override;
    // Every source picture is drawn fitted to the render size first (pixelBufferrRefFixedWithpixelBufferRef),
    // so a reader may hand it over at that size.
    QSize sourceSizeForRenderSize(const QSize& pictureSize, const QSize& renderSize) const override;

    // Composes one frame and finishes the request (with the frame, or with an empty error when the render
    // context gives no buffer).
    void finishCompositionRequest(const std::shared_ptr<media::VideoCompositionRequest>& request);

    // ---- State ----
    bool shouldCancelAllRequests() const { return shouldCancelAllRequests_.load(); }
    std::shared_ptr<media::VideoCompositionRenderContext> renderContext() const;
    void setRenderContext(const std::shared_ptr<media::VideoCompositionRenderContext>& context);
    // The render size every step uses: the render context's size (empty without one).
    QSize renderSize() const;
    // The time of the frame being (or last) composed.
    media::Time compositionTime() const;
    ZQAVContentLayer::RenderTarget renderTarget() const { return setup_.renderTarget; }
    // The black picture behind every frame (ZQAVFrameConversions::blackBgImageRef).
    QImage blackBgImageRef() const { return ZQAVFrameConversions::blackBgImageRef(); }
    // The background-fill handle (kind 0), made by the first frame; null until then or while the effects
    // engine cannot make one.
    ZQOpenglHandle glBlurBackground() const;
    // GPU transition handles this compositor holds now (not counting one made ahead and not yet used).
    std::size_t liveTransitionHandleCount() const;
    // Waits until the window being made ready ahead, if any, is made.
    void waitForPreparedWindow();

    // ---- Clip adjustments ----
    // Blur areas, crop, rotation and flips, colour controls, hue — in that order. A null picture gives a
    // null picture.
    QImage adjustCGImageConfigWithItem(const QImage& image, const ZQAVMainItem& item);
    // The same; `thumbImage` true leaves the rotation out (the still of a next clip stands upright).
    QImage adjustCGImageConfigWithItemWithThumbImage(const QImage& image, const ZQAVMainItem& item,
                                                     bool thumbImage);
    // The picture, opaque, with every blur area of the clip blurred (areas clamped to the picture).
    QImage addGaussianBlur(const QImage& image, const ZQAVMainItem& item);
    // Pure black made transparent.
    static QImage removeBlackBgWithImage(const QImage& image);
    // Red, green, blue in 0..1 → hue (0..1, −1 for black), saturation, value.
    static std::array<float, 3> rgbToHSV(float red, float green, float blue);

    // ---- Filters and background fill ----
    // The picture fitted over black bars at the render size (the background fill), then the CPU filters
    // of the items in list order, then all GPU filters (codes above 100) in one engine call. A filter that
    // fails is left out. `item` is not used.
    QImage appendFilters(const FilterItemList& filters, const ZQAVMainItem* item, const QImage& image);
    // The CPU filter of `type` (1 to 26) over the picture; nothing for another code or a failure.
    static std::optional<QImage> coreImageWithImageRef(const QImage& image, int64_t type);

    // ---- Transitions and photo motion ----
    // One transition frame over the whole buffer; answers false (buffer untouched) when no transition
    // picture could be made.
    bool renderFrontImageRefBackImageRefToBufferTransitionTypeTweenGLTransition(
        const QImage& front, const QImage& back, QImage& buffer, int64_t transitionType, double tween,
        ZQOpenglHandle glTransition);
    // The transition picture at `tween` seconds into the 2 s window, at the render size. Without a GPU
    // handle the CPU transition of the code runs at progress tween / 2; with one the engine runs at tween of
    // a total of 2 s. Nothing for an unknown code or a failed call.
    std::optional<QImage> coreImageAtTime(double tween, const QImage& front, const QImage& back,
                                          int64_t transitionType, ZQOpenglHandle glTransition);
    // Black over the whole buffer, then the picture placed by its motion code `tween` seconds into the
    // clip (the motion holds its end state after 2 s).
    void renderImageRefAnimationTypeAnimationTweenToBuffer(const QImage& image, int64_t animationType,
                                                           double tween, QImage& buffer);

    // ---- Conversions at the render size (ZQAVFrameConversions) ----
    QImage pixelBufferrRefFixedWithpixelBufferRef(const QImage& pixelBuffer);
    ZQAVPlacedImage imageFixedWithImage(const QImage& image) const;
    ZQAVPlacedImage imageAppendBgWithImage(const ZQAVPlacedImage& image) const;
    void renderImageRefToBuffer(const QImage& image, QImage& buffer) const;
    std::vector<uint8_t> imageFixedAndAppendBgWithImage(const QImage& image) const;

  private:
    explicit ZQAVVideoCompositor(const ZQAVVideoCompositorSetup& setup);

    using ClipPtr = std::shared_ptr<ZQAVMainItem>;
    ZQAVTimeLineDataManager& trackStore() const;
    void composeFrame(ZQAVCompositorFrame& frame);
    void pushStackFrame(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record);
    void drawMainItem(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record);
    void drawPlainly(ZQAVCompositorFrame& frame, const ClipPtr& clip, const QImage& fitted, double t);
    // The picture of `photo` at the frame's time, counted from `from`; a null picture fails the frame where
    // the setup asks for it.
    QImage photoPicture(ZQAVCompositorFrame& frame, ZQAVPhotoItem& photo, const media::Time& from);
    // In a clip's window (`inside`) or its lead: keeps (or starts) the window's preparation; inside, takes
    // the handle made ahead.
    void prepareWindow(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record, const ClipPtr& clip,
                       bool inside);
    void drawInsideWindow(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record, const ClipPtr& clip,
                          const QImage& fitted, double tween);
    // The clip's picture at the frame's time, adjusted, filled and filtered; null when none.
    QImage frontPicture(ZQAVCompositorFrame& frame, const ClipPtr& clip, const QImage& fitted);
    // The picture of the clip a transition blends into; null when there is none.
    // Its time is counted from the start of the clip that carries the transition, `from`.
    QImage backPicture(ZQAVCompositorFrame& frame, const std::shared_ptr<ZQAVBaseItem>& next,
                       const media::Time& from);
    void ensureBlurBackground();
    // Lets go the kept stills of the clips this compositor asked for, except `keep`'s.
    void releaseStillsExcept(const ZQAVBaseItem* keep);

    const ZQAVVideoCompositorSetup setup_;
    std::shared_ptr<ZQGLDeferredReleaser> releaser_;
    std::atomic<bool> shouldCancelAllRequests_{false};

    // The compositor's lock: held for a whole frame and by each frame step.
    mutable std::recursive_mutex frameMutex_;
    media::Time compositionTime_;
    ZQOpenglHandle glBlurBackground_ = nullptr;
    ZQGLFillBitmaps fillBitmaps_;
    ZQAVTransitionHandleMap transitionHandles_;
    ZQAVWindowPreparation preparation_;
    // The video clips whose fitted still this compositor had them keep.
    std::map<const ZQAVBaseItem*, std::weak_ptr<ZQAVVideoItem>> heldStills_;
    ZQAVCompositorLog log_;

    mutable std::mutex contextMutex_;
    std::shared_ptr<media::VideoCompositionRenderContext> renderContext_;

    // Last: destroyed first, so no queued frame outlives the fields above.
    std::unique_ptr<core::SerialQueue> renderingQueue_;
};
