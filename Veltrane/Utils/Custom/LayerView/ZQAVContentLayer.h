// ZQAVContentLayer — the layer that carries one stack item over the video: a picture-in-picture video or
// photo, a text (its text layer is the first sublayer), a sticker or overlay, or a text template's
// background. Its owning item (`contentLayer`) keeps it in step with the item; the player hosts it on the
// time-synchronised layer and lends it to the export, so its begin time and duration are composition time.
//
// Besides the plain layer it carries: the kind code the player lays it out by (`type`), the owning item's
// track ID, the entrance animation of the motion code under the key "animation", an optional mask picture
// named by application image, and the picture-in-picture frames pushed by the frame compositor.
//
// Picture-in-picture frames: the compositor pushes each frame with its composition time and the render
// target it composes for (the player's preview, or an export). Each target has its own small ring
// (ZQAVContentLayerFrameRings); a renderer names its target and time with a RenderTargetScope around its
// LayerRenderer call, and the layer then draws that target's newest frame at or before that time. A renderer
// without a scope is taken for the preview at the layer's own composition time. For the preview target a
// step on the main queue also hands the frame over as the pending `imageRef` (the preview's redisplay).
//
// Ownership: made with create() and shared by its item and the player. Threads: every operation runs on the
// main thread except disPlayWithCGImageRef (any thread) and the drawing (render threads, from snapshots).
// The fields of this class are guarded by a small lock of their own.
#pragma once

#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayerFrameRings.h"
#include "platform/graphics/Layer.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

enum ZQAVContentLayerType : int64_t {
    ZQAVContentLayerTypeStack = 0,        // picture-in-picture, photo layers, template backgrounds
    ZQAVContentLayerTypePhotoMotion = 1,  // photo-motion animations with a start scale
    ZQAVContentLayerTypeOverlay = 3,      // stretched over the whole render area by the player
    ZQAVContentLayerTypeText = 4,         // the player scales its first sublayer (the text layer)
};

class ZQAVContentLayer : public graphics::Layer {
  public:
    using RenderTarget = ZQAVContentLayerFrameRings::RenderTarget;
    // The player's preview; exports take their own with makeRenderTarget().
    static constexpr RenderTarget kPlayerRenderTarget = 1;
    // The key of the entrance animation.
    static const QString kAnimationKey;  // "animation"

    // Names the render target and composition time of the layer trees drawn on this thread while it lives.
    // Scopes nest; the innermost wins.
    class RenderTargetScope {
      public:
        RenderTargetScope(RenderTarget target, double time);
        ~RenderTargetScope();
        RenderTargetScope(const RenderTargetScope&) = delete;
        RenderTargetScope& operator=(const RenderTargetScope&) = delete;
        RenderTarget target() const { return target_; }
        double time() const { return time_; }
        // The innermost scope of the calling thread, or null.
        static const RenderTargetScope* current();

      private:
        RenderTarget target_;
        double time_;
        const RenderTargetScope* previous_;
    };
    // A render target no other caller has (never kPlayerRenderTarget). Any thread.
    static RenderTarget makeRenderTarget();

    static std::shared_ptr<ZQAVContentLayer> create();
    ~ZQAVContentLayer() override;

    int32_t trackID() const;
    void setTrackID(int32_t trackID);
    int64_t type() const;
    void setType(int64_t type);

    // Sets the layer's duration, logs it, and remembers a non-zero value for setHidden(false).
    void setDuration(double seconds) override;
    double nowDuration() const;
    // Hides through timing: true sets the duration to 0, false restores the last non-zero duration. The
    // layer's own hidden flag is not used.
    void setHidden(bool hidden) override;

    // Replaces the entrance animation under "animation" with the one of `type` (none for code 0 and codes
    // outside 1…12). Kind 1 layers use the photo variant and a start scale of 1.2.
    int64_t animationType() const;
    void setAnimationType(int64_t type);
    std::shared_ptr<const graphics::Animation> animation() const;
    void setAnimation(std::shared_ptr<const graphics::Animation> animation);

    // A non-empty name masks the layer with the application image of that name, sized to the current
    // bounds; an empty name, or a name whose picture cannot be found, leaves the layer without a mask. The
    // current motion code is applied again either way.
    QString maskImageName() const;
    void setMaskImageName(const QString& name);
    QImage maskImageRef() const;
    void setMaskImageRef(const QImage& image);
    // Resizes the current mask to the layer's bounds.
    void upMaskLayerFrame();
    // An empty hook the owning item and the player call after laying the layer out.
    void update() {}

    // Picture-in-picture: keeps `image` for composition time `time` in the ring of `target`. Any thread;
    // returns at once.
    void disPlayWithCGImageRef(const QImage& image, double time, RenderTarget target = kPlayerRenderTarget,
                               bool autoRelease = true);
    // The frame `target` draws at `time` (what the draw hook picks).
    std::optional<QImage> frameForTarget(RenderTarget target, double time) const;
    // Drops the frames of one target (an export that ended) or of all.
    void clearFramesForTarget(RenderTarget target);
    void clearAllFrames();
    // The preview's pending frame, handed over on the main queue, and whether it was pushed as owned.
    QImage imageRef() const;
    bool autoRelease() const;

    // Stored values that nothing draws with.
    bool isOpaque() const;
    void setOpaque(bool opaque);  // logs "opaque %d"
    double nowScale() const;
    void setNowScale(double scale);
    double textScale() const;
    void setTextScale(double scale);  // also sets nowScale
    double rotateAngles() const;
    void setRotateAngles(double angles);
    QPointF center() const;
    void setCenter(const QPointF& center);

  protected:
    ZQAVContentLayer();

  private:
    // Draws the frame of the current target and time over the bounds (fitted for the aspect gravity).
    static void drawFrame(const ZQAVContentLayerFrameRings& rings, QPainter& painter,
                          const graphics::LayerState& state, double localTime);
    template <class T>
    T load(const T& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <class T, class V>
    void store(T& field, V&& value) {
        std::lock_guard lock(mutex_);
        field = std::forward<V>(value);
    }

    const std::shared_ptr<ZQAVContentLayerFrameRings> rings_;
    mutable std::mutex mutex_;
    QImage imageRef_;
    double nowDuration_ = 0;
    bool autoRelease_ = false;
    int32_t trackID_ = 0;
    int64_t type_ = ZQAVContentLayerTypeStack;
    int64_t animationType_ = 0;
    std::shared_ptr<const graphics::Animation> animation_;
    QString maskImageName_;
    double nowScale_ = 0, textScale_ = 0, rotateAngles_ = 0;
    QImage maskImageRef_;
    QPointF center_;
    bool opaque_ = false;
};
