// Blur dissolve: each input is averaged over a 6 x 6 grid of offsets spread over 0.1 x (0.5 - |0.5 - p|),
// strongest at half time; linear cross-fade. The grid and the cross-fade are linear, so the cross-fade
// goes first: the pre-pass (ZQ_PRE_PASS) mixes the inputs into one picture, the row pass averages that
// over the six offsets along x and the main pass over the six along y. Each tap is filtered along its
// pass's axis only, which together give the two-dimensional linear filtering of the one-pass grid. Inputs
// of one size (every transition) give the one-pass result, but for the rounding of the mixed picture to
// whole levels; input 1 of another size is read at its texel nearest each of input 0's.
//
// Same-size form (ZQ_SAME_SIZE: input 0 of the output's size, the output read straight back): the
// pre-pass and the row pass draw four columns a fragment into pictures split by column and the main pass
// four rows a fragment. There every tap falls at the same fraction between texels for all four pixels, one
// texel apart, so a tap reads the five texels that the four pixels' pairs share instead of eight.
const float kIntensity = 0.1;
const int kPasses = 6;

float spread() {
    return kIntensity * (0.5 - abs(0.5 - iProgress));
}

#if defined(ZQ_SAME_SIZE) && defined(ZQ_PRE_PASS)
// Output: input 0's size; columns past its right edge repeat the last.
void mainColumns(out vec4 colors[4], in vec2 fragCoord) {
    vec2 scale = vec2(textureSize(iChannel[1], 0)) / iResolution.xy;
    for (int m = 0; m < 4; ++m) {
        vec2 at = vec2(min(fragCoord.x + float(m), iResolution.x - 0.5), fragCoord.y);
        colors[m] = mix(texelFetch(iChannel[0], ivec2(at), 0), texelFetch(iChannel[1], ivec2(at * scale), 0),
                        iProgress);
    }
}
#elif defined(ZQ_SAME_SIZE) && defined(ZQ_ROW_PASS)
// The mixed picture (iColumns) averaged along x.
void mainColumns(out vec4 colors[4], in vec2 fragCoord) {
    int limit = int(iResolution.x) - 1;
    int y = int(fragCoord.y);
    float s = spread() * iResolution.x;
    for (int m = 0; m < 4; ++m) colors[m] = vec4(0.0);
    for (int xi = 0; xi < kPasses; ++xi) {
        float t = fragCoord.x + s * (float(xi) / float(kPasses) - 0.5) - 0.5;
        float below = floor(t);
        int left = int(below);
        vec4 a = zqColumnsTexel(clamp(left, 0, limit), y);
        for (int m = 0; m < 4; ++m) {
            vec4 b = zqColumnsTexel(clamp(left + m + 1, 0, limit), y);
            colors[m] += mix(a, b, t - below);
            a = b;
        }
    }
    for (int m = 0; m < 4; ++m) colors[m] /= float(kPasses);
}
#elif defined(ZQ_SAME_SIZE)
// The row pass's picture (iColumns) averaged along y.
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    int limit = int(iResolution.y) - 1;
    int x = int(fragCoord.x);
    float s = spread() * iResolution.y;
    for (int m = 0; m < 4; ++m) colors[m] = vec4(0.0);
    for (int yi = 0; yi < kPasses; ++yi) {
        float t = fragCoord.y + s * (float(yi) / float(kPasses) - 0.5) - 0.5;
        float below = floor(t);
        int top = int(below);
        vec4 a = zqColumnsTexel(x, clamp(top, 0, limit));
        for (int m = 0; m < 4; ++m) {
            vec4 b = zqColumnsTexel(x, clamp(top + m + 1, 0, limit));
            colors[m] += mix(a, b, t - below);
            a = b;
        }
    }
    for (int m = 0; m < 4; ++m) colors[m] /= float(kPasses);
}
#elif defined(ZQ_PRE_PASS)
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
