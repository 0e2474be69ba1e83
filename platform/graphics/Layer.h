// graphics::Layer — a node of the layer tree that carries text, pictures and picture-in-picture video over
// the video (the CALayer stand-in): geometry (bounds, position, anchor point, an affine transform that may
// rotate, scale and shear), look (opacity, hidden, background colour, corner radius, border, contents with
// their gravity, clipping, shadow, a mask layer, a custom draw hook), timing (begin time, duration, fill
// mode), sublayers in order, animations by key, frames pushed from other threads, and hit testing.
//
// Layer space is y-up (origin at the bottom-left of the superlayer's bounds), as the export's layer space
// is; LayerRenderer flips only when it draws. A layer is shown only from its begin time for its duration on
// its superlayer's timeline (see LayerTiming); a duration of 0 shows nothing.
//
// Ownership: made with create() and shared: a superlayer holds its sublayers and its mask strongly, a
// sublayer knows its superlayer weakly. Threads: the main thread edits; any thread may read, push frames or
// take a snapshot. Every accessor takes the tree's short lock (LayerTreeLock), so render threads drawing a
// snapshot never see a half-made edit; group several edits in a LayerTransaction to publish them together.
//
//     auto title = graphics::Layer::create();
//     title->setFrame({100, 50, 200, 40});
//     title->setBeginTime(2.0);
//     title->setDuration(3.0);
//     root->addSublayer(title);
//     graphics::LayerRenderer::render(*root->snapshot(), 2.5, painter, QSizeF(640, 360));
#pragma once

#include "platform/graphics/Animation.h"
#include "platform/graphics/LayerSnapshot.h"
#include "platform/graphics/LayerState.h"
#include "platform/graphics/LayerTreeLock.h"
#include "platform/graphics/PushedFrame.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTransform>

#include <memory>

namespace graphics {

class Layer : public std::enable_shared_from_this<Layer> {
  public:
    static std::shared_ptr<Layer> create();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Geometry, in the superlayer's y-up space.
    QRectF bounds() const;
    void setBounds(const QRectF& bounds);
    QPointF position() const;
    void setPosition(const QPointF& position);
    QPointF anchorPoint() const;  // fraction of the bounds; (0.5, 0.5) by default
    void setAnchorPoint(const QPointF& anchorPoint);
    QTransform affineTransform() const;
    void setAffineTransform(const QTransform& transform);
    // The box around the transformed bounds. Setting it sets the bounds' size and the position (the
    // transform is kept, so the result is exact only without one).
    QRectF frame() const;
    virtual void setFrame(const QRectF& frame);

    // Look.
    double opacity() const;
    void setOpacity(double opacity);
    bool isHidden() const;
    virtual void setHidden(bool hidden);
    QColor backgroundColor() const;  // invalid: none
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const;
    void setCornerRadius(double radius);
    double borderWidth() const;
    void setBorderWidth(double width);
    QColor borderColor() const;
    void setBorderColor(const QColor& color);
    QImage contents() const;
    void setContents(const QImage& image);
    ContentsGravity contentsGravity() const;
    void setContentsGravity(ContentsGravity gravity);
    bool masksToBounds() const;
    void setMasksToBounds(bool on);
    LayerShadow shadow() const;
    void setShadow(const LayerShadow& shadow);
    void setShadowColor(const QColor& color);
    void setShadowOpacity(double opacity);
    void setShadowOffset(const QPointF& offset);
    void setShadowRadius(double radius);

    // Timing on the superlayer's timeline.
    double beginTime() const;
    void setBeginTime(double seconds);
    double duration() const;
    virtual void setDuration(double seconds);
    FillMode fillMode() const;
    void setFillMode(FillMode mode);
    LayerTiming timing() const;

    // The whole state at once (for copies and tests).
    LayerState state() const;

    // The tree. Adding a layer takes it out of its previous superlayer first. A layer that is this one, one
    // of its ancestors or null is refused (false), so the tree never loops.
    std::shared_ptr<Layer> superlayer() const;
    QList<std::shared_ptr<Layer>> sublayers() const;
    bool addSublayer(const std::shared_ptr<Layer>& layer);
    // `index` is clamped to 0 … number of sublayers.
    bool insertSublayer(const std::shared_ptr<Layer>& layer, qsizetype index);
    void removeFromSuperlayer();
    // The layer whose alpha masks this one, in this layer's bounds space; null removes it. It leaves its
    // superlayer. Refused (false) for this layer or one of its ancestors.
    std::shared_ptr<Layer> mask() const;
    bool setMask(const std::shared_ptr<Layer>& mask);

    // Animations. Adding keeps a copy of the animation, replacing the one under the same key (an empty key
    // never replaces); the copy is what animationForKey answers and what snapshots share.
    void addAnimation(const std::shared_ptr<const Animation>& animation, const QString& key);
    std::shared_ptr<const Animation> animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    void removeAnimation(const QString& key);
    void removeAllAnimations();

    // Custom drawing; see LayerDrawHook for the thread it runs on.
    void setDrawHook(LayerDrawHook hook);

    // Frames pushed from any thread, drawn in place of the contents (with the contents gravity) at the time
    // they are stamped with; see PushedFrameStore.
    void pushFrame(PushedFrame frame);
    void clearPushedFrames();

    // The deepest shown layer under `point` (in the superlayer's space), this one or null. Sublayers are
    // tried front to back; a layer that masks to its bounds hides the parts of its sublayers outside them.
    virtual std::shared_ptr<Layer> hitTest(const QPointF& point);
    // Whether `point` (in this layer's bounds space) lies in its bounds.
    virtual bool containsPoint(const QPointF& point) const;

    // A copy of this layer and everything under it, taken under the short read lock.
    std::shared_ptr<const LayerSnapshot> snapshot() const;

  protected:
    Layer();

    // Runs `read` on the state under the read lock and answers its result.
    template <typename Read>
    auto readState(Read&& read) const {
        LayerReadLock lock;
        return read(state_);
    }
    // Runs `edit` on the state under the edit lock.
    template <typename Edit>
    void editState(Edit&& edit) {
        LayerEditLock lock;
        edit(state_);
    }

  private:
    // Callers hold the lock.
    void fillSnapshot(LayerSnapshot& out) const;
    bool wouldLoop(const Layer* candidate) const;
    void detachLocked();

    LayerState state_;
    QList<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::shared_ptr<Layer> mask_;
    std::weak_ptr<Layer> maskOwner_;
    std::vector<KeyedAnimation> animations_;
    LayerDrawHook drawHook_;
    const std::shared_ptr<PushedFrameStore> pushedFrames_;
};

}  // namespace graphics
