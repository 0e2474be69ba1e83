/*
 * Keeps one node's state, children, mask and animations, and guards them with the lock shared by
 * the whole tree. Property accessors go through readState and editState, which copy a value out or
 * change it in place under that lock. Tree edits keep both directions of a link in step: the
 * strong one down to a sublayer or mask, and the weak one back up. Drawing code works from
 * snapshot(), a recursive copy taken under a single read lock, while pushed frames go to a store
 * that the layer and its snapshots share.
 */
#include "platform/graphics/Layer.h"

#include "platform/graphics/LayerGeometry.h"

#include <algorithm>

namespace graphics {

// The store is made once and its pointer is const, so pushFrame and clearPushedFrames can reach it
// without the tree lock.
Layer::Layer() : pushedFrames_(std::make_shared<PushedFrameStore>()) {}

Layer::~Layer() = default;

// The constructor is protected, which rules out make_shared. The shared_ptr made here is also what
// lets weak_from_this and shared_from_this work later on.
std::shared_ptr<Layer> Layer::create() {
    return std::shared_ptr<Layer>(new Layer());
}

QRectF Layer::bounds() const {
    return readState([](const LayerState& s) { return s.bounds; });
}
void Layer::setBounds(const QRectF& bounds) {
    editState([&](LayerState& s) { s.bounds = bounds; });
}
QPointF Layer::position() const {
    return readState([](const LayerState& s) { return s.position; });
}
void Layer::setPosition(const QPointF& position) {
    editState([&](LayerState& s) { s.position = position; });
}
QPointF Layer::anchorPoint() const {
    return readState([](const LayerState& s) { return s.anchorPoint; });
}
void Layer::setAnchorPoint(const QPointF& anchorPoint) {
    editState([&](LayerState& s) { s.anchorPoint = anchorPoint; });
}
QTransform Layer::affineTransform() const {
    return readState([](const LayerState& s) { return s.transform; });
}
void Layer::setAffineTransform(const QTransform& transform) {
    editState([&](LayerState& s) { s.transform = transform; });
}

QRectF Layer::frame() const {
    return readState([](const LayerState& s) {
        return LayerGeometry::frame(s.bounds, s.position, s.anchorPoint, s.transform);
    });
}

// Only the size of the bounds changes, so a scrolled bounds origin is kept. With anchor (0.5,
// 0.5), the frame (100, 50, 200, 40) gives position (200, 70). Both fields change in one edit, so
// no reader sees the new size with the old position.
void Layer::setFrame(const QRectF& frame) {
    editState([&](LayerState& s) {
        s.bounds.setSize(frame.size());
        s.position = LayerGeometry::positionForFrame(frame, s.anchorPoint);
    });
}

double Layer::opacity() const {
    return readState([](const LayerState& s) { return s.opacity; });
}
void Layer::setOpacity(double opacity) {
    editState([&](LayerState& s) { s.opacity = opacity; });
}
bool Layer::isHidden() const {
    return readState([](const LayerState& s) { return s.hidden; });
}
void Layer::setHidden(bool hidden) {
    editState([&](LayerState& s) { s.hidden = hidden; });
}
QColor Layer::backgroundColor() const {
    return readState([](const LayerState& s) { return s.backgroundColor; });
}
void Layer::setBackgroundColor(const QColor& color) {
    editState([&](LayerState& s) { s.backgroundColor = color; });
}
double Layer::cornerRadius() const {
    return readState([](const LayerState& s) { return s.cornerRadius; });
}
void Layer::setCornerRadius(double radius) {
    editState([&](LayerState& s) { s.cornerRadius = radius; });
}
double Layer::borderWidth() const {
    return readState([](const LayerState& s) { return s.borderWidth; });
}
void Layer::setBorderWidth(double width) {
    editState([&](LayerState& s) { s.borderWidth = width; });
}
QColor Layer::borderColor() const {
    return readState([](const LayerState& s) { return s.borderColor; });
}
void Layer::setBorderColor(const QColor& color) {
    editState([&](LayerState& s) { s.borderColor = color; });
}
QImage Layer::contents() const {
    return readState([](const LayerState& s) { return s.contents; });
}
// QImage is implicitly shared, so storing it here and copying it into snapshots does not copy the
// pixels.
void Layer::setContents(const QImage& image) {
    editState([&](LayerState& s) { s.contents = image; });
}
ContentsGravity Layer::contentsGravity() const {
    return readState([](const LayerState& s) { return s.contentsGravity; });
}
void Layer::setContentsGravity(ContentsGravity gravity) {
    editState([&](LayerState& s) { s.contentsGravity = gravity; });
}
bool Layer::masksToBounds() const {
    return readState([](const LayerState& s) { return s.masksToBounds; });
}
void Layer::setMasksToBounds(bool on) {
    editState([&](LayerState& s) { s.masksToBounds = on; });
}
LayerShadow Layer::shadow() const {
    return readState([](const LayerState& s) { return s.shadow; });
}
void Layer::setShadow(const LayerShadow& shadow) {
    editState([&](LayerState& s) { s.shadow = shadow; });
}
// The four setters from here on change one field of the shadow in place under a single lock, and
// leave the other fields as they are.
void Layer::setShadowColor(const QColor& color) {
    editState([&](LayerState& s) { s.shadow.color = color; });
}
void Layer::setShadowOpacity(double opacity) {
    editState([&](LayerState& s) { s.shadow.opacity = opacity; });
}
void Layer::setShadowOffset(const QPointF& offset) {
    editState([&](LayerState& s) { s.shadow.offset = offset; });
}
void Layer::setShadowRadius(double radius) {
    editState([&](LayerState& s) { s.shadow.radius = radius; });
}

double Layer::beginTime() const {
    return readState([](const LayerState& s) { return s.timing.beginTime; });
}
void Layer::setBeginTime(double seconds) {
    editState([&](LayerState& s) { s.timing.beginTime = seconds; });
}
double Layer::duration() const {
    return readState([](const LayerState& s) { return s.timing.duration; });
}
void Layer::setDuration(double seconds) {
    editState([&](LayerState& s) { s.timing.duration = seconds; });
}
FillMode Layer::fillMode() const {
    return readState([](const LayerState& s) { return s.timing.fillMode; });
}
void Layer::setFillMode(FillMode mode) {
    editState([&](LayerState& s) { s.timing.fillMode = mode; });
}
LayerTiming Layer::timing() const {
    return readState([](const LayerState& s) { return s.timing; });
}
LayerState Layer::state() const {
    return readState([](const LayerState& s) { return s; });
}

// ---- tree -------------------------------------------------------------------------------------------------

std::shared_ptr<Layer> Layer::superlayer() const {
    LayerReadLock lock;
    return superlayer_.lock();
}

// Answers a copy of the list, so a caller can walk it without the lock while the tree is edited.
QList<std::shared_ptr<Layer>> Layer::sublayers() const {
    LayerReadLock lock;
    return sublayers_;
}

// Climbs from this layer to the root, looking for the candidate. The climb starts at this layer
// itself, so adding a layer to itself is caught too. A mask has no superlayer, so the climb goes
// on through its mask owner; without that step a layer could end up inside its own mask.
bool Layer::wouldLoop(const Layer* candidate) const {
    for (const Layer* node = this; node;) {
        if (node == candidate) return true;
        auto parent = node->superlayer_.lock();
        if (!parent) parent = node->maskOwner_.lock();
        node = parent.get();
    }
    return false;
}

// Cuts this layer's links from both ends, whether it hangs in a tree as a sublayer or as a mask.
// The parent may drop its strong reference here, so the caller must hold one of its own, as
// insertSublayer and setMask do through their argument.
void Layer::detachLocked() {
    if (auto parent = superlayer_.lock()) {
        parent->sublayers_.removeIf([this](const std::shared_ptr<Layer>& l) { return l.get() == this; });
    }
    superlayer_.reset();
    if (auto owner = maskOwner_.lock()) {
        if (owner->mask_.get() == this) owner->mask_.reset();
    }
    maskOwner_.reset();
}

// The lock is taken here too, so that the size and the insert belong to one edit; insertSublayer
// takes it again, so it has to nest within a thread. For a layer that is already a child, the size
// is one too many once it is detached: re-adding the first of three passes 3, which is clamped to
// 2 and puts it last.
bool Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    LayerEditLock lock;
    return insertSublayer(layer, sublayers_.size());
}

