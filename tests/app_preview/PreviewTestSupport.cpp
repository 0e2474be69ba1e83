/*
 * Makes the ready items and pictures that the preview tests post to the panel or save to disk. The
 * items come from the engine's own factory methods, so the panel meets real timeline objects.
 */
#include "PreviewTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"

namespace previewtest {

namespace {

// Both captions are white, which the render test needs when it counts bright pixels inside the
// active box.
std::shared_ptr<ZQAVTextItem> entry(double x, double y, double size, const QString& text) {
    return ZQAVTextItem::createWithDictionary(
        {{"x", x}, {"y", y}, {"fontSize", size}, {"textHexColor", "0xFFFFFF"}, {"defaultText", text}});
}

}  // namespace

// Title comes first in the list, and the panel tests rely on that when they read textArray()[0].
std::shared_ptr<ZQAVRichTextItem> textTemplate(bool withBackground) {
    return ZQAVRichTextItem::create(QStringLiteral("Caption"),
                                    withBackground ? QStringLiteral("textTemplateCaptionBoxBg") : QString(),
                                    {entry(80, 200, 40, "Title"), entry(80, 120, 24, "Subtitle")},
                                    media::Time::makeWithSeconds(1, 600));
}

std::shared_ptr<ZQAVPhotoLayerItem> photoLayer(const QString& name) {
    return ZQAVPhotoLayerItem::createWithImageName(name, media::Time::makeWithSeconds(1, 600));
}

QImage solid(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the fill must come first.
    image.fill(colour);
    return image;
}

}  // namespace previewtest
