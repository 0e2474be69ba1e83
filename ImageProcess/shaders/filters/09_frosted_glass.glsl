// Frosted glass: the mean of 32 samples at pseudo-random offsets of up to 0.04 of the height.
//
// Each pixel's offsets come from its own chain r = fract(3712.65 r + 0.61432), seeded from its position;
// a sample lies at uv + spread * (2r - 1) for two steps of the chain, written (uv - spread) + 2 spread * r
// so that it takes one multiply-add a coordinate. The 32 filtered reads a pixel are most of the cost, and
// no pixel can share them: the offsets differ from one pixel to the next.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): a fragment draws four
// rows. Every step of a chain waits for the one before it, so the four rows' chains advance side by side
// (a vec4, one lane a row) rather than one after another; each pixel keeps the very same offsets.
const vec2 kSeed = vec2(1233.224, 1743.335);

vec4 frosted(vec2 uv) {
    vec2 spread = vec2(0.04 / iAspect, 0.04);
    vec2 corner = uv - spread;
    vec2 span = 2.0 * spread;
    float r = sin(dot(uv, kSeed));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        float x = r;
        r = fract(3712.65 * r + 0.61432);
        sum += texture(iChannel[0], corner + span * vec2(x, r));
    }
    return sum / 32.0;
}

#if defined(ZQ_SAME_SIZE)
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    vec2 spread = vec2(0.04 / iAspect, 0.04);
    vec2 span = 2.0 * spread;
    vec2 corner[4];
    vec4 r;  // the chain of row m in lane m
    for (int m = 0; m < 4; ++m) {
        vec2 uv = vec2(fragCoord.x, fragCoord.y + float(m)) / iResolution.xy;
        corner[m] = uv - spread;
        r[m] = sin(dot(uv, kSeed));
        colors[m] = vec4(0.0);
    }
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        vec4 x = r;
        r = fract(3712.65 * r + 0.61432);
        for (int m = 0; m < 4; ++m) colors[m] += texture(iChannel[0], corner[m] + span * vec2(x[m], r[m]));
    }
    for (int m = 0; m < 4; ++m) colors[m] /= 32.0;
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = frosted(fragCoord / iResolution.xy);
}
#endif
