// Gaussian blur: 11 x 11 kernel, sigma 7, one-pixel steps, normalised; opaque. The kernel is separable:
// the row pass blurs along x and the main pass along y, 11 taps each. With the input at the output's
// size (every use of a filter) each tap is a texel centre and is read as that texel, clamped to the edge
// as the sampler would; an input of another size is read at the texel under each tap.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): the row pass draws four
// columns a fragment into a picture split by column and the main pass four rows a fragment; the four
// pixels' taps share 14 texels instead of reading 44.
#define W(x) exp(-float(x) * float(x) / 98.0)
const float kWeight[11] = float[11](W(-5), W(-4), W(-3), W(-2), W(-1), W(0), W(1), W(2), W(3), W(4), W(5));
const float kTotal = W(-5) + W(-4) + W(-3) + W(-2) + W(-1) + W(0) + W(1) + W(2) + W(3) + W(4) + W(5);

#ifdef ZQ_ROW_PASS
const ivec2 kAxis = ivec2(1, 0);
#else
const ivec2 kAxis = ivec2(0, 1);
#endif

#if defined(ZQ_SAME_SIZE)
// Four neighbouring pixels along the axis from the 14 texels their taps share (texels[n]: n - 5 steps from
// the first pixel).
void fourFrom(vec3 texels[14], out vec4 colors[4]) {
    for (int m = 0; m < 4; ++m) {
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 11; ++i) sum += kWeight[i] * texels[m + i];
        colors[m] = vec4(sum / kTotal, 1.0);
    }
}
#endif

#if defined(ZQ_SAME_SIZE) && defined(ZQ_ROW_PASS)
void mainColumns(out vec4 colors[4], in vec2 fragCoord) {
    ivec2 first = ivec2(fragCoord);
    int last = int(iResolution.x) - 1;
    vec3 texels[14];
    for (int n = 0; n < 14; ++n)
        texels[n] = texelFetch(iChannel[0], ivec2(clamp(first.x + n - 5, 0, last), first.y), 0).rgb;
    fourFrom(texels, colors);
}
#elif defined(ZQ_SAME_SIZE)
// The row pass's picture (iColumns) along y.
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    ivec2 first = ivec2(fragCoord);
    int last = int(iResolution.y) - 1;
    vec3 texels[14];
    for (int n = 0; n < 14; ++n) texels[n] = zqColumnsTexel(first.x, clamp(first.y + n - 5, 0, last)).rgb;
    fourFrom(texels, colors);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 size = textureSize(iChannel[0], 0);
    ivec2 p = ivec2(fragCoord / iResolution.xy * vec2(size));
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 11; ++i)
        sum += kWeight[i] * texelFetch(iChannel[0], clamp(p + (i - 5) * kAxis, ivec2(0), size - 1), 0).rgb;
    fragColor = vec4(sum / kTotal, 1.0);
}
#endif
