// PictureAdjustControls — the rotation, flip and colour controls of a main-track clip, shared by the video
// panel's video tab and the picture panel's image tab: the rotation caption, the rotate-left, rotate-right
// and two flip buttons, and the contrast, saturation, brightness and hue sliders with their labels. Each
// control writes straight into the clip through its setters (each asks the builder for a redraw); the
// sliders report while dragged. The two panels differ only in their outlet names and in how a slider
// stands for its field (EditSliderMapping).
//
// Made by its panel, whose children the controls are; main thread only.
#pragma once

#include "app/editing/EditPanelLook.h"

#include <functional>
#include <memory>

class QLabel;
class QWidget;
class ZQAVMainItem;
class ZQHoverButton2;

class PictureAdjustControls {
  public:
    struct Names {
        const char* mirrorH;  // the horizontal flip's outlet name (the panels spell it differently)
        EditPanelLook::SliderNames contrast, saturation, brightness, hue;
    };
    struct Mappings {
        EditSliderMapping contrast, saturation, brightness, hue;
    };
    // The clip edited now; nullptr when the panel edits no main-track clip.
    using ItemSource = std::function<std::shared_ptr<ZQAVMainItem>()>;

    PictureAdjustControls(QWidget* panel, const Names& names, const Mappings& mappings, ItemSource item);

    // Rotation by a quarter turn each (accumulating without wrapping), and the flips.
    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();
    // A slider's report: its field from the slider, its label from the slider.
    void contrastChanged();
    void saturationChanged();
    void brightnessChanged();
    void hueChanged();
    // The sliders from the clip, each label from its slider.
    void fill();
    // The captions in the current language.
    void setTexts();
    // Lays the controls out from (x, y) across `width`; answers the bottom.
    int place(int x, int y, int width);

    QLabel* rotateLabel() const { return rotateLabel_; }
    const EditPanelLook::SliderRow& contrast() const { return contrast_; }
    const EditPanelLook::SliderRow& saturation() const { return saturation_; }
    const EditPanelLook::SliderRow& brightness() const { return brightness_; }
    const EditPanelLook::SliderRow& hue() const { return hue_; }

  private:
    void report(const EditPanelLook::SliderRow& row, const EditSliderMapping& mapping,
                void (ZQAVMainItem::*setter)(double));

    Mappings mappings_;
    ItemSource item_;
    QLabel* rotateLabel_ = nullptr;
    ZQHoverButton2 *rotateLeftBtn_ = nullptr, *rotateRightBtn_ = nullptr, *mirrorHBtn_ = nullptr,
                   *mirrorVBtn_ = nullptr;
    EditPanelLook::SliderRow contrast_, saturation_, brightness_, hue_;
};
