/*
 * Makes overlay layers for text, backgrounds and pictures, and a running rainbow effect. The
 * attributed text layer falls back to defaults for missing entries and sizes itself by measuring
 * its text; the background layer then copies that frame, so the text layer must come first. The
 * image makers hand back a layer even when no picture could be loaded, only without contents. The
 * colour effect pairs a two-colour gradient with an endless keyframe animation, either masked by a
 * text layer or laid behind a layer's other sublayers.
 */
#include "Veltrane/Utils/Helper/ZQAVOverlayerHelper.h"

#include "Veltrane/Utils/AnimatedImage/ImageExtension.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/core/ResourceLocator.h"
#include "platform/graphics/AttributedText.h"
#include "platform/graphics/FontCatalog.h"
#include "platform/graphics/ImageDecode.h"

#include <limits>

namespace {

constexpr double kDefaultFontSize = 30;

template <class T>
std::optional<T> valueOf(const QVariantMap& map, const QString& key) {
    // A missing key yields an invalid variant, whose type matches no T. The match is exact, with
    // no conversion: a colour stored as a string counts as absent.
    const QVariant value = map.value(key);
    if (value.metaType() != QMetaType::fromType<T>()) return std::nullopt;
    return value.value<T>();
}

graphics::Font helvetica(double size) {
    if (auto font = graphics::FontCatalog::fontWithName(QStringLiteral("Helvetica"), size)) return *font;
    return graphics::FontCatalog::systemFont(size);
}

QList<QColor> huePair(double start, double end) {
    return {QColor::fromHsvF(float(start), 0.69f, 0.88f, 1.0f),
            QColor::fromHsvF(float(end), 0.69f, 0.88f, 1.0f)};
}

std::shared_ptr<graphics::GradientLayer> chromatoGradient() {
    auto gradient = graphics::GradientLayer::create();
    // The same hue pair as the first row of the key animation, so the colours do not jump when it
    // starts.
    gradient->setColors(huePair(0.63, 0.75));
    gradient->setStartPoint(QPointF(0, 0));
    gradient->setEndPoint(QPointF(1, 0));
    gradient->setLocations({0.0, 1.0});
    return gradient;
}

}  // namespace

std::shared_ptr<ZQStrokeColorTextLayer> ZQAVOverlayerHelper::createTextLayerWithTextAttributes(
    const QVariantMap& attributes) {
    auto layer = ZQStrokeColorTextLayer::create();
    QString text = valueOf<QString>(attributes, kTextPerportyName).value_or(QString());
    if (text.isEmpty()) text = QStringLiteral("Input text");

    double size = kDefaultFontSize;
    // Looser than valueOf: an int or a float will do as well as a double. The size only matters
    // when the map holds no font, since a given font brings its own.
    if (const QVariant stored = attributes.value(kTextPerportyFontSize);
        stored.canConvert<double>() && stored.isValid())
        size = double(stored.toFloat());
    const graphics::Font font =
        valueOf<graphics::Font>(attributes, kTextPerportyFont).value_or(helvetica(size));
    layer->setFontFamily(font.name());
    layer->setFontSize(font.pointSize());

    const QColor color = valueOf<QColor>(attributes, kTextPerportyColor).value_or(QColor(Qt::white));
    graphics::TextAttributes look;
    look.font = font;
    look.color = color;
    const graphics::AttributedText string(text, look);
    const QSizeF measured = string.size();
    // Leaves 20 extra in width and 8 in height around the text: 100 × 36 measured gives a frame of
    // 120 × 44.
    layer->setFrame(QRectF(0, 0, measured.width() + 20, measured.height() + 8));
    layer->setAttributedString(string);

    QString alignment = valueOf<QString>(attributes, kTextPerportyAlignmentMode).value_or(QString());
    if (alignment.isEmpty()) alignment = QString::fromLatin1(graphics::kAlignmentCenter);
    layer->setAlignmentMode(alignment);

    if (const auto shadow = valueOf<ZQAVTextShadow>(attributes, kTextPerportyShadow)) {
        layer->setShadowColor(shadow->color);
        layer->setShadowOffset(shadow->offset);
        layer->setShadowRadius(shadow->blurRadius);
        layer->setShadowOpacity(1.0);
    }
    return layer;
}

std::shared_ptr<graphics::Layer> ZQAVOverlayerHelper::createBackgroundLayerWithBgAttributes(
    const QVariantMap& attributes, const std::shared_ptr<graphics::Layer>& contextLayer) {
    auto layer = graphics::Layer::create();
    // A copy of the frame at this moment, so it does not follow later changes of the context
    // layer; with no context layer the frame is empty.
    layer->setFrame(contextLayer ? contextLayer->frame() : QRectF());
    if (const auto color = valueOf<QColor>(attributes, kBgPerportyColor)) layer->setBackgroundColor(*color);
    return layer;
}

std::shared_ptr<ZQAVContentLayer> ZQAVOverlayerHelper::createImageLayerWithFilePath(const QString& path) {
    auto layer = ZQAVContentLayer::create();
    const QImage picture = ZQAVCommonUtil::createCGImageFromFile(path);
    if (!picture.isNull()) layer->setContents(CGImageWithImage(picture));
    return layer;
}

