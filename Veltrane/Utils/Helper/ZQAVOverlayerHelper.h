// ZQAVOverlayerHelper — makes the layers that stack items show over the video: the text layer of a text
// item from a text-attribute dictionary, the content layer of a photo, sticker or overlay from a picture
// file or an application image, a coloured background layer, and (unused by the engine) a sample text
// layer and a multicolour gradient animation for text. Also the keys of the text-attribute dictionary that
// the text items, the text layer view and this factory share.
//
// Application images are looked up by bare name in the program's resource folders only
// (core::ResourceLocator); a name holding a path is refused, so a name read from a project can never load
// a file from elsewhere.
//
// Class methods only, no state; main thread (the layers they make are edited there).
#pragma once

#include "Veltrane/Utils/Custom/LayerView/ZQAVContentLayer.h"
#include "Veltrane/Utils/Custom/LayerView/ZQStrokeColorTextLayer.h"
#include "platform/graphics/GradientLayer.h"
#include "platform/graphics/KeyframeAnimation.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <memory>

// Text-attribute keys. Values: the text (QString), a graphics::Font, the default font's size (a number),
// the colour (QColor), an alignment name of graphics::TextLayer (QString) and a ZQAVTextShadow.
inline const QString kTextPerportyName = QStringLiteral("text.perporty.name");
inline const QString kTextPerportyFont = QStringLiteral("text.perporty.font");
inline const QString kTextPerportyFontSize = QStringLiteral("text.perporty.fontSize");
inline const QString kTextPerportyColor = QStringLiteral("text.perporty.color");
inline const QString kTextPerportyAlignmentMode = QStringLiteral("text.perporty.alignmentMode");
inline const QString kTextPerportyShadow = QStringLiteral("text.perporty.shadow");
inline const QString kTextPerportyOrigin = QStringLiteral("text.perporty.origin");
// Background-attribute key: the background colour (QColor).
inline const QString kBgPerportyColor = QStringLiteral("bg.perporty.color");

// A text shadow: colour, offset (y-up) and blur radius.
struct ZQAVTextShadow {
    QColor color = Qt::black;
    QPointF offset;
    double blurRadius = 0;
    bool operator==(const ZQAVTextShadow&) const = default;
};

class ZQAVOverlayerHelper {
  public:
    // A text layer showing the text under kTextPerportyName ("Input text" when missing or empty) in the
    // font under kTextPerportyFont (Helvetica at kTextPerportyFontSize, or 30, when missing) and the colour
    // under kTextPerportyColor (white), framed (0, 0, w + 20, h + 8) for the measured text, aligned by
    // kTextPerportyAlignmentMode (centre when missing or empty), with the shadow under kTextPerportyShadow
    // at opacity 1.
    static std::shared_ptr<ZQStrokeColorTextLayer> createTextLayerWithTextAttributes(
        const QVariantMap& attributes);
    // A plain layer with the context layer's frame (zero without one) and the colour under kBgPerportyColor.
    static std::shared_ptr<graphics::Layer> createBackgroundLayerWithBgAttributes(
        const QVariantMap& attributes, const std::shared_ptr<graphics::Layer>& contextLayer);
    // Content layers showing the first picture of a file / an application image (without contents when it
    // cannot be read). No frame, times or kind are set.
    static std::shared_ptr<ZQAVContentLayer> createImageLayerWithFilePath(const QString& path);
    static std::shared_ptr<ZQAVContentLayer> createImageLayerWithImageName(const QString& name);
    // The picture in the pixel format layers draw with.
    static QImage CGImageWithImage(const QImage& image);
    // The application image of that bare name (null when refused or not found).
    static QImage imageNamed(const QString& name);

    // A red "Helvetica-Bold" 30 text with a blue shadow inside a yellow layer; `videoFrameSize` is unused.
    static std::shared_ptr<graphics::Layer> createTextLayerWithText(const QString& text,
                                                                    const QSizeF& videoFrameSize);
    // A gradient cycling through hues behind text: masked by the text layer inside the parent, or inserted
    // below the layer's first sublayer; the animation under "chromateAnimate".
    static void addGradientChromatoAnimationWithParenLayer(const std::shared_ptr<graphics::Layer>& parent,
                                                           const std::shared_ptr<graphics::Layer>& textLayer);
    static void addGradientChromatoAnimationWithLayer(const std::shared_ptr<graphics::Layer>& layer);
    // The "colors" keyframe animation of 13 hue pairs over 2 s, repeating for ever.
    static std::shared_ptr<graphics::KeyframeAnimation> createGradientChromatoKeyAnimation();
};
