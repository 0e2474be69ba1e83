/*
 * Draws a layer tree by recursion. render sets up the flip to y-up space and the root time, and
 * drawLayer then works out one layer's time, animated state and transform. A plain layer goes
 * through drawBody straight into the caller's painter; one with a shadow, a mask or partial
 * opacity goes through drawBody into an image of its own, which is finished there and then drawn
 * as one picture. drawBody hands the sublayers back to drawLayer. Transforms compose in Qt's
 * order, so in a * b the left one acts first.
 */
#include "platform/graphics/LayerRenderer.h"

#include "platform/graphics/LayerGeometry.h"
#include "platform/graphics/LayerRendererEffects.h"
#include "platform/graphics/TextLayerPainter.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace graphics {

namespace {

struct RenderContext {
    // Stays the time given to render at any depth, since pushed frames are looked up by it and not
    // by a layer's local time.
    double rootTime = 0.0;
    QRect deviceRect;  // the pixels of the painter's device
};

// CA's shadow radius reads as a blur radius; a Gaussian of half that deviation looks alike.
double shadowSigma(double radius) {
    return std::max(0.0, radius) / 2.0;
}

bool hasShadow(const LayerState& s) {
    return s.shadow.opacity > 0.0 && s.shadow.color.isValid() && s.shadow.color.alpha() > 0;
}

QPainterPath boundsShape(const LayerState& s) {
    QPainterPath path;
    if (s.cornerRadius > 0.0) {
        // Half the shorter side is the largest radius that fits: bounds of 40 x 10 with radius 8
        // get 5.
        const double r = std::min(s.cornerRadius, std::min(s.bounds.width(), s.bounds.height()) / 2.0);
        path.addRoundedRect(s.bounds, r, r);
    } else {
        path.addRect(s.bounds);
    }
    return path;
}

QTransform toSuperlayer(const LayerState& s) {
    return LayerGeometry::layerToSuperlayer(s.bounds, s.position, s.anchorPoint, s.transform);
}

// Where a text layer's glyphs may reach (y-up): lines hang from the top of the bounds and lie, whatever
// their alignment, between the bounds' left edge and a line's width from it, or its right edge and a line's
// width before it; plus room for outlines, slant and glyphs that overhang their advance.
QRectF textExtent(const TextLayerContent& text, const QRectF& bounds) {
    const QSizeF size = TextLayerPainter::measure(text, text.wrapped ? bounds.width() : 0.0);
    double fontSize = text.fontSize, stroke = 0.0, shear = 0.0;
    if (const auto& attributed = text.attributedString) {
        fontSize = attributed->attributes.fontSize.value_or(12.0);
        stroke = std::abs(attributed->attributes.strokeWidth);
        shear = std::abs(attributed->attributes.shear);
    }
    // A 20 point font with a stroke width of 4 gets 20 * (0.25 + 0.04) + 2 = 7.8 points of room.
    const double slack = fontSize * (0.25 + stroke / 100.0) + 2.0;
    const double lean = shear * size.height();
    const double left = std::min(bounds.left(), bounds.right() - size.width());
    const double right = std::max(bounds.right(), bounds.left() + size.width());
    // In y-up space QRectF's bottom() is the upper edge, so text taller than the bounds reaches
    // below them.
    const double bottom = bounds.bottom() - size.height();
    return QRectF(left - slack - lean, bottom - slack, right - left + 2.0 * (slack + lean),
                  size.height() + 2.0 * slack);
}

// The area a layer and everything under it may cover, in its superlayer's space (shadow included).
QRectF extentInSuperlayer(const LayerSnapshot& layer, const LayerState& s, double localTime) {
    QRectF extent = s.bounds;
    if (const auto* text = std::get_if<TextLayerContent>(&s.content)) extent |= textExtent(*text, s.bounds);
    if (!s.masksToBounds) {
        for (const LayerSnapshot& child : layer.sublayers) {
            // Time and presentation are worked out as drawLayer does it, so an animated child is
            // measured where it will be drawn.
            const auto childTime = child.localTime(localTime);
            if (!childTime) continue;
            const LayerState cs = child.presentation(*childTime);
            if (cs.hidden || cs.opacity <= 0.0) continue;
            extent |= extentInSuperlayer(child, cs, *childTime);
        }
    }
    QRectF mapped = toSuperlayer(s).mapRect(extent);
    if (hasShadow(s)) {
        // Radius 4 gives a sigma of 2 and so a growth of 7; a Gaussian has nearly faded at three
        // deviations.
        const double grow = 3.0 * shadowSigma(s.shadow.radius) + 1.0;
        mapped |= mapped.translated(s.shadow.offset).adjusted(-grow, -grow, grow, grow);
    }
    return mapped;
}

QRectF gravityRect(const LayerState& s, const QSize& imageSize) {
    const QRectF& b = s.bounds;
    if (s.contentsGravity != ContentsGravity::ResizeAspect || imageSize.isEmpty()) return b;
    // The smaller ratio fits both sides: a 50 x 50 picture in 200 x 100 bounds is scaled by 2 and
    // sits 50 in from the left.
    const double scale = std::min(b.width() / imageSize.width(), b.height() / imageSize.height());
    const QSizeF size(imageSize.width() * scale, imageSize.height() * scale);
    return {b.x() + (b.width() - size.width()) / 2.0, b.y() + (b.height() - size.height()) / 2.0,
            size.width(), size.height()};
}

// Turns y-up `rect` upside down in place, so a y-down drawing into it reads upright.
void flipWithin(QPainter& painter, const QRectF& rect) {
    // Together the two steps map y to top + bottom - y, so a rectangle from 10 to 30 swaps its
    // edges and stays in place.
    painter.translate(0.0, rect.top() + rect.bottom());
    painter.scale(1.0, -1.0);
}

void fillGradient(QPainter& painter, const LayerState& s, const GradientLayerContent& g) {
    if (g.colors.isEmpty()) return;
    const QRectF& b = s.bounds;
    auto unit = [&](const QPointF& p) {
        return QPointF(b.x() + p.x() * b.width(), b.y() + p.y() * b.height());
    };
    QLinearGradient gradient(unit(g.startPoint), unit(g.endPoint));
    const qsizetype n = g.colors.size();
    const bool useLocations = g.locations.size() == n;
    for (qsizetype i = 0; i < n; ++i) {
        // Locations count only when there is one per colour; otherwise three colours fall at 0,
        // 0.5 and 1. A single colour goes to 0, which avoids dividing by zero.
        const double at = useLocations ? g.locations[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), g.colors[i]);
    }
    painter.fillRect(b, gradient);
}