std::shared_ptr<ZQAVContentLayer> ZQAVOverlayerHelper::createImageLayerWithImageName(const QString& name) {
    auto layer = ZQAVContentLayer::create();
    const QImage picture = imageNamed(name);
    if (!picture.isNull()) layer->setContents(CGImageWithImage(picture));
    return layer;
}

QImage ZQAVOverlayerHelper::CGImageWithImage(const QImage& image) {
    return ImageExtension::CGImage(image);
}

QImage ZQAVOverlayerHelper::imageNamed(const QString& name) {
    const QString path = core::ResourceLocator::imagePath(name);
    if (path.isEmpty()) return {};
    return graphics::ImageDecode::readFile(path).image;
}

std::shared_ptr<graphics::Layer> ZQAVOverlayerHelper::createTextLayerWithText(
    const QString& text, const QSizeF& /*videoFrameSize*/) {
    auto textLayer = graphics::TextLayer::create();
    const graphics::Font bold = graphics::FontCatalog::fontWithName(QStringLiteral("Helvetica-Bold"), 30)
                                    .value_or(graphics::FontCatalog::boldSystemFont(30));
    textLayer->setFontFamily(bold.name());
    textLayer->setFontSize(30);
    textLayer->setString(text);
    textLayer->setAlignmentMode(QString::fromLatin1(graphics::kAlignmentCenter));
    textLayer->setForegroundColor(Qt::red);
    textLayer->setShadowOpacity(1.0);
    textLayer->setShadowRadius(3.0);
    textLayer->setShadowColor(Qt::blue);
    textLayer->setShadowOffset(QPointF(3, -3));
    graphics::TextAttributes measure;
    measure.font = graphics::FontCatalog::systemFont(30);
    const QSizeF size = graphics::AttributedText(text, measure).size();
    const QRectF frame(0, 0, size.width() + 20, size.height() + 8);
    textLayer->setFrame(frame);

    auto holder = graphics::Layer::create();
    // The holder and the text share a frame at (0, 0), so the text layer covers the yellow area
    // exactly.
    holder->setFrame(frame);
    holder->setBackgroundColor(Qt::yellow);
    holder->addSublayer(textLayer);
    return holder;
}

std::shared_ptr<graphics::KeyframeAnimation> ZQAVOverlayerHelper::createGradientChromatoKeyAnimation() {
    // Each row is start hue, end hue and key time. The end hue runs 0.12 ahead, wrapping past 1:
    // 0.98 pairs with 0.1. Time advances as much as hue, so a tenth of the cycle shifts the hues
    // by 0.1 and a full cycle is one turn of the colour wheel. The last row repeats the first,
    // which makes the loop seamless.
    static constexpr double kRows[13][3] = {
        {0.63, 0.75, 0},   {0.73, 0.85, 0.1}, {0.83, 0.95, 0.2}, {0.88, 1.0, 0.25}, {0.98, 0.1, 0.35},
        {1.0, 0.12, 0.37}, {0.1, 0.22, 0.47}, {0.2, 0.32, 0.57}, {0.3, 0.42, 0.67}, {0.4, 0.52, 0.77},
        {0.5, 0.62, 0.87}, {0.6, 0.72, 0.97}, {0.63, 0.75, 1},
    };
    QList<QVariant> values;
    QList<double> keyTimes;
    for (const auto& row : kRows) {
        values.append(QVariant::fromValue(huePair(row[0], row[1])));
        keyTimes.append(row[2]);
    }
    auto animation = graphics::KeyframeAnimation::create(QStringLiteral("colors"));
    animation->setValues(values);
    animation->setKeyTimes(keyTimes);
    animation->setDuration(2.0);
    animation->setRemovedOnCompletion(false);
    animation->setRepeatCount(std::numeric_limits<float>::max());
    return animation;
}

void ZQAVOverlayerHelper::addGradientChromatoAnimationWithParenLayer(
    const std::shared_ptr<graphics::Layer>& parent, const std::shared_ptr<graphics::Layer>& textLayer) {
    auto gradient = chromatoGradient();
    gradient->setFrame(parent ? parent->frame() : QRectF());
    gradient->addAnimation(createGradientChromatoKeyAnimation(), QStringLiteral("chromateAnimate"));
    if (parent) parent->addSublayer(gradient);
    // As a mask, the text layer lets the gradient show only where it is itself opaque.
    gradient->setMask(textLayer);
    // Moves the gradient to its parent's origin, since a sublayer's frame is in the parent's
    // coordinates: a parent at (50, 40) sized 200 × 60 ends with a gradient at (0, 0) of that
    // size.
    gradient->setFrame(gradient->bounds());
}

void ZQAVOverlayerHelper::addGradientChromatoAnimationWithLayer(
    const std::shared_ptr<graphics::Layer>& layer) {
    if (!layer) return;
    auto gradient = chromatoGradient();
    // Bounds, not frame, because the gradient is placed in this layer's own coordinates.
    gradient->setFrame(layer->bounds());
    layer->insertSublayer(gradient, 0);
    gradient->addAnimation(createGradientChromatoKeyAnimation(), QStringLiteral("chromateAnimate"));
}
