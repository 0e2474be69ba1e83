/*
 * Connects the rotation, flip and colour controls to whichever clip the item source answers at the
 * moment of use. A click or drag runs one of the public methods, which calls a setter on that clip
 * and then marks the project changed; the four slider methods share report for this. In the other
 * direction, fill copies the clip's fields into the sliders, and it has to be called again when
 * the panel turns to another clip.
 */
#include "app/editing/PictureAdjustControls.h"

#include "app/editing/ZQBasicEditView.h"

#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include <QLabel>

#include <numbers>

using namespace EditPanelLook;

// The button and slider callbacks capture this object's address, so it must stay where it was
// built and live as long as the controls can report.
PictureAdjustControls::PictureAdjustControls(QWidget* panel, const Names& names, const Mappings& mappings,
                                             ItemSource item)
    : mappings_(mappings), item_(std::move(item)) {
    rotateLabel_ = makeLabel(panel, QStringLiteral("rotateLabel"));
    auto makeButton = [panel](const char* name, const char* image, std::function<void()> action) {
        auto* button = new ZQHoverButton2(panel);
        button->setObjectName(QString::fromLatin1(name));
        styleImageButton(button, QString::fromLatin1(image));
        QObject::connect(button, &QAbstractButton::clicked, panel, std::move(action));
        return button;
    };
    rotateLeftBtn_ = makeButton("rotateLeftBtn", "editRotateLeft", [this] { rotateLeft(); });
    rotateRightBtn_ = makeButton("rotateRightBtn", "editRotateRight", [this] { rotateRight(); });
    mirrorHBtn_ = makeButton(names.mirrorH, "editMirrorH", [this] { flipHorizontal(); });
    mirrorVBtn_ = makeButton("mirrorVBtn", "editMirrorV", [this] { flipVertical(); });

    // Contrast and saturation around the engine's 1.0, brightness and hue around 0, in the slider's units.
    auto row = [panel](const SliderNames& rowNames, const EditSliderMapping& mapping, double low, double high) {
        // The limits are given in field units and converted by the mapping. A contrast range of 0
        // to 2 becomes 0 to 100 on a slider with positionScale 50, and stays 0 to 2 with
        // positionScale 1.
        return makeSliderRow(panel, rowNames, mapping.position(low), mapping.position(high), true);
    };
    contrast_ = row(names.contrast, mappings.contrast, 0.0, 2.0);
    saturation_ = row(names.saturation, mappings.saturation, 0.0, 2.0);
    brightness_ = row(names.brightness, mappings.brightness, -1.0, 1.0);
    hue_ = row(names.hue, mappings.hue, -1.0, 1.0);
    contrast_.slider->setAction([this](ZQSlider*) { contrastChanged(); });
    saturation_.slider->setAction([this](ZQSlider*) { saturationChanged(); });
    brightness_.slider->setAction([this](ZQSlider*) { brightnessChanged(); });
    hue_.slider->setAction([this](ZQSlider*) { hueChanged(); });
}

void PictureAdjustControls::rotateLeft() {
    // Left adds a quarter turn and right subtracts one, so four left turns from 0 leave the clip
    // at 2π, not 0.
    if (const auto clip = item_()) clip->setRadians(clip->radians() + std::numbers::pi / 2);
    ZQBasicEditView::markProjectChanged();
}

void PictureAdjustControls::rotateRight() {
    if (const auto clip = item_()) clip->setRadians(clip->radians() - std::numbers::pi / 2);
    ZQBasicEditView::markProjectChanged();
}

void PictureAdjustControls::flipHorizontal() {
    if (const auto clip = item_()) clip->setFlipHorizontal(!clip->flipHorizontal());
    ZQBasicEditView::markProjectChanged();
}

void PictureAdjustControls::flipVertical() {
    if (const auto clip = item_()) clip->setFlipVertical(!clip->flipVertical());
    ZQBasicEditView::markProjectChanged();
}

// The setter comes in as a member pointer so that one body serves four fields. With positionScale
// 50 a contrast slider at 75 writes 1.5 and reads "75"; with positionScale 1 and labelScale 50 a
// slider at 1.5 writes the same 1.5 and also reads "75".
void PictureAdjustControls::report(const SliderRow& row, const EditSliderMapping& mapping,
                                   void (ZQAVMainItem::*setter)(double)) {
    if (const auto clip = item_()) ((*clip).*setter)(mapping.fieldValue(sliderPosition(row.slider)));
    showLabel(row, mapping);
    ZQBasicEditView::markProjectChanged();
}

void PictureAdjustControls::contrastChanged() {
    report(contrast_, mappings_.contrast, &ZQAVMainItem::setContrast);
}

void PictureAdjustControls::saturationChanged() {
    report(saturation_, mappings_.saturation, &ZQAVMainItem::setSaturation);
}

void PictureAdjustControls::brightnessChanged() {
    report(brightness_, mappings_.brightness, &ZQAVMainItem::setBrightness);
}

void PictureAdjustControls::hueChanged() {
    report(hue_, mappings_.hue, &ZQAVMainItem::setHue);
}

void PictureAdjustControls::fill() {
    const auto clip = item_();
    // Without a clip the sliders and labels keep what they last showed.
    if (!clip) return;
    showField(contrast_, mappings_.contrast, clip->contrast());
    showField(saturation_, mappings_.saturation, clip->saturation());
    showField(brightness_, mappings_.brightness, clip->brightness());
    showField(hue_, mappings_.hue, clip->hue());
}

void PictureAdjustControls::setTexts() {
    saturation_.caption->setText(text("saturation"));
    contrast_.caption->setText(text("contracst"));
    brightness_.caption->setText(text("brightness"));
    hue_.caption->setText(text("hue"));
    rotateLabel_->setText(text("rotate"));
}

// The 32-point buttons start 22 below the top and step by 44, leaving gaps of 12. The first slider
// row begins at y + 66, and four rows of 50 make the answer y + 266.
int PictureAdjustControls::place(int x, int y, int width) {
    rotateLabel_->setGeometry(x, y, width, 18);
    int buttonX = x;
    for (ZQHoverButton2* button : {rotateLeftBtn_, rotateRightBtn_, mirrorHBtn_, mirrorVBtn_}) {
        button->setGeometry(buttonX, y + 22, 32, 32);
        buttonX += 44;
    }
    y += 66;
    for (const SliderRow* row : {&contrast_, &saturation_, &brightness_, &hue_}) {
        placeSliderRow(*row, x, y, width);
        y += kSliderRowHeight;
    }
    return y;
}