void drawLayer(const LayerSnapshot& layer, double superlayerTime, const QTransform& superToDevice,
               QPainter& painter, const RenderContext& context);

// Everything of the layer but its shadow, mask and opacity.
void drawBody(const LayerSnapshot& layer, const LayerState& s, double localTime, const QTransform& toDevice,
              QPainter& painter, const RenderContext& context) {
    painter.save();
    painter.setTransform(toDevice);
    const QPainterPath shape = boundsShape(s);

    if (s.backgroundColor.isValid() && s.backgroundColor.alpha() > 0)
        painter.fillPath(shape, s.backgroundColor);
    // IntersectClip keeps the clips of enclosing layers in force. This one holds for what is drawn
    // below, sublayers included, until the last restore.
    if (s.masksToBounds) painter.setClipPath(shape, Qt::IntersectClip);
    if (const auto* gradient = std::get_if<GradientLayerContent>(&s.content))
        fillGradient(painter, s, *gradient);

    std::optional<QImage> pushed;
    if (layer.pushedFrames) pushed = layer.pushedFrames->frameAt(context.rootTime);
    // A pushed frame replaces the contents. The variable pushed owns it, so it has to outlive this
    // reference.
    const QImage& image = pushed ? *pushed : s.contents;
    if (!image.isNull()) {
        const QRectF target = gravityRect(s, image.size());
        painter.save();
        flipWithin(painter, target);
        painter.drawImage(target, image);
        painter.restore();
    }

    if (const auto* text = std::get_if<TextLayerContent>(&s.content)) {
        painter.save();
        flipWithin(painter, s.bounds);
        TextLayerPainter::paint(painter, *text, s.bounds);
        painter.restore();
    }

    if (layer.drawHook) {
        painter.save();
        // With bounds (0, 0, 100, 40) the hook's origin is layer point (0, 40), and its y of 10
        // lands at 30.
        painter.translate(s.bounds.x(), s.bounds.y() + s.bounds.height());
        painter.scale(1.0, -1.0);
        layer.drawHook(painter, s, localTime);
        painter.restore();
    }

    for (const LayerSnapshot& child : layer.sublayers)
        drawLayer(child, localTime, toDevice, painter, context);

    if (s.borderWidth > 0.0 && s.borderColor.isValid() && s.borderColor.alpha() > 0) {
        painter.setTransform(toDevice);
        const double half = s.borderWidth / 2.0;
        LayerState inset = s;
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // outer edge on the bounds: width 4 and corner radius 10 give an inset of 2 and a radius
        // of 8.
        inset.bounds = s.bounds.adjusted(half, half, -half, -half);
        inset.cornerRadius = std::max(0.0, s.cornerRadius - half);
        if (!inset.bounds.isEmpty())
            painter.strokePath(boundsShape(inset), QPen(s.borderColor, s.borderWidth));
    }
    painter.restore();
}

