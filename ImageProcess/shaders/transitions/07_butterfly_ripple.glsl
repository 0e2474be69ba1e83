// Butterfly ripple: both inputs are displaced along the radius by a butterfly curve of the point's angle
// (30 waves, amplitude 1), input 0 with its red, green and blue split by +-0.3 of the displacement;
// linear cross-fade.
const float kWaves = 30.0;
const float kAmplitude = 1.0;
const float kSeparation = 0.3;

// The butterfly curve e^cos(t) - 2 cos(4t) + sin^5((2t - pi) / 24), scaled to about +-0.5.
float butterfly(vec2 d) {
    float len = length(d);
    if (len == 0.0) return 0.0;
    // The angle from +x, mirrored about the x axis so the curve has no seam.
    float t = kWaves * acos(clamp(d.x / len, -1.0, 1.0));
    float s = sin((2.0 * t - PI) / 24.0);
    return kAmplitude * (exp(cos(t)) - 2.0 * cos(4.0 * t) + s * s * s * s * s) / 10.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 d = uv - 0.5;
    vec2 direction = length(d) > 0.0 ? normalize(d) : vec2(0.0);
    vec2 shift = direction * butterfly(d);

    vec4 from = texture(iChannel[0], uv + p * shift);
    from.r = texture(iChannel[0], uv + p * shift * (1.0 - kSeparation)).r;
    from.b = texture(iChannel[0], uv + p * shift * (1.0 + kSeparation)).b;
    vec4 to = texture(iChannel[1], uv + (1.0 - p) * shift);
    fragColor = mix(from, to, p);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
