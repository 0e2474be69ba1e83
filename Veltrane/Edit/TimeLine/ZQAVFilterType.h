// ZQAVFilterType — the filter codes that filter items, main clips and library previews carry: 0 no filter,
// 1 to 26 the looks that ZQAVFilterHelper draws on the CPU, 101 to 128 the GPU filters of the OpenGL
// effects engine (engine filter number = code − 100). Codes are stored, archived and compared as signed
// 64-bit integers, so the enumeration converts to int64_t freely. A plain value type; any thread.
#pragma once

#include <cstdint>

enum ZQAVFilterType : int64_t {
    ZQAVFilterTypeNone = 0,
    ZQAVFilterTypePhotoEffectProcess = 1,
    ZQAVFilterTypePhotoEffectFade = 2,
    ZQAVFilterTypePhotoEffectMono = 3,
    ZQAVFilterTypeBoxBlur = 4,
    ZQAVFilterTypeMotionBlur = 5,
    ZQAVFilterTypeZoomBlur = 6,
    ZQAVFilterTypeLinearToSRGBToneCurve = 7,
    ZQAVFilterTypeSRGBToneCurveToLinear = 8,
    ZQAVFilterTypeColorInvert = 9,
    ZQAVFilterTypeDotScreen = 10,
    ZQAVFilterTypePixellate = 11,
    ZQAVFilterTypeSpotColor = 12,
    ZQAVFilterTypeOpTile = 13,
    ZQAVFilterTypePhotoEffectChrome = 14,
    ZQAVFilterTypePhotoEffectInstant = 15,
    ZQAVFilterTypePhotoEffectNoir = 16,
    ZQAVFilterTypePhotoEffectTransfer = 17,
    ZQAVFilterTypePhotoEffectTonal = 18,
    ZQAVFilterTypeOldFilm = 19,
    ZQAVFilterTypeDiscBlur = 20,
    ZQAVFilterTypeWhitePointRed = 21,
    ZQAVFilterTypeWhitePointBlue = 22,
    ZQAVFilterTypeWhitePointGreen = 23,
    ZQAVFilterTypeLightTunnel = 24,
    ZQAVFilterTypeLightTunnelTwisted = 25,
    ZQAVFilterTypeDroste = 26,

    // The GPU filters 1 to 28 of the OpenGL effects engine.
    ZQAVFilterTypeGLFirst = 101,
    ZQAVFilterTypeGLLast = 128,
};
