// Layer renderer benchmark: 5 text layers and 2 picture layers with entrance animations (and an animated
// picture) drawn over a 1280x720 frame, as the export's animation tool draws the stack layers of a 640x360
// project scaled by 2. Prints milliseconds per frame (snapshot + render), plain and with text shadows.
#include "platform/graphics/BasicAnimation.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/TextLayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace graphics;

namespace {

// Each channel is masked with & 255, so it wraps into a repeating ramp: with seed 7, x = 100 gives
// red 307 & 255 = 51. The seed shifts red and green only. qRgb sets alpha to 255, so the values
// are already valid for the premultiplied format.
QImage picture(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb((x * 3 + seed) & 255, (y * 5 + seed) & 255, (x ^ y) & 255);
    }
    return image;
}

// Each entrance runs for the first 2 s, 60 of the 150 frames. Callers pass the layer's resting
// value as `to`, so nothing jumps when the animation ends and the rest of the run draws a still
// layer.
std::shared_ptr<BasicAnimation> entrance(const QString& keyPath, const QVariant& from, const QVariant& to) {
    auto animation = BasicAnimation::create(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(2.0);
    animation->setBeginTime(kBeginTimeAtZero);
    animation->setFillMode(FillMode::Backwards);
    animation->setRemovedOnCompletion(false);
    return animation;
}

// Geometry is in the 640x360 project's points; msPerFrame() scales it to pixels. The two trees
// differ only in the text shadows, so the gap between the two printed figures is the cost of those
// shadows.
std::shared_ptr<Layer> buildTree(bool textShadows) {
    auto root = Layer::create();
    root->setFrame({0, 0, 640, 360});
    const char* texts[] = {"Morning by the lake", "Chapter two", "Bold title", "Underlined credit", "The end"};
    for (int i = 0; i < 5; ++i) {
        auto content = Layer::create();
        auto text = TextLayer::create();
        TextLayerString string{QString::fromLatin1(texts[i]), {}};
        string.attributes.fontFamily = QStringLiteral("Helvetica");
        string.attributes.fontSize = 30 + 4 * i;
        string.attributes.foregroundColor = QColor::fromHsvF(0.15 * i, 0.7, 1.0);
        if (i == 2) string.attributes.strokeWidth = -3;
        if (i == 3) string.attributes.underlineStyle = 1;
        if (i == 4) string.attributes.shear = 0.445;
        text->setAttributedString(string);
        text->setAlignmentMode(kAlignmentCenter);
        // The text fills its content layer, whose height grows with the font: 50 for size 30, up
        // to 66 for size 46. The animation sits on the content layer and carries the text along.
        text->setFrame({0, 0, 320, 50.0 + 4 * i});
        if (textShadows) {
            text->setShadowOpacity(1.0);
            text->setShadowRadius(3.0);
            text->setShadowOffset({3, -3});
        }
        content->setFrame({40.0 + 50 * i, 20.0 + 60 * i, 320, 50.0 + 4 * i});
        // The last frame is drawn at 149 / 30 = 4.97 s, well before 0.05 + 8 s, so no text layer
        // runs out during the measurement.
        content->setBeginTime(0.05);
        content->setDuration(8.0);
        content->addSublayer(text);
        // Read after setFrame(), because the moving entrances must end where the frame put the
        // layer.
        const QPointF p = content->position();
        // Each text layer animates in its own way, so one run covers moves, scaling, rotation and
        // fading. The first starts at x = 640 + 160, the right edge plus half the layer's width.
        switch (i) {
        case 0: content->addAnimation(entrance("position", QPointF(640 + 160, p.y()), p), "animation"); break;
        case 1: content->addAnimation(entrance("transform.scale", 1.2, 1.0), "animation"); break;
        case 2: content->addAnimation(entrance("transform.rotation.z", M_PI / 4, 0.0), "animation"); break;
        case 3: content->addAnimation(entrance("opacity", 0.0, 1.0), "animation"); break;
        default: content->addAnimation(entrance("position", QPointF(p.x(), -30), p), "animation"); break;
        }
        root->addSublayer(content);
    }

    auto photo = Layer::create();
    photo->setFrame({12, 12, 280, 210});
    // The picture is much larger than its place on the frame, 280x210 points or 560x420 pixels, so
    // drawing it includes scaling it down.
    photo->setContents(picture(1600, 1200, 7));
    photo->addAnimation(entrance("transform.scale", 0.8, 1.0), "animation");
    root->addSublayer(photo);

    auto sticker = Layer::create();
    sticker->setFrame({400, 150, 200, 200});
    sticker->setContentsGravity(ContentsGravity::ResizeAspect);
    QList<QVariant> frames;
    QList<double> keyTimes;
    // Key times are fractions of the 1 s duration, from 0.0 to 0.9, so a new picture is due every
    // 0.1 s, or every 3 frames at 30 fps.
    for (int i = 0; i < 10; ++i) {
        frames.append(picture(240, 240, i * 25));
        keyTimes.append(i / 10.0);
    }
    auto gif = KeyframeAnimation::create("contents");
    gif->setValues(frames);
    gif->setKeyTimes(keyTimes);
    gif->setDuration(1.0);
    gif->setRepeatCount(kRepeatForever);
    gif->setRemovedOnCompletion(false);
    sticker->addAnimation(gif, "gifAnimation");
    sticker->addAnimation(entrance("position", QPointF(-100, 250), sticker->position()), "animation");
    root->addSublayer(sticker);
    return root;
}

// Gives the mean wall time of a frame, including the fill and the painter's setup. The caller
// builds the tree before the clock starts. Layer time comes from the frame number, not the clock,
// so a slow machine draws the same frames as a fast one. frameCount must be above zero, as it is
// the divisor.
double msPerFrame(const std::shared_ptr<Layer>& root, int frameCount) {
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frameCount; ++i) {
        frame.fill(Qt::black);  // stands in for the composed video frame
        // Made anew in each pass so that it ends before the next fill touches the image.
        QPainter painter(&frame);
        painter.scale(2.0, 2.0);
        LayerRenderer::render(*root->snapshot(), i / 30.0, painter, QSizeF(640, 360));
    }
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    return elapsed.count() / frameCount;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which picks its platform plugin when constructed. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int kFrames = 150;  // 5 s at 30 fps: entrances, then the still part
    std::printf("layer_render_5text_2image_1280x720_ms_per_frame: %.3f\n", msPerFrame(buildTree(false), kFrames));
    std::printf("layer_render_5text_shadowed_2image_1280x720_ms_per_frame: %.3f\n",
                msPerFrame(buildTree(true), kFrames));
    return 0;
}