bool Layer::insertSublayer(const std::shared_ptr<Layer>& layer, qsizetype index) {
    LayerEditLock lock;
    // Refusal comes before any change, so a refused layer stays where it was.
    if (!layer || wouldLoop(layer.get())) return false;
    layer->detachLocked();
    // The index counts places after the layer has left its old parent, which may be this one.
    // Moving A in [A, B, C] to index 1 therefore gives [B, A, C].
    index = std::clamp<qsizetype>(index, 0, sublayers_.size());
    sublayers_.insert(index, layer);
    layer->superlayer_ = weak_from_this();
    return true;
}

// Undoes only the sublayer link; a layer in use as a mask stays one until its owner's setMask
// replaces it or it is attached elsewhere.
void Layer::removeFromSuperlayer() {
    LayerEditLock lock;
    if (auto parent = superlayer_.lock()) {
        parent->sublayers_.removeIf([this](const std::shared_ptr<Layer>& l) { return l.get() == this; });
    }
    superlayer_.reset();
}

std::shared_ptr<Layer> Layer::mask() const {
    LayerReadLock lock;
    return mask_;
}

bool Layer::setMask(const std::shared_ptr<Layer>& mask) {
    LayerEditLock lock;
    // Setting the current mask again, or null where there is none, counts as success and changes
    // nothing.
    if (mask == mask_) return true;
    if (mask && wouldLoop(mask.get())) return false;
    if (mask_) mask_->maskOwner_.reset();
    mask_.reset();
    if (mask) {
        mask->detachLocked();
        // Must follow detachLocked, which clears maskOwner_ along with the mask's former place in
        // the tree.
        mask->maskOwner_ = weak_from_this();
        mask_ = mask;
    }
    return true;
}

