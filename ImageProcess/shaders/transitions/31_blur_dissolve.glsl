// Blur dissolve: each input is averaged over a 6 x 6 grid of offsets spread over 0.1 x (0.5 - |0.5 - p|),
// strongest at half time; linear cross-fade. The grid is separable: the row pass averages each input
// over the six offsets along x, the main pass over the six along y and mixes; each tap is filtered along
// its pass's axis only, which together give the two-dimensional linear filtering of the one-pass grid.
const float kIntensity = 0.1;
const int kPasses = 6;

float spread() {
    return kIntensity * (0.5 - abs(0.5 - iProgress));
}

#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float width = float(textureSize(iChannel[0], 0).x);
    float x = fragCoord.x / iResolution.x * width;
    float s = spread() * width;
    vec4 sum = vec4(0.0);
    for (int xi = 0; xi < kPasses; ++xi)
        sum += zqLinearAlong(iChannel[0], ivec2(1, 0), x + s * (float(xi) / float(kPasses) - 0.5), ivec2(fragCoord));
    fragColor = sum / float(kPasses);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float height0 = float(textureSize(iChannel[0], 0).y);
    float height1 = float(textureSize(iChannel[1], 0).y);
    float v = fragCoord.y / iResolution.y;
    float s = spread();
    vec4 from = vec4(0.0);
    vec4 to = vec4(0.0);
    for (int yi = 0; yi < kPasses; ++yi) {
        float y = v + s * (float(yi) / float(kPasses) - 0.5);
        from += zqLinearAlong(iChannel[0], ivec2(0, 1), y * height0, ivec2(fragCoord));
        to += zqLinearAlong(iChannel[1], ivec2(0, 1), y * height1, ivec2(fragCoord));
    }
    fragColor = mix(from / float(kPasses), to / float(kPasses), iProgress);
}
#endif
