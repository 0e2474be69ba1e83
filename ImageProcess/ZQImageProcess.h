// The flat interface of the OpenGL effects engine: plain C functions that start and stop the engine,
// create effect pipelines (a built-in transition, a built-in filter, a background fill, shaders given by
// the caller, a chain of built-in effects) as opaque handles, render through them into the caller's pixel
// buffers, and destroy them. A function answers 1 or a handle on success and 0 or NULL on failure; the
// reason goes only to the engine log (off unless InitLogNew enabled it).
//
// Threads: any thread may call any function; each call blocks while the engine runs its work on its one
// rendering thread. Different handles may be used from different threads at once; one handle must be
// used by one thread at a time. The creator owns a handle until it passes it to a destroy function.
//
// Pixel buffers: width x height pixels, rows in the order OpenGL reads them (the engine returns rows in
// the order it received them), each row padded to 4 bytes. Channel code 4 is RGBA (4 bytes a pixel),
// 0 RED (1 byte), 1 to 3 RGB (3 bytes); other codes are refused. The caller owns every buffer; the
// engine reads the inputs and writes the output during the call only, and writes the output only when it
// answers success.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define ZQ_IMAGEPROCESS_API __attribute__((visibility("default")))
#else
#define ZQ_IMAGEPROCESS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* ZQOpenglHandle;

// Id of a built-in transition, 1 to 59 (engine item codes 101 to 159 minus 100).
typedef uint32_t ZQGL_TRANSITION;
// Id of a built-in filter, 1 to 28 (engine item codes 101 to 128 minus 100).
typedef uint32_t ZQGL_FILTER;

// Kind of a chain entry. Kinds 3 to 7 have places in the chain's pass order but no built-in sources.
typedef enum ZQGL_EFFECT_TYPE {
    ZQGL_EFFECT_FILTER = 1,      // one input, filter table
    ZQGL_EFFECT_TRANSITION = 2,  // two inputs, transition table
} ZQGL_EFFECT_TYPE;

// Kind of a background fill; any other value is taken as 2.
typedef enum ZQGL_BLUR_BACKGROUND {
    ZQGL_BLUR_BACKGROUND_BLACK = 0,     // the frame fitted over black bars
    ZQGL_BLUR_BACKGROUND_FROSTED = 1,   // over a frosted-glass copy of its centre
    ZQGL_BLUR_BACKGROUND_GAUSSIAN = 2,  // over a Gaussian-blurred copy of its centre
} ZQGL_BLUR_BACKGROUND;

// One entry of an effect chain, 56 bytes; the reserved words are not read (callers zero them).
typedef struct ZQGLEffectEntry {
    uint32_t id;     // ZQGL_FILTER or ZQGL_TRANSITION id within its kind
    uint32_t kind;   // a ZQGL_EFFECT_TYPE
    uint32_t input;  // 0 the first input, 1 the second
    float duration;  // seconds, "iDuration" of its pass
    float time;      // seconds, "iTime" of its pass
    uint32_t reserved[9];
} ZQGLEffectEntry;

// One program of ZQOpenglCreateByShaders. A NULL or empty vertex text selects the default vertex shader.
// The callback, if any, runs on the rendering thread before each draw with the GL program id.
typedef struct ZQGLShaderEntry {
    const char* vertex;
    const char* fragment;
    void (*callback)(uint32_t program);
} ZQGLShaderEntry;

// Lifecycle. Initialize answers 1 when the engine runs (started now or earlier), 0 when the path is
// NULL, the engine could not start, or it has been stopped (it cannot be started again in a process).
ZQ_IMAGEPROCESS_API int32_t ZQImageProcessInitialize(const char* logPath);
ZQ_IMAGEPROCESS_API void ZQImageProcessDeinitialize(void);