void drawLayer(const LayerSnapshot& layer, double superlayerTime, const QTransform& superToDevice,
               QPainter& painter, const RenderContext& context) {
    const auto localTime = layer.localTime(superlayerTime);
    if (!localTime) return;
    const LayerState s = layer.presentation(*localTime);
    if (s.hidden || !(s.opacity > 0.0)) return;
    const QTransform toDevice = toSuperlayer(s) * superToDevice;
    if (!toDevice.isInvertible()) return;  // scaled to nothing

    const bool shadow = hasShadow(s);
    if (!shadow && !layer.mask && s.opacity >= 1.0) {
        drawBody(layer, s, *localTime, toDevice, painter, context);
        return;
    }

    // Shadow, mask and opacity act on the layer as a whole: draw it off screen first.
    const QRect area = superToDevice.mapRect(extentInSuperlayer(layer, s, *localTime))
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(context.deviceRect);
    // The area is in device pixels, rounded outwards with a pixel to spare for smoothed edges, and
    // cut to the device so that a huge layer needs no huge image.
    if (area.isEmpty()) return;
    QImage group(area.size(), QImage::Format_ARGB32_Premultiplied);
    group.fill(Qt::transparent);
    // With the area at (30, 20), device point (35, 28) becomes (5, 8) in the group.
    const QTransform toGroup = QTransform::fromTranslate(-area.x(), -area.y());
    RenderContext groupContext = context;
    groupContext.deviceRect = QRect(QPoint(0, 0), area.size());
    {
        QPainter groupPainter(&group);
        groupPainter.setRenderHints(painter.renderHints());
        drawBody(layer, s, *localTime, toDevice * toGroup, groupPainter, groupContext);

        if (shadow) {
            // Offset and blur are measured in the superlayer's space.
            const QPointF offset = superToDevice.map(s.shadow.offset) - superToDevice.map(QPointF(0, 0));
            // Turns lengths into pixels: a painter scaled by 2 and flipped has determinant -4,
            // which gives 2.
            const double scale = std::sqrt(std::abs(superToDevice.determinant()));
            const QImage shadowImage = LayerRendererEffects::shadowImage(
                group, s.shadow.color, s.shadow.opacity, shadowSigma(s.shadow.radius) * scale);
            // Paints beneath the body already in the group. The shadow is made before the mask is
            // applied, so it follows the unmasked body and is then cut by the mask along with it.
            groupPainter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            groupPainter.drawImage(offset, shadowImage);
        }
        if (layer.mask) {
            QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter maskPainter(&mask);
                maskPainter.setRenderHints(painter.renderHints());
                // The mask is drawn as a layer of its own, in this layer's space and on its local
                // time. If it is hidden or not shown then, the mask image stays transparent and
                // the whole group vanishes.
                drawLayer(*layer.mask, *localTime, toDevice * toGroup, maskPainter, groupContext);
            }
            groupPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            groupPainter.drawImage(0, 0, mask);
        }
    }

    painter.save();
    painter.resetTransform();
    // Fading the finished group once keeps overlapping sublayers from showing through each other.
    // The painter's own opacity still counts.
    painter.setOpacity(painter.opacity() * std::min(s.opacity, 1.0));
    painter.drawImage(area.topLeft(), group);
    painter.restore();
}

}  // namespace

void LayerRenderer::render(const LayerSnapshot& root, double time, QPainter& painter, const QSizeF& size) {
    if (!painter.isActive() || !painter.device()) return;
    RenderContext context;
    context.rootTime = time;
    context.deviceRect = QRect(0, 0, painter.device()->width(), painter.device()->height());
    // Maps y to height - y: with a height of 100, layer y = 0 lands at 100, the lower edge.
    const QTransform yUp(1.0, 0.0, 0.0, -1.0, 0.0, size.height());
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // drawBody sets the painter's transform outright, so the one the caller has set must be folded
    // in here to have any effect.
    drawLayer(root, time, yUp * painter.worldTransform(), painter, context);
    painter.restore();
}

QImage LayerRenderer::renderImage(const LayerSnapshot& root, double time, const QSize& pixelSize,
                                  const QSizeF& size) {
    if (pixelSize.isEmpty() || size.isEmpty()) return {};
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // A new QImage holds uninitialised pixels, and the layers are blended over what is there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Each axis has its own factor: 1920 pixels for a width of 960 give 2, and a different aspect
    // stretches the drawing.
    painter.scale(pixelSize.width() / size.width(), pixelSize.height() / size.height());
    render(root, time, painter, size);
    return image;
}

}  // namespace graphics
