// Blur dissolve: each input is averaged over a 6 x 6 grid of offsets spread over 0.1 x (0.5 - |0.5 - p|),
// strongest at half time; linear cross-fade.
const float kIntensity = 0.1;
const int kPasses = 6;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float spread = kIntensity * (0.5 - abs(0.5 - p));
    vec4 from = vec4(0.0);
    vec4 to = vec4(0.0);
    for (int xi = 0; xi < kPasses; ++xi) {
        for (int yi = 0; yi < kPasses; ++yi) {
            vec2 offset = spread * (vec2(float(xi), float(yi)) / float(kPasses) - 0.5);
            from += texture(iChannel[0], uv + offset);
            to += texture(iChannel[1], uv + offset);
        }
    }
    float count = float(kPasses * kPasses);
    fragColor = mix(from / count, to / count, p);
}
