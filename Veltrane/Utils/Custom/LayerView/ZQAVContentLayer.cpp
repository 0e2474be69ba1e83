/*
 * Implements a layer that draws time-stamped frames from shared rings through a draw hook.
 * `disPlayWithCGImageRef` pushes frames into the rings, and `drawFrame` picks one by the render
 * target and time of the thread's current scope. The setters for duration, motion code and mask
 * change the base layer and keep their own copy under `mutex_`. That mutex is not recursive, so
 * `load` and `store` must not be called while it is held.
 */
#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"

#include "Veltrane/Utils/Helper/ZQAVLayerAnimationHelper.h"
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QPainter>

#include <algorithm>
#include <atomic>

const QString ZQAVContentLayer::kAnimationKey = QStringLiteral("animation");

namespace {

// One pointer per thread, so a preview and an export drawing on different threads do not see each
// other's scope.
thread_local const ZQAVContentLayer::RenderTargetScope* currentScope = nullptr;
// Starts at 2, just past the preview's 1.
std::atomic<ZQAVContentLayer::RenderTarget> nextRenderTarget{ZQAVContentLayer::kPlayerRenderTarget + 1};

}  // namespace

// Remembers the scope it covers, which makes the nested scopes a linked stack.
ZQAVContentLayer::RenderTargetScope::RenderTargetScope(RenderTarget target, double time)
    : target_(target), time_(time), previous_(currentScope) {
    currentScope = this;
}

ZQAVContentLayer::RenderTargetScope::~RenderTargetScope() {
    // Scopes must end on the thread that made them and in reverse order; otherwise this would
    // bring back the wrong one.
    currentScope = previous_;
}

const ZQAVContentLayer::RenderTargetScope* ZQAVContentLayer::RenderTargetScope::current() {
    return currentScope;
}

ZQAVContentLayer::RenderTarget ZQAVContentLayer::makeRenderTarget() {
    return nextRenderTarget.fetch_add(1);
}

ZQAVContentLayer::ZQAVContentLayer() : rings_(std::make_shared<ZQAVContentLayerFrameRings>()) {
    // The hook holds the rings, not the layer, so the layer's snapshot never keeps the layer alive.
    setDrawHook([rings = rings_](QPainter& painter, const graphics::LayerState& state, double localTime) {
        drawFrame(*rings, painter, state, localTime);
    });
}

std::shared_ptr<ZQAVContentLayer> ZQAVContentLayer::create() {
    // The constructor is protected, so std::make_shared cannot reach it. Shared ownership is
    // needed for the `weak_from_this` used when frames are handed over.
    return std::shared_ptr<ZQAVContentLayer>(new ZQAVContentLayer());
}

ZQAVContentLayer::~ZQAVContentLayer() = default;

int32_t ZQAVContentLayer::trackID() const {
    return load(trackID_);
}
void ZQAVContentLayer::setTrackID(int32_t trackID) {
    store(trackID_, trackID);
}
int64_t ZQAVContentLayer::type() const {
    return load(type_);
}
void ZQAVContentLayer::setType(int64_t type) {
    store(type_, type);
}

void ZQAVContentLayer::setDuration(double seconds) {
    graphics::Layer::setDuration(seconds);
    double remembered = 0;
    {
        std::lock_guard lock(mutex_);
        // Zero is not remembered, since it is how `setHidden` hides: after 5 and then 0,
        // `nowDuration_` is still 5 and showing the layer restores 5.
        if (seconds != 0) nowDuration_ = seconds;
        remembered = nowDuration_;
    }
    core::SystemLog::info(QString::asprintf("duration %f _duration %f", seconds, remembered));
}

double ZQAVContentLayer::nowDuration() const {
    return load(nowDuration_);
}

void ZQAVContentLayer::setHidden(bool hidden) {
    if (hidden) {
        setDuration(0);
        return;
    }
    const double remembered = nowDuration();
    // A layer that was never given a length shows for ever again, like a fresh layer.
    setDuration(remembered != 0 ? remembered : graphics::kDurationForever);
}

int64_t ZQAVContentLayer::animationType() const {
    return load(animationType_);
}

void ZQAVContentLayer::setAnimationType(int64_t type) {
    store(animationType_, type);
    // The old animation goes first, so a code that yields none leaves the layer without one.
    removeAnimation(kAnimationKey);
    std::shared_ptr<graphics::Animation> made;
    // The parameter hides the method `type()`, hence `this->`. The kind is read here only, so a
    // later `setType` changes neither animation nor scale until a motion code is set again.
    if (this->type() == ZQAVContentLayerTypePhotoMotion) {
        // Code 0 puts the identity back, undoing the 1.2 scale of an earlier motion; this replaces
        // whatever transform the layer had.
        setAffineTransform(type != 0 ? QTransform::fromScale(1.2, 1.2) : QTransform());
        made = ZQAVLayerAnimationHelper::photoAnimationWithType(type, *this);
    } else {
        made = ZQAVLayerAnimationHelper::animationWithType(type, *this);
    }
    store(animation_, std::shared_ptr<const graphics::Animation>(made));
    if (made) addAnimation(made, kAnimationKey);
}

std::shared_ptr<const graphics::Animation> ZQAVContentLayer::animation() const {
    return load(animation_);
}
void ZQAVContentLayer::setAnimation(std::shared_ptr<const graphics::Animation> animation) {
    // Only the stored pointer changes; the animation running on the layer stays as it is.
    store(animation_, std::move(animation));
}

QString ZQAVContentLayer::maskImageName() const {
    return load(maskImageName_);
}

