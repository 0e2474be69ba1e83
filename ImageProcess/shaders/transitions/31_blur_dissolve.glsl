// Blur dissolve: each input is averaged over a 6 x 6 grid of offsets spread over 0.1 x (0.5 - |0.5 - p|),
// strongest at half time; linear cross-fade. The grid is separable, and the cross-fade is linear too: the
// joint row pass (ZQ_ROW_PASS_JOINT) averages both inputs over the six offsets along x and cross-fades
// them into one picture, the main pass averages that over the six offsets along y. Each tap is filtered
// along its pass's axis only, which together give the two-dimensional linear filtering of the one-pass
// grid. Inputs of one size (every transition) give the one-pass result; input 1 of another height is read
// at its row nearest each of input 0's.
const float kIntensity = 0.1;
const int kPasses = 6;

float spread() {
    return kIntensity * (0.5 - abs(0.5 - iProgress));
}

#ifdef ZQ_ROW_PASS
// The average along x of input `image` at its row `row`, for output column `column`.
vec4 rowAverage(sampler2D image, float column, int row) {
    float width = float(textureSize(image, 0).x);
    float x = column / iResolution.x * width;
    float s = spread() * width;
    vec4 sum = vec4(0.0);
    for (int xi = 0; xi < kPasses; ++xi)
        sum += zqLinearAlong(image, ivec2(1, 0), x + s * (float(xi) / float(kPasses) - 0.5), ivec2(0, row));
    return sum / float(kPasses);
}

// Output: the output's width by input 0's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    int row1 = int(fragCoord.y / iResolution.y * float(textureSize(iChannel[1], 0).y));
    fragColor = mix(rowAverage(iChannel[0], fragCoord.x, int(fragCoord.y)), rowAverage(iChannel[1], fragCoord.x, row1),
                    iProgress);
}
#else
// Input 0 is the joint row pass.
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
