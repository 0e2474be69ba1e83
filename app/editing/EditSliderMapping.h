// EditSliderMapping — how an edit panel's slider stands for an item field: the slider position made from
// the field, the field value made from the position, and the value label made from the position. Widget
// free, so the panels' numbers are tested without a window.
//
// A slider holds single-precision numbers, so a position is a float and every label is formatted from the
// position as the slider holds it. Whole-number labels are truncated toward zero; every label uses the C
// locale's digits, decimal point and ASCII minus whatever the user's locale is.
#pragma once

#include <QString>

struct EditSliderMapping {
    enum class Label {
        speed,    // "%0.1fx"
        whole,    // "%d" of the truncated product
        seconds,  // "%0.2f"
    };

    // position = field value × positionScale
    double positionScale = 1.0;
    Label label = Label::whole;
    // the label shows position × labelScale
    double labelScale = 1.0;

    float position(double fieldValue) const { return float(fieldValue * positionScale); }
    double fieldValue(float position) const { return double(position) / positionScale; }
    QString text(float position) const;
};

// The mappings of the panels' sliders.
namespace EditSliders {

inline constexpr EditSliderMapping speed{1.0, EditSliderMapping::Label::speed, 1.0};
// Sound: the volume label reads 200 at the engine's default volume 1.0.
inline constexpr EditSliderMapping volume{1.0, EditSliderMapping::Label::whole, 200.0};
inline constexpr EditSliderMapping fade{1.0, EditSliderMapping::Label::seconds, 1.0};
// The video panel's colour sliders carry the field multiplied.
inline constexpr EditSliderMapping videoContrast{50.0, EditSliderMapping::Label::whole, 1.0};
inline constexpr EditSliderMapping videoSaturation{50.0, EditSliderMapping::Label::whole, 1.0};
inline constexpr EditSliderMapping videoBrightness{100.0, EditSliderMapping::Label::whole, 1.0};
inline constexpr EditSliderMapping videoHue{100.0, EditSliderMapping::Label::whole, 1.0};
// The picture panel's carry the field itself; their labels multiply, so both panels show the same numbers.
inline constexpr EditSliderMapping pictureContrast{1.0, EditSliderMapping::Label::whole, 50.0};
inline constexpr EditSliderMapping pictureSaturation{1.0, EditSliderMapping::Label::whole, 50.0};
inline constexpr EditSliderMapping pictureBrightness{1.0, EditSliderMapping::Label::whole, 100.0};
inline constexpr EditSliderMapping pictureHue{1.0, EditSliderMapping::Label::whole, 100.0};

}  // namespace EditSliders
