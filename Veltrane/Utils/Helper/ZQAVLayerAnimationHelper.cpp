/*
 * Builds from–to animations out of a motion code and the layer's geometry at the time of the call.
 * Codes 1 to 8 become a move worked out from position and size, while codes 9 to 12 go to a shared
 * scale and rotation builder, and any other code gives a null pointer. The two public builders
 * only hand the animation back; the shortcuts in the namespace below add theirs to the layer
 * themselves, under fixed keys.
 */
#include "Veltrane/Utils/Helper/ZQAVLayerAnimationHelper.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include <limits>
#include <numbers>

namespace {

constexpr double kQuarterTurn = std::numbers::pi / 4;  // 45°

std::shared_ptr<graphics::BasicAnimation> makeAnimation(const char* keyPath, const QVariant& from,
                                                        const QVariant& to, graphics::FillMode fill) {
    auto animation = graphics::BasicAnimation::create(QString::fromLatin1(keyPath));
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setBeginTime(graphics::kBeginTimeAtZero);
    animation->setDuration(ZQAVLayerAnimationHelper::kDuration);
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(fill);
    animation->setAutoreverses(false);
    return animation;
}

// Scale and rotation codes are the same in both variants.
std::shared_ptr<graphics::BasicAnimation> transformAnimation(int64_t type, graphics::FillMode fill) {
    // Each one ends at scale 1 or angle 0, so the layer finishes untransformed; code 9 starts a
    // fifth larger, code 10 a fifth smaller.
    switch (type) {
        case 9:
            return makeAnimation("transform.scale", 1.2, 1.0, fill);
        case 10:
            return makeAnimation("transform.scale", 0.8, 1.0, fill);
        case 11:
            return makeAnimation("transform.rotation.z", kQuarterTurn, 0.0, fill);
        case 12:
            return makeAnimation("transform.rotation.z", -kQuarterTurn, 0.0, fill);
        default:
            return nullptr;
    }
}

}  // namespace

std::shared_ptr<graphics::BasicAnimation> ZQAVLayerAnimationHelper::animationWithType(
    int64_t type, const graphics::Layer& layer) {
    // Past this test and the one for 9 and up, the code is 1 to 8, so the default case below
    // stands for 8 alone.
    if (type < 1 || type > 12) return nullptr;
    const auto fill = graphics::FillMode::Backwards;
    if (type >= 9) return transformAnimation(type, fill);

    // The half sizes used below count on the position being the layer's centre.
    const QPointF p = layer.position();
    const double x = p.x(), y = p.y();
    const QSizeF size = layer.bounds().size();
    const double w = size.width(), h = size.height();
    QSizeF area = ZQAVDefaultSettings::playFrameSize();
    if (const auto host = layer.superlayer(); host && host->bounds().width() != 0)
        area = host->bounds().size();
    const double W = area.width(), H = area.height();

    QPointF from;
    switch (type) {
        case 1:
            // A layer 200 wide in an area 1280 wide starts at x = 1380, its left edge just on the
            // area's right edge.
            from = {W + w / 2, y};
            break;
        case 2:
            from = {-w / 2, y};
            break;
        case 3:
            from = {x, -h / 2};
            break;
        case 4:
            from = {x, H + h / 2};
            break;
        case 5:
            from = {W + w / 2, -h / 2};
            break;
        case 6:
            from = {W + w / 2, H + h / 2};
            break;
        case 7:
            from = {-w / 2, -h / 2};
            break;
        default:
            from = {-w / 2, H + h / 2};
            break;  // 8
    }
    // The end point is the position read above; moving the layer later does not change it.
    return makeAnimation("position", from, p, fill);
}

std::shared_ptr<graphics::BasicAnimation> ZQAVLayerAnimationHelper::photoAnimationWithType(
    int64_t type, const graphics::Layer& layer) {
    if (type < 1 || type > 12) return nullptr;
    const auto fill = graphics::FillMode::Forwards;
    if (type >= 9) return transformAnimation(type, fill);

    const QPointF p = layer.position();
    const double x = p.x(), y = p.y();
    // The height sets the drift on both axes.
    const double d = layer.bounds().height() / 12;
    // Each row's end is its start negated, so the layer's position is the middle of the path. A
    // height of 240 makes d 20: code 1 at x = 300 moves from 320 to 280 and, filling forwards,
    // stays there.
    static constexpr int kSigns[8][4] = {
        // from x, from y, to x, to y (multiples of d)
        {1, 0, -1, 0},  {-1, 0, 1, 0},  {0, -1, 0, 1},  {0, 1, 0, -1},
        {1, -1, -1, 1}, {1, 1, -1, -1}, {-1, -1, 1, 1}, {-1, 1, 1, -1},
    };
    // Only codes 1 to 8 get here, so the index is 0 to 7.
    const int* s = kSigns[type - 1];
    return makeAnimation("position", QPointF(x + s[0] * d, y + s[1] * d), QPointF(x + s[2] * d, y + s[3] * d),
                         fill);
}

namespace LayerExtension {

namespace {

void addOneSecond(graphics::Layer& layer, const char* keyPath, const QVariant& from, const QVariant& to,
                  const char* key) {
    auto animation = graphics::BasicAnimation::create(QString::fromLatin1(keyPath));
    // The rotation shortcut passes an invalid value, and its animation then has no start value
    // set.
    if (from.isValid()) animation->setFromValue(from);
    animation->setToValue(to);
    animation->setBeginTime(graphics::kBeginTimeAtZero);
    animation->setDuration(1.0);
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(graphics::FillMode::Forwards);
    layer.addAnimation(animation, QString::fromLatin1(key));
}

}  // namespace

void makePositionAnimationWithFormPoint(graphics::Layer& layer, const QPointF& from, const QPointF& to) {
    addOneSecond(layer, "position", from, to, "positionAnimation");
}

void makeScaleAnimationWithFromScale(graphics::Layer& layer, float from, float to) {
    addOneSecond(layer, "transform.scale", double(from), double(to), "scaleAnimation");
}

void makeOpacityAnimationWithFromOpacity(graphics::Layer& layer, float from, float to) {
    addOneSecond(layer, "opacity", double(from), double(to), "opacityAnimation");
}

void makeRotateAnimationWithToRotation(graphics::Layer& layer, float radians) {
    addOneSecond(layer, "transform.rotation.z", QVariant(), double(radians), "rotateAnimation");
}

void makeShakeAnimation(graphics::Layer& layer) {
    constexpr float kFourDegrees = 0.0698132f;
    auto shake = graphics::KeyframeAnimation::create(QStringLiteral("transform.rotation"));
    // The first and last values match, so one round runs into the next without a jump and no
    // reversing is needed.
    shake->setValues({double(-kFourDegrees), double(kFourDegrees), double(-kFourDegrees)});
    shake->setBeginTime(graphics::kBeginTimeAtZero);
    shake->setRepeatCount(std::numeric_limits<float>::max());
    shake->setAutoreverses(false);
    shake->setRemovedOnCompletion(false);
    layer.addAnimation(shake, QStringLiteral("shakeAnimation"));
}

}  // namespace LayerExtension
