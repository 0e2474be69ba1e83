// Blur dissolve: each input is averaged over a 6 x 6 grid of offsets spread over 0.1 x (0.5 - |0.5 - p|),
// strongest at half time; linear cross-fade. The grid is separable: the row pass averages each input
// over the six offsets along x, the main pass over the six along y and mixes.
const float kIntensity = 0.1;
const int kPasses = 6;

float spread() {
    return kIntensity * (0.5 - abs(0.5 - iProgress));
}

#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float s = spread();
    vec4 sum = vec4(0.0);
    for (int xi = 0; xi < kPasses; ++xi)
        sum += texture(iChannel[0], uv + vec2(s * (float(xi) / float(kPasses) - 0.5), 0.0));
    fragColor = sum / float(kPasses);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float s = spread();
    vec4 from = vec4(0.0);
    vec4 to = vec4(0.0);
    for (int yi = 0; yi < kPasses; ++yi) {
        vec2 offset = vec2(0.0, s * (float(yi) / float(kPasses) - 0.5));
        from += texture(iChannel[0], uv + offset);
        to += texture(iChannel[1], uv + offset);
    }
    fragColor = mix(from / float(kPasses), to / float(kPasses), iProgress);
}
#endif
