// Frosted glass: the mean of 32 samples at pseudo-random offsets of up to 0.04 of the height.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): a fragment draws four
// rows, each pixel from its own offsets.
vec4 frosted(vec2 uv) {
    vec2 spread = vec2(0.04 / iAspect, 0.04);
    float r = sin(dot(uv, vec2(1233.224, 1743.335)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        float x = (r - 0.5) * 2.0;
        r = fract(3712.65 * r + 0.61432);
        float y = (r - 0.5) * 2.0;
        sum += texture(iChannel[0], uv + spread * vec2(x, y));
    }
    return sum / 32.0;
}

#if defined(ZQ_SAME_SIZE)
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    for (int m = 0; m < 4; ++m)
        colors[m] = frosted(vec2(fragCoord.x, fragCoord.y + float(m)) / iResolution.xy);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = frosted(fragCoord / iResolution.xy);
}
#endif