// Transitions: from is input 0, to is input 1, both of the output's size and channel code.
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateTransition(ZQGL_TRANSITION id);
ZQ_IMAGEPROCESS_API int32_t ZQOpenglTransitionFilter(ZQOpenglHandle handle, uint8_t* out, int32_t width,
                                                     int32_t height, int32_t channels, const uint8_t* from,
                                                     const uint8_t* to, float duration, float time);
ZQ_IMAGEPROCESS_API void ZQOpenglDestroyTransition(ZQOpenglHandle handle);

// Filters: in has the output's size and channel code.
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateFilter(ZQGL_FILTER id);
ZQ_IMAGEPROCESS_API int32_t ZQOpenglFilter(ZQOpenglHandle handle, uint8_t* out, int32_t width, int32_t height,
                                           int32_t channels, const uint8_t* in, float duration, float time);
ZQ_IMAGEPROCESS_API void ZQOpenglDestroyFilter(ZQOpenglHandle handle);

// One-shot chain over RGBA pictures of width x height; in2 only for transition entries. NULL entries
// in the array are skipped.
ZQ_IMAGEPROCESS_API int32_t ZQOpenglEffect(ZQGLEffectEntry* const* entries, uint32_t count, uint8_t* out,
                                           int32_t width, int32_t height, const uint8_t* in1,
                                           const uint8_t* in2);

// Background fill: in (inWidth x inHeight, the output's channel code) fitted into out.
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateBlurBackground(int32_t kind);
ZQ_IMAGEPROCESS_API int32_t ZQOpenglRenderBlurBackground(ZQOpenglHandle handle, uint8_t* out, int32_t outWidth,
                                                         int32_t outHeight, int32_t channels, const uint8_t* in,
                                                         int32_t inWidth, int32_t inHeight);
ZQ_IMAGEPROCESS_API void ZQOpenglDestroyBlurBackground(ZQOpenglHandle handle);

// Generic builders. A shader text that names an existing file (one line, a regular file) is read from
// it; any other text is the source itself; an empty text selects the default shader of its stage.
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateByShader(const char* vertex, const char* fragment);
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateByFragment(const char* fragment);
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateByShaders(ZQGLShaderEntry* const* list, uint32_t count);
ZQ_IMAGEPROCESS_API ZQOpenglHandle ZQOpenglCreateEffect(ZQGLEffectEntry* const* entries, uint32_t count);

// Render variants and setters. A failed render leaves the handle valid: the caller still destroys it.
ZQ_IMAGEPROCESS_API int32_t ZQOpenglRenderEffect(ZQOpenglHandle handle, ZQGLEffectEntry* const* entries,
                                                 uint32_t count, uint8_t* out, int32_t width, int32_t height,
                                                 const uint8_t* in1, const uint8_t* in2);
ZQ_IMAGEPROCESS_API int32_t ZQOpenglFilterOneChannel(ZQOpenglHandle handle, uint8_t* out, int32_t width,
                                                     int32_t height, int32_t channels, const uint8_t* in,
                                                     int32_t inWidth, int32_t inHeight, int32_t inChannels);
ZQ_IMAGEPROCESS_API int32_t ZQOpenglFilterChannels(ZQOpenglHandle handle, uint8_t* out, int32_t width,
                                                   int32_t height, int32_t channels, const uint8_t* in0,
                                                   int32_t width0, int32_t height0, int32_t channels0,
                                                   const uint8_t* in1, int32_t width1, int32_t height1,
                                                   int32_t channels1);
ZQ_IMAGEPROCESS_API void ZQOpenglSetDuration(ZQOpenglHandle handle, float seconds);
ZQ_IMAGEPROCESS_API void ZQOpenglSetTime(ZQOpenglHandle handle, float seconds);
ZQ_IMAGEPROCESS_API int32_t ZQOpenglEffect1(ZQGL_TRANSITION id, uint8_t* out, int32_t width, int32_t height,
                                            const uint8_t* from, const uint8_t* to, float duration, float time);
ZQ_IMAGEPROCESS_API void ZQOpenglDestroy(ZQOpenglHandle handle);

#ifdef __cplusplus
}
#endif
