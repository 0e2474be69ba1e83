// ZQAVVideoCompositorForIos — a second compositor of the timeline, which nothing installs. It renders like
// ZQAVVideoCompositor with these differences: a clip's transition window is its last `transitionDuration`
// seconds and is drawn only when the clip has a next clip; each clip carries its own filter (filterType /
// filterName) instead of the filter track; every clip picture is rotated, filled to the render size over a
// blurred copy of itself (background fill of kind 2), cropped, and adjusted by the clip's palette; and the
// picture of a next video clip is its still.
//
// It shares the frame compositor's steps (fitting, plain drawing, photo motion) by holding a
// ZQAVVideoCompositor for them rather than deriving from it. Its GPU handles are its own: the kind-2 fill,
// per clip the transition handle of the clip's window and the handle of the clip's GPU filter (made when
// the clip's filter code is first drawn or changes); all go to the deferred releaser when given up or when
// the compositor is destroyed. The clips' `glTransition`, `glFilter` and `createdFilterTyp` fields are not
// used.
//
// Threads: as ZQAVVideoCompositor — requests are queued to a serial rendering queue, each frame composed
// under the compositor's re-entrant lock; any thread may start requests or change the render context.
#pragma once

#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVVideoCompositor.h"

#include <map>

class ZQAVVideoCompositorForIos : public media::VideoCompositor,
                                  public std::enable_shared_from_this<ZQAVVideoCompositorForIos> {
  public:
    using FilterItemList = ZQAVVideoCompositor::FilterItemList;

    static std::shared_ptr<ZQAVVideoCompositorForIos> create(const ZQAVVideoCompositorSetup& setup = {});
    static media::VideoCompositorFactory factory(const ZQAVVideoCompositorSetup& setup = {});
    ~ZQAVVideoCompositorForIos() override;
    ZQAVVideoCompositorForIos(const ZQAVVideoCompositorForIos&) = delete;
    ZQAVVideoCompositorForIos& operator=(const ZQAVVideoCompositorForIos&) = delete;

    void renderContextChanged(const std::shared_ptr<media::VideoCompositionRenderContext>& context) override;
    void startVideoCompositionRequest(
        const std::shared_ptr<media::VideoCompositionRequest>& request) override;
    void finishCompositionRequest(const std::shared_ptr<media::VideoCompositionRequest>& request);

    QSize renderSize() const { return base_->renderSize(); }
    // The kind-2 background-fill handle, made by the first frame.
    ZQOpenglHandle glBlurBackground() const;
    std::size_t liveTransitionHandleCount() const { return transitionHandles_.count(); }
    std::size_t liveFilterHandleCount() const;

    // Rotation and flips, the fill to the render size, the crop, then the palette. Null in, null out.
    QImage adjustCGImageConfigWithItem(const QImage& image, const ZQAVMainItem& item);
    // The clip's own filter over `image` (the filter list is not used); always a picture of its own.
    QImage appendFilters(const FilterItemList& filters, const ZQAVMainItem& item, const QImage& image);
    // The CPU filter of `type` (1 to 26), or for code 0 the named filter; a name the filter library does not
    // know gives nothing.
    static std::optional<QImage> coreImageWithImageRefWithTypeWithFilterName(const QImage& image,
                                                                             int64_t type,
                                                                             const QString& filterName);
    // One transition frame over the whole buffer at `tween` of `totalTime` seconds: GPU with a handle, else
    // the CPU transition at progress tween / totalTime. False (buffer untouched) when none could be drawn.
    bool renderFrontImageRefBackImageRefToBufferTransitionTypeTweenTotalTimeGLTransition(
        const QImage& front, const QImage& back, QImage& buffer, int64_t transitionType, double tween,
        double totalTime, ZQOpenglHandle glTransition);

  private:
    explicit ZQAVVideoCompositorForIos(const ZQAVVideoCompositorSetup& setup);

    using ClipPtr = std::shared_ptr<ZQAVMainItem>;
    struct FilterHandle {
        std::weak_ptr<ZQAVBaseItem> clip;
        int64_t code = 0;
        ZQOpenglHandle handle = nullptr;
    };

    void composeFrame(ZQAVCompositorFrame& frame);
    void pushStackFrame(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record);
    void drawMainItem(ZQAVCompositorFrame& frame, const ZQAVTrackRecord& record);
    bool drawInsideWindow(ZQAVCompositorFrame& frame, const ClipPtr& clip,
                          const std::shared_ptr<ZQAVBaseItem>& next, const QImage& fitted, double t,
                          double tween);
    QImage backPicture(ZQAVCompositorFrame& frame, const std::shared_ptr<ZQAVBaseItem>& next);
    ZQOpenglHandle filterHandleFor(const ClipPtr& clip, int64_t code);
    void dropVanishedFilterHandles();
    ZQAVTimeLineDataManager& trackStore() const;

    const ZQAVVideoCompositorSetup setup_;
    std::shared_ptr<ZQGLDeferredReleaser> releaser_;
    std::shared_ptr<ZQAVVideoCompositor> base_;

    mutable std::recursive_mutex frameMutex_;
    media::Time compositionTime_;  // of the frame being composed; the filter step reads it
    ZQOpenglHandle glBlurBackground_ = nullptr;
    ZQAVTransitionHandleMap transitionHandles_;
    std::map<const ZQAVBaseItem*, FilterHandle> filterHandles_;
    ZQAVCompositorLog log_;

    std::unique_ptr<core::SerialQueue> renderingQueue_;
};
