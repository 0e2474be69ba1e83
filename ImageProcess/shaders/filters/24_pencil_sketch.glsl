// Pencil sketch: the pixel's grey divided by the brightest grey of the 3 x 3 block to its right, overlaid
// on the pixel's grey; opaque. Values on a 0 to 255 scale.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): a fragment draws four
// rows, whose blocks share the greys of the 3 x 6 texels they span (18 reads instead of 40).
float grey(vec3 colour) {
    vec3 c = colour * 255.0;
    return (c.b + 2.0 * c.g + c.r) / 4.0;
}

float greyAt(vec2 p) {
    return grey(texture(iChannel[0], p).rgb);
}

// The output grey, overlay-blended, for the pixel's grey `g0` and its block's brightest.
vec4 sketch(float g0, float brightest) {
    float v = min(255.0, g0 * 256.0 / (brightest + 8.0));
    float o = v < 128.0 ? v * g0 / 128.0 : 255.0 - (255.0 - v) * (255.0 - g0) / 128.0;
    return vec4(vec3(o / 255.0), 1.0);
}

#if defined(ZQ_SAME_SIZE)
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    ivec2 first = ivec2(fragCoord);
    ivec2 last = ivec2(iResolution.xy) - 1;
    // rows[n]: the brightest of the three greys right of the pixel, n - 1 rows below the first row;
    // greys[n]: the pixel's own grey there.
    float rows[6];
    float greys[6];
    for (int n = 0; n < 6; ++n) {
        int y = clamp(first.y + n - 1, 0, last.y);
        greys[n] = grey(texelFetch(iChannel[0], ivec2(first.x, y), 0).rgb);
        rows[n] = greys[n];
        for (int i = 1; i < 3; ++i)
            rows[n] = max(rows[n], grey(texelFetch(iChannel[0], ivec2(min(first.x + i, last.x), y), 0).rgb));
    }
    for (int m = 0; m < 4; ++m)
        colors[m] = sketch(greys[m + 1], max(max(rows[m], rows[m + 1]), rows[m + 2]));
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    float g0 = greyAt(uv);
    float brightest = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) brightest = max(brightest, greyAt(uv + vec2(i, j) * px));
    fragColor = sketch(g0, brightest);
}
#endif
