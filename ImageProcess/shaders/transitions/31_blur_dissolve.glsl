// Blur dissolve: each input is averaged over a 6 x 6 grid of offsets spread over 0.1 x (0.5 - |0.5 - p|),
// strongest at half time; linear cross-fade. The grid and the cross-fade are linear, so the cross-fade
// goes first: the pre-pass (ZQ_PRE_PASS) mixes the inputs into one picture, the row pass averages that
// over the six offsets along x and the main pass over the six along y. Each tap is filtered along its
// pass's axis only, which together give the two-dimensional linear filtering of the one-pass grid. Inputs
// of one size (every transition) give the one-pass result, but for the rounding of the mixed picture to
// whole levels; input 1 of another size is read at its texel nearest each of input 0's.
const float kIntensity = 0.1;
const int kPasses = 6;

float spread() {
    return kIntensity * (0.5 - abs(0.5 - iProgress));
}

#if defined(ZQ_PRE_PASS)
// Output: input 0's size.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 other = ivec2(fragCoord / iResolution.xy * vec2(textureSize(iChannel[1], 0)));
    fragColor = mix(texelFetch(iChannel[0], ivec2(fragCoord), 0), texelFetch(iChannel[1], other, 0), iProgress);
}
#elif defined(ZQ_ROW_PASS)
// The mixed picture averaged along x; output: the output's width by the picture's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float width = float(textureSize(iChannel[0], 0).x);
    float x = fragCoord.x / iResolution.x * width;
    float s = spread() * width;
    vec4 sum = vec4(0.0);
    for (int xi = 0; xi < kPasses; ++xi)
        sum += zqLinearAlong(iChannel[0], ivec2(1, 0), x + s * (float(xi) / float(kPasses) - 0.5),
                             ivec2(0, int(fragCoord.y)));
    fragColor = sum / float(kPasses);
}
#else
// Input 0 is the row pass.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float height = float(textureSize(iChannel[0], 0).y);
    float v = fragCoord.y / iResolution.y;
    float s = spread();
    vec4 sum = vec4(0.0);
    for (int yi = 0; yi < kPasses; ++yi)
        sum += zqLinearAlong(iChannel[0], ivec2(0, 1), (v + s * (float(yi) / float(kPasses) - 0.5)) * height,
                             ivec2(fragCoord));
    fragColor = sum / float(kPasses);
}
#endif
