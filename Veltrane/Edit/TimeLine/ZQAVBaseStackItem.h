// ZQAVBaseStackItem — the base of the timeline items drawn over the video as layers instead of into the
// frames (picture-in-picture clips, photo layers, text layers, overlays): where the item lies over the
// picture (`frame`, in render-size coordinates), its entrance motion (`animationType`) and the layer that
// draws it (`contentLayer`). The setters keep the layer in step: a new frame moves it, a new start time or
// range sets its begin time and duration, a new motion code rebuilds its entrance animation.
//
// A start of exactly 0 s set through setStartTime is stored as 0.05 s (30/600), so the layer never begins
// at the very start of the timeline (see graphics::LayerTiming). Initializers and decoding store times
// directly.
//
// Ownership: the item owns its content layer; the player hosts the same layer while the item is on the
// timeline. Threads: setters on the main thread; the compositor reads `contentLayer` and `animationType`
// from its own threads, so the fields are guarded like the base item's.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfig.h"
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include <QRectF>

class ZQAVBaseStackItem : public ZQAVBaseItem {
  public:
    ~ZQAVBaseStackItem() override;

    QRectF frame() const;
    // Stores, then gives the content layer the same frame.
    void setFrame(const QRectF& frame);

    // 0 s becomes 0.05 s; stored through the base setter; the layer's begin time follows.
    void setStartTime(const media::Time& startTime) override;
    // Stored through the base setter; the layer's duration follows.
    void setTimeRange(const media::TimeRange& timeRange) override;

    std::shared_ptr<ZQAVContentLayer> contentLayer() const;
    // Stores the layer and copies the item's track ID into it; frame, times and animation are the caller's.
    void setContentLayer(std::shared_ptr<ZQAVContentLayer> layer);

    int64_t animationType() const;
    // Stores the code, rebuilds the layer's animation (setupAnimation) and asks the builder to redraw.
    void setAnimationType(int64_t type);
    // Stores the code only.
    void updateAnimationType(int64_t type);
    // Gives the content layer the item's motion code and keeps a copy of the animation it made, with its
    // begin time set to 0 (the layer keeps its own, which begins at the start of its timeline).
    void setupAnimation();
    std::shared_ptr<const graphics::Animation> animation() const;
    void setAnimation(std::shared_ptr<const graphics::Animation> animation);
    // Sends `update` to the content layer.
    void updateMaskLayer();

    double angle() const;
    void setAngle(double angle);
    // Made on first use; its layerDuration follows the item's range on every call.
    std::shared_ptr<ZQAVLayerAnimationConfig> animationConfig();

    // The layer item's start for a start time given to setStartTime.
    static media::Time layerStartTime(const media::Time& startTime);

    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVBaseStackItem() = default;
    ZQAVBaseStackItem(const ZQAVBaseStackItem&) = default;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    QRectF frame_;
    int64_t animationType_ = 0;
    std::shared_ptr<ZQAVContentLayer> contentLayer_;
    std::shared_ptr<const graphics::Animation> animation_;
    double angle_ = 0;
    std::shared_ptr<ZQAVLayerAnimationConfig> animationConfig_;
};
