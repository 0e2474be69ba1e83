// ZQAVTransitionType — the transition codes a main clip carries into the next clip: 0 none, 1 to 6 the
// transitions that ZQAVTransitionHelper draws on the CPU, 101 to 159 the GPU transitions of the OpenGL
// effects engine (engine transition number = code − 100). Codes are stored, archived and compared as signed
// 64-bit integers, so the enumeration converts to int64_t freely. A plain value type; any thread.
#pragma once

#include <cstdint>

enum ZQAVTransitionType : int64_t {
    ZQAVTransitionTypeNone = 0,
    ZQAVTransitionTypeDissolve = 1,
    ZQAVTransitionTypeCopyMachine = 2,
    ZQAVTransitionTypePageCurl = 3,
    ZQAVTransitionTypeFlash = 4,
    ZQAVTransitionTypeMod = 5,
    ZQAVTransitionTypeSwipe = 6,

    // The GPU transitions 1 to 59 of the OpenGL effects engine.
    ZQAVTransitionTypeGLFirst = 101,
    ZQAVTransitionTypeGLLast = 159,
};