void ZQAVContentLayer::setMaskImageName(const QString& name) {
    QImage picture;
    if (!name.isEmpty()) {
        picture = ZQAVOverlayerHelper::CGImageWithImage(ZQAVOverlayerHelper::imageNamed(name));
        // A mask without a picture would hide the whole layer; the layer stays unmasked instead.
        if (picture.isNull())
            core::SystemLog::warning(QStringLiteral("mask image \"%1\" not found").arg(name));
    }
    if (picture.isNull()) {
        setMask(nullptr);
        store(maskImageRef_, QImage());
    } else {
        auto maskLayer = graphics::Layer::create();
        maskLayer->setContents(picture);
        // The mask takes the bounds of this moment; after a later resize `upMaskLayerFrame` has to
        // be called.
        maskLayer->setFrame(bounds());
        setMask(maskLayer);
        store(maskImageRef_, picture);
    }
    setAnimationType(animationType());
    // The name is kept even when its picture was not found, so a set name does not prove that
    // there is a mask.
    store(maskImageName_, name);
}

QImage ZQAVContentLayer::maskImageRef() const {
    return load(maskImageRef_);
}
void ZQAVContentLayer::setMaskImageRef(const QImage& image) {
    // Stores the picture only; the mask layer in use is not touched.
    store(maskImageRef_, image);
}

void ZQAVContentLayer::upMaskLayerFrame() {
    if (auto current = mask()) current->setFrame(bounds());
}

void ZQAVContentLayer::disPlayWithCGImageRef(const QImage& image, double time, RenderTarget target,
                                             bool autoRelease) {
    // The rings get the frame for every target, but only an accepted preview frame goes on to the
    // main queue.
    if (!rings_->push(target, image, time) || target != kPlayerRenderTarget) return;
    // A weak pointer, so a queued step does not prolong the layer's life; if the layer is gone by
    // then, the step does nothing.
    std::weak_ptr<graphics::Layer> weak = weak_from_this();
    core::MainQueue::async([weak, image, autoRelease] {
        auto layer = std::static_pointer_cast<ZQAVContentLayer>(weak.lock());
        if (!layer) return;
        std::lock_guard lock(layer->mutex_);
        layer->imageRef_ = image;
        layer->autoRelease_ = autoRelease;
    });
}

std::optional<QImage> ZQAVContentLayer::frameForTarget(RenderTarget target, double time) const {
    return rings_->frameAt(target, time);
}

void ZQAVContentLayer::clearFramesForTarget(RenderTarget target) {
    rings_->clear(target);
}
void ZQAVContentLayer::clearAllFrames() {
    rings_->clearAll();
}
QImage ZQAVContentLayer::imageRef() const {
    return load(imageRef_);
}
bool ZQAVContentLayer::autoRelease() const {
    return load(autoRelease_);
}

// Works from the rings and the state snapshot alone and reads no field of the layer, so render
// threads do not need `mutex_`.
void ZQAVContentLayer::drawFrame(const ZQAVContentLayerFrameRings& rings, QPainter& painter,
                                 const graphics::LayerState& state, double localTime) {
    const RenderTargetScope* scope = RenderTargetScope::current();
    const RenderTarget target = scope ? scope->target() : kPlayerRenderTarget;
    // Frames are filed under composition time, so the layer's begin time is added back: local 1.5
    // in a layer beginning at 3 looks up 4.5.
    const double time = scope ? scope->time() : localTime + state.timing.beginTime;
    const std::optional<QImage> frame = rings.frameAt(target, time);
    // Leaving on a null picture also keeps its zero width and height out of the divisions below.
    if (!frame || frame->isNull()) return;

    const QSizeF bounds = state.bounds.size();
    // Other gravities stretch the frame over the full bounds.
    QRectF target_rect(QPointF(0, 0), bounds);
    if (state.contentsGravity == graphics::ContentsGravity::ResizeAspect) {
        const double iw = frame->width(), ih = frame->height();
        // The smaller ratio fits the whole frame: 200×100 in bounds of 100×100 gives 0.5, so it is
        // drawn 100×50 at (0, 25).
        const double s = std::min(bounds.width() / iw, bounds.height() / ih);
        target_rect = QRectF((bounds.width() - iw * s) / 2, (bounds.height() - ih * s) / 2, iw * s, ih * s);
    }
    // Restored afterwards, so the smoothing hint does not carry over to what is painted next.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target_rect, *frame);
    painter.restore();
}

bool ZQAVContentLayer::isOpaque() const {
    return load(opaque_);
}
void ZQAVContentLayer::setOpaque(bool opaque) {
    store(opaque_, opaque);
    core::SystemLog::info(QString::asprintf("opaque %d", int(opaque)));
}
double ZQAVContentLayer::nowScale() const {
    return load(nowScale_);
}
void ZQAVContentLayer::setNowScale(double scale) {
    store(nowScale_, scale);
}
double ZQAVContentLayer::textScale() const {
    return load(textScale_);
}
void ZQAVContentLayer::setTextScale(double scale) {
    // Both scales change under one lock, so no reader finds the new text scale with the old
    // `nowScale_` still due to change; a later `setNowScale` moves the second one alone.
    std::lock_guard lock(mutex_);
    textScale_ = scale;
    nowScale_ = scale;
}
double ZQAVContentLayer::rotateAngles() const {
    return load(rotateAngles_);
}
void ZQAVContentLayer::setRotateAngles(double angles) {
    store(rotateAngles_, angles);
}
QPointF ZQAVContentLayer::center() const {
    return load(center_);
}
void ZQAVContentLayer::setCenter(const QPointF& center) {
    store(center_, center);
}
