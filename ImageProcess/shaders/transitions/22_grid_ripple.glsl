// Grid ripple: a displacement 0.04 x (cos(50 x), sin(50 y)); input 0 is displaced by p times it with its
// red and blue split by +-0.3, input 1 by (1 - p) times it; linear cross-fade.
const float kStrength = 0.04;
const float kFrequency = 50.0;
const float kSeparation = 0.3;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 shift = kStrength * vec2(cos(kFrequency * uv.x), sin(kFrequency * uv.y));
    vec4 from = texture(iChannel[0], uv + p * shift);
    from.r = texture(iChannel[0], uv + p * shift * (1.0 + kSeparation)).r;
    from.b = texture(iChannel[0], uv + p * shift * (1.0 - kSeparation)).b;
    vec4 to = texture(iChannel[1], uv + (1.0 - p) * shift);
    fragColor = mix(from, to, p);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
