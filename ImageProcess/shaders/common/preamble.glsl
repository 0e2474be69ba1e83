#version 150
#ifdef GL_ES
precision highp float;
#endif

uniform vec3 iResolution;               // output size in pixels (width, height, 0)
uniform float iDuration;                // total effect time in seconds
uniform float iTime;                    // current effect time in seconds
uniform float iTimeDelta;
uniform int iFrame;
uniform float iChannelTime[9];
uniform vec3 iChannelResolution[9];     // size of each input in pixels
uniform vec4 iMouse;
uniform sampler2D iChannel[9];          // input n on texture unit n
uniform vec4 iDate;
uniform float iSampleRate;
uniform float strength;

uniform sampler2DArray iColumns;       // a picture split by column, from a four-column pass (layer m: columns 4j + m)

#if defined(ZQ_COLUMNS_OUTPUT)
out vec4 zqColumns[4];                  // columns 4 x fragCoord.x + m of the picture this pass draws
#elif defined(ZQ_ROWS_OUTPUT)
out vec4 zqRows[4];                     // rows 4 x fragCoord.y + m of the picture this pass draws
#else
out vec4 fragColor;
#endif

// The same-size form of an effect drawn by its mainImage alone: four calls, one a row. The four pixels
// share a fragment's fixed cost, and the compiler can make what depends on the uniforms only (hashes of
// the time, easing, turns) once for them.
#define ZQ_MAIN_ROWS_BY_MAIN_IMAGE                                                          \
    void mainRows(out vec4 colors[4], in vec2 fragCoord) {                                  \
        for (int m = 0; m < 4; ++m) mainImage(colors[m], fragCoord + vec2(0.0, float(m))); \
    }

#define iProgress clamp(iTime / iDuration, 0.0, 1.0)
#define iAspect (iResolution.x / iResolution.y)
#define PI 3.141592653589793


// Input `image` at texel position `t` (texel centres at n + 0.5) along `axis`, linearly filtered along that
// axis only, at row or column `at` of the other; clamped to the edge as the samplers are. What texture()
// gives where the other coordinate is a texel centre, from two texel reads.
vec4 zqLinearAlong(sampler2D image, ivec2 axis, float t, ivec2 at) {
    ivec2 size = textureSize(image, 0);
    float below = floor(t - 0.5);
    int limit = (axis.x == 1 ? size.x : size.y) - 1;
    ivec2 keep = at * (ivec2(1) - axis);
    vec4 a = texelFetch(image, keep + clamp(int(below), 0, limit) * axis, 0);
    vec4 b = texelFetch(image, keep + clamp(int(below) + 1, 0, limit) * axis, 0);
    return mix(a, b, t - 0.5 - below);
}

// Texel (x, y) of a picture split by column (iColumns).
vec4 zqColumnsTexel(int x, int y) {
    return texelFetch(iColumns, ivec3(x >> 2, y, x & 3), 0);
}
