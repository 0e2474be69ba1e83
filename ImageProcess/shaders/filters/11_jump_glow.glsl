// Jump glow: in a 2.3 s cycle short windows shift the picture in y (wrapping) and smear it along y;
// the result is the picture plus the smeared colour times its largest channel.
const int WINDOWS = 19;
const float kStart[19] = float[19](0.25, 0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.86, 0.917, 0.959,
                                   1.04, 1.083, 1.16, 1.367, 1.5, 1.91, 1.96, 2.076);
const float kEnd[19] = float[19](0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.584, 0.917, 0.959, 1.01,
                                 1.083, 1.125, 1.2, 1.417, 1.542, 1.96, 2.02, 2.126);
const float kShift[19] = float[19](0.5, 0.15, 0.0, 0.1, 0.8, 0.9, 0.15, 0.0, 0.05, 0.4, 0.0, 0.8, 0.0, 0.97,
                                   0.92, 0.04, 0.09, 0.0, 0.92);
const float kSmear[19] = float[19](0.07, 0.04, 0.1, 0.02, 0.03, 0.03, 0.04, 0.09, 0.01, 0.01, 0.05, 0.03,
                                   0.07, 0.05, 0.015, 0.005, 0.024, 0.024, 0.014);

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float t = mod(iTime, 2.3);
    float shift = 0.0;
    float smear = 0.0;
    for (int i = 0; i < WINDOWS; ++i) {
        if (t >= kStart[i] && t < kEnd[i]) {
            shift = kShift[i];
            smear = kSmear[i];
        }
    }
    float len = smear * 4.0;
    vec2 p = vec2(uv.x, fract(uv.y + shift));
    vec4 pixel = texture(iChannel[0], p);
    vec4 smeared = pixel;
    for (int i = 1; i <= 122; ++i)
        smeared += texture(iChannel[0], vec2(p.x, fract(p.y + len * (float(i) / 122.0 - 0.5))));
    smeared /= 123.0;
    fragColor = pixel + smeared * max(max(smeared.r, smeared.g), smeared.b);
}
