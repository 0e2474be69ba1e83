// Colour warp: each input's colour gives an offset ((r, g) + b) / 2 x 2 - 1; the mean of the two offsets
// x 0.1 shifts input 0 by +p times it and input 1 by -(1 - p) times it; linear cross-fade.
const float kStrength = 0.1;

vec2 offset(vec4 c) {
    return (c.rg + c.b) / 2.0 * 2.0 - 1.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 shift = kStrength * (offset(texture(iChannel[0], uv)) + offset(texture(iChannel[1], uv))) / 2.0;
    vec4 from = texture(iChannel[0], uv + p * shift);
    vec4 to = texture(iChannel[1], uv - (1.0 - p) * shift);
    fragColor = mix(from, to, p);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