// ---- animations -------------------------------------------------------------------------------------------

void Layer::addAnimation(const std::shared_ptr<const Animation>& animation, const QString& key) {
    if (!animation) return;
    // Copied before the lock is taken, so the lock covers only the list edit. Later changes to the
    // caller's animation do not reach this copy.
    std::shared_ptr<const Animation> own = animation->copy();
    LayerEditLock lock;
    if (!key.isEmpty()) {
        // The new entry goes to the end, so replacing an animation also moves it behind the others
        // instead of keeping its slot.
        std::erase_if(animations_, [&](const KeyedAnimation& a) { return a.key == key; });
    }
    animations_.push_back({key, std::move(own)});
}

std::shared_ptr<const Animation> Layer::animationForKey(const QString& key) const {
    LayerReadLock lock;
    // Several animations may share the empty key, so it names none of them. Those entries can be
    // cleared only by removeAllAnimations.
    if (key.isEmpty()) return nullptr;
    for (const auto& keyed : animations_) {
        if (keyed.key == key) return keyed.animation;
    }
    return nullptr;
}

QStringList Layer::animationKeys() const {
    LayerReadLock lock;
    QStringList keys;
    for (const auto& keyed : animations_) {
        if (!keyed.key.isEmpty()) keys.append(keyed.key);
    }
    return keys;
}

void Layer::removeAnimation(const QString& key) {
    LayerEditLock lock;
    if (key.isEmpty()) return;
    std::erase_if(animations_, [&](const KeyedAnimation& a) { return a.key == key; });
}

void Layer::removeAllAnimations() {
    LayerEditLock lock;
    animations_.clear();
}

// ---- drawing ----------------------------------------------------------------------------------------------

void Layer::setDrawHook(LayerDrawHook hook) {
    LayerEditLock lock;
    drawHook_ = std::move(hook);
}

void Layer::pushFrame(PushedFrame frame) {
    pushedFrames_->push(std::move(frame));
}

void Layer::clearPushedFrames() {
    pushedFrames_->clear();
}

// ---- hit testing ------------------------------------------------------------------------------------------

bool Layer::containsPoint(const QPointF& point) const {
    // QRectF::contains counts the edges as inside.
    return readState([&](const LayerState& s) { return s.bounds.contains(point); });
}

std::shared_ptr<Layer> Layer::hitTest(const QPointF& point) {
    LayerState s;
    QList<std::shared_ptr<Layer>> children;
    {
        LayerReadLock lock;
        // State and children are copied together and the lock is released before the recursion, so
        // the virtual hitTest and containsPoint calls below do not run under a lock taken here.
        s = state_;
        children = sublayers_;
    }
    // A hidden layer takes its whole subtree out of the test.
    if (s.hidden) return nullptr;
    bool invertible = false;
    const QTransform toSuper =
        LayerGeometry::layerToSuperlayer(s.bounds, s.position, s.anchorPoint, s.transform);
    // For bounds of 200 by 40 centred on position (200, 70) without a transform, the point (110,
    // 60) becomes (10, 10). A transform that flattens the layer, such as a scale of 0, has no
    // inverse, so local means nothing until invertible is checked.
    const QPointF local = toSuper.inverted(&invertible).map(point);
    if (!invertible) return nullptr;
    const bool inside = containsPoint(local);
    if (s.masksToBounds && !inside) return nullptr;
    // Later sublayers lie in front, hence the reverse order. Without masksToBounds a child that
    // sticks out of these bounds can still be hit.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return inside ? shared_from_this() : nullptr;
}

// ---- snapshots --------------------------------------------------------------------------------------------

void Layer::fillSnapshot(LayerSnapshot& out) const {
    // The caller holds the read lock for the whole recursion, so all levels of the copy come from
    // the same moment.
    out.state = state_;
    out.animations = animations_;
    out.drawHook = drawHook_;
    // Shares the store itself, so frames pushed after the snapshot was taken can still be reached
    // through it.
    out.pushedFrames = pushedFrames_;
    out.sublayers.resize(std::size_t(sublayers_.size()));
    for (qsizetype i = 0; i < sublayers_.size(); ++i)
        sublayers_[i]->fillSnapshot(out.sublayers[std::size_t(i)]);
    if (mask_) {
        auto mask = std::make_shared<LayerSnapshot>();
        mask_->fillSnapshot(*mask);
        out.mask = std::move(mask);
    }
}

std::shared_ptr<const LayerSnapshot> Layer::snapshot() const {
    auto out = std::make_shared<LayerSnapshot>();
    LayerReadLock lock;
    fillSnapshot(*out);
    return out;
}

}  // namespace graphics
