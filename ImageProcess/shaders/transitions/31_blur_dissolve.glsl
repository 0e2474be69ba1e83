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
#elif defined(ZQ_SAME_SIZE)
// Four neighbouring pixels along `axis` from `first` (the first one's texel), each the average of the
// picture on iColumns over the six offsets along that axis, the taps sharing their texels.
void fourAlong(out vec4 colors[4], ivec2 first, ivec2 axis) {
    int length = int(dot(iResolution.xy, vec2(axis)));
    int limit = length - 1;
    ivec2 keep = first * (ivec2(1) - axis);
    float s = spread() * float(length);
    float centre = float(first.x * axis.x + first.y * axis.y) + 0.5;
    for (int m = 0; m < 4; ++m) colors[m] = vec4(0.0);
    for (int i = 0; i < kPasses; ++i) {
        float t = centre + s * (float(i) / float(kPasses) - 0.5) - 0.5;
        float below = floor(t);
        int start = int(below);
        ivec2 at = keep + clamp(start, 0, limit) * axis;
        vec4 a = zqColumnsTexel(at.x, at.y);
        for (int m = 0; m < 4; ++m) {
            at = keep + clamp(start + m + 1, 0, limit) * axis;
            vec4 b = zqColumnsTexel(at.x, at.y);
            colors[m] += mix(a, b, t - below);
            a = b;
        }
    }
    for (int m = 0; m < 4; ++m) colors[m] /= float(kPasses);
}
#if defined(ZQ_ROW_PASS)
// The mixed picture (iColumns) averaged along x.
void mainColumns(out vec4 colors[4], in vec2 fragCoord) {
    fourAlong(colors, ivec2(fragCoord), ivec2(1, 0));
}
#else
// The row pass's picture (iColumns) averaged along y.
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    fourAlong(colors, ivec2(fragCoord), ivec2(0, 1));
}
#endif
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
