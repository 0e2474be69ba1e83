// Gaussian blur: 11 x 11 kernel, sigma 7, one-pixel steps, normalised; opaque. The kernel is separable:
// the row pass blurs along x and the main pass along y, 11 taps each. With the input at the output's
// size (every use of a filter) each tap is a texel centre and is read as that texel, clamped to the edge
// as the sampler would; an input of another size is read at the texel under each tap.
#define W(x) exp(-float(x) * float(x) / 98.0)
const float kWeight[11] = float[11](W(-5), W(-4), W(-3), W(-2), W(-1), W(0), W(1), W(2), W(3), W(4), W(5));
const float kTotal = W(-5) + W(-4) + W(-3) + W(-2) + W(-1) + W(0) + W(1) + W(2) + W(3) + W(4) + W(5);

#ifdef ZQ_ROW_PASS
const ivec2 kAxis = ivec2(1, 0);
#else
const ivec2 kAxis = ivec2(0, 1);
#endif

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 size = textureSize(iChannel[0], 0);
    ivec2 p = ivec2(fragCoord / iResolution.xy * vec2(size));
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 11; ++i)
        sum += kWeight[i] * texelFetch(iChannel[0], clamp(p + (i - 5) * kAxis, ivec2(0), size - 1), 0).rgb;
    fragColor = vec4(sum / kTotal, 1.0);
}
