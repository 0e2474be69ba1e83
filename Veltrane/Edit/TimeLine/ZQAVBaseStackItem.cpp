/*
 * Keeps an overlay's frame, motion code, animation and angle behind the item's lock and pushes
 * changes on to its content layer when there is one. Setters that reach the layer store first,
 * then fetch it as their own shared pointer, so layer and builder calls run with the lock
 * released. Decoding and updateAnimationType write fields without touching the layer, which keeps
 * its earlier motion until setupAnimation runs.
 */
#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"

#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"

using namespace ZQAVItemArchiveKeys;

ZQAVBaseStackItem::~ZQAVBaseStackItem() = default;

QRectF ZQAVBaseStackItem::frame() const {
    return load(frame_);
}

void ZQAVBaseStackItem::setFrame(const QRectF& frame) {
    store(frame_, frame);
    if (auto layer = contentLayer()) layer->setFrame(frame);
}

// The comparison is exact, so 0 s is raised to 0.05 s while 0.01 s stays as it is.
media::Time ZQAVBaseStackItem::layerStartTime(const media::Time& startTime) {
    if (startTime.seconds() == 0.0) return media::Time::makeWithSeconds(0.05, 600);
    return startTime;
}

void ZQAVBaseStackItem::setStartTime(const media::Time& startTime) {
    // One adjusted value goes to both the item and the layer; passing the raw argument to either
    // would leave them 0.05 s apart for a start of 0.
    const media::Time stored = layerStartTime(startTime);
    ZQAVBaseItem::setStartTime(stored);
    if (auto layer = contentLayer()) layer->setBeginTime(stored.seconds());
}

void ZQAVBaseStackItem::setTimeRange(const media::TimeRange& timeRange) {
    ZQAVBaseItem::setTimeRange(timeRange);
    if (auto layer = contentLayer()) layer->setDuration(timeRange.duration.seconds());
}

std::shared_ptr<ZQAVContentLayer> ZQAVBaseStackItem::contentLayer() const {
    return load(contentLayer_);
}

void ZQAVBaseStackItem::setContentLayer(std::shared_ptr<ZQAVContentLayer> layer) {
    store(contentLayer_, layer);
    if (layer) layer->setTrackID(trackID());
}

int64_t ZQAVBaseStackItem::animationType() const {
    return load(animationType_);
}

void ZQAVBaseStackItem::setAnimationType(int64_t type) {
    store(animationType_, type);
    // Needs the code stored already, since it reads it back through animationType().
    setupAnimation();
    if (auto* notices = builder()) notices->refreshUI();
}

void ZQAVBaseStackItem::updateAnimationType(int64_t type) {
    store(animationType_, type);
}

void ZQAVBaseStackItem::setupAnimation() {
    auto layer = contentLayer();
    // Without a layer the earlier animation_ stays; a layer that makes no animation clears it to
    // null.
    if (!layer) return;
    layer->setAnimationType(animationType());
    std::shared_ptr<const graphics::Animation> kept;
    if (const auto made = layer->animation()) {
        auto own = made->copy();
        own->setBeginTime(0.0);
        kept = std::move(own);
    }
    store(animation_, std::move(kept));
}

std::shared_ptr<const graphics::Animation> ZQAVBaseStackItem::animation() const {
    return load(animation_);
}
void ZQAVBaseStackItem::setAnimation(std::shared_ptr<const graphics::Animation> animation) {
    store(animation_, std::move(animation));
}

void ZQAVBaseStackItem::updateMaskLayer() {
    if (auto layer = contentLayer()) layer->update();
}

double ZQAVBaseStackItem::angle() const {
    return load(angle_);
}
void ZQAVBaseStackItem::setAngle(double angle) {
    store(angle_, angle);
}

std::shared_ptr<ZQAVLayerAnimationConfig> ZQAVBaseStackItem::animationConfig() {
    std::shared_ptr<ZQAVLayerAnimationConfig> config;
    {
        std::lock_guard lock(fieldsMutex_);
        if (!animationConfig_) animationConfig_ = ZQAVLayerAnimationConfig::create();
        config = animationConfig_;
    }
    // Runs after the block because timeRange() takes the same non-recursive lock and would
    // deadlock inside it.
    config->setLayerDuration(timeRange().duration.seconds());
    return config;
}

void ZQAVBaseStackItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseItem::encode(coder);
    writeInteger(coder, animationType(), "animationType");
    coder.encodeObject(frame(), key("frame"));
}

void ZQAVBaseStackItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseItem::initWithCoder(coder);
    const int64_t type = readInteger(coder, "animationType");
    const QRectF frame = readValue<QRectF>(coder, "frame").value_or(QRectF());
    // The fields are assigned directly here, as store() would lock the same mutex again.
    std::lock_guard lock(fieldsMutex_);
    animationType_ = type;
    frame_ = frame;
}
