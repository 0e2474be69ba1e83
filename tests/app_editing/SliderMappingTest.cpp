// The panels' slider models: positions from item values, item values from positions, and labels formatted
// from the position as the slider holds it (single precision, truncation toward zero, the C locale).
#include "app/editing/EditSliderMapping.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

namespace {

struct LabelCase {
    const char* name;
    EditSliderMapping mapping;
    double fieldValue;
    const char* label;
};

const LabelCase kDefaults[] = {
    // The video panel at the engine's defaults: 1.0x, 50, 50, 0, 0, 200, 0.00, 0.00.
    {"video speed", EditSliders::speed, 1.0, "1.0x"},
    {"video contrast", EditSliders::videoContrast, 1.0, "50"},
    {"video saturation", EditSliders::videoSaturation, 1.0, "50"},
    {"video brightness", EditSliders::videoBrightness, 0.0, "0"},
    {"video hue", EditSliders::videoHue, 0.0, "0"},
    {"volume", EditSliders::volume, 1.0, "200"},
    {"fade in", EditSliders::fade, 0.0, "0.00"},
    {"fade out", EditSliders::fade, 0.0, "0.00"},
    // The picture panel: 50, 50, 0, 0 from sliders at 1.0, 1.0, 0 and 0.
    {"picture contrast", EditSliders::pictureContrast, 1.0, "50"},
    {"picture saturation", EditSliders::pictureSaturation, 1.0, "50"},
    {"picture brightness", EditSliders::pictureBrightness, 0.0, "0"},
    {"picture hue", EditSliders::pictureHue, 0.0, "0"},
    // Truncation toward zero, after the single-precision position.
    {"picture contrast 1.37", EditSliders::pictureContrast, 1.37, "68"},
    {"volume 0.499", EditSliders::volume, 0.499, "99"},
    {"volume 0.5", EditSliders::volume, 0.5, "100"},
    {"negative brightness", EditSliders::pictureBrightness, -0.379, "-37"},
    {"speed rounds to one decimal", EditSliders::speed, 1.26, "1.3x"},
    {"fade seconds", EditSliders::fade, 1.255, "1.25"},
};

void expectLabels() {
    for (const LabelCase& c : kDefaults) {
        const float position = c.mapping.position(c.fieldValue);
        EXPECT_EQ(c.mapping.text(position).toStdString(), c.label) << c.name;
    }
}

}  // namespace

TEST(EditSliderMapping, LabelsShowTheSlidersValueTruncatedTowardZero) {
    expectLabels();
}

TEST(EditSliderMapping, VideoColourSlidersCarryTheFieldMultiplied) {
    EXPECT_FLOAT_EQ(EditSliders::videoContrast.position(1.0), 50.0f);
    EXPECT_FLOAT_EQ(EditSliders::videoBrightness.position(0.25), 25.0f);
    // A brightness slider at -37.9 sets -0.379 and shows -37.
    const float position = -37.9f;
    EXPECT_NEAR(EditSliders::videoBrightness.fieldValue(position), -0.379, 1e-6);
    EXPECT_EQ(EditSliders::videoBrightness.text(position), QStringLiteral("-37"));
    EXPECT_NEAR(EditSliders::videoSaturation.fieldValue(75.0f), 1.5, 1e-9);
    EXPECT_NEAR(EditSliders::videoHue.fieldValue(-50.0f), -0.5, 1e-9);
}

TEST(EditSliderMapping, PictureSlidersCarryTheFieldItself) {
    EXPECT_FLOAT_EQ(EditSliders::pictureContrast.position(1.37), 1.37f);
    EXPECT_NEAR(EditSliders::pictureContrast.fieldValue(1.37f), 1.37, 1e-6);
    EXPECT_EQ(EditSliders::pictureContrast.text(1.37f), QStringLiteral("68"));
}

TEST(EditSliderMapping, LabelsIgnoreTheUsersLocale) {
    // A German user sees the same digits: a decimal point, not a comma, and an ASCII minus.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool cLibrary = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    expectLabels();
    EXPECT_EQ(EditSliders::videoBrightness.text(-37.9f), QStringLiteral("-37"));
    EXPECT_EQ(EditSliders::speed.text(1.5f), QStringLiteral("1.5x"));
    if (cLibrary) std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(EditSliderMapping, NonFiniteAndHugeValuesStillGiveANumber) {
    EXPECT_EQ(EditSliders::volume.text(std::numeric_limits<float>::quiet_NaN()), QStringLiteral("0"));
    EXPECT_EQ(EditSliders::volume.text(std::numeric_limits<float>::max()), QStringLiteral("2147483647"));
    EXPECT_EQ(EditSliders::volume.text(-std::numeric_limits<float>::max()), QStringLiteral("-2147483648"));
}
