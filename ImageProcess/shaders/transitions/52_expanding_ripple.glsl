// Expanding ripple: inside a circle of radius p around the centre input 0 is displaced by
// (point - centre) x sin(30 d - 30 p), d the distance; linear cross-fade everywhere.
const float kAmplitude = 30.0;
const float kSpeed = 30.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 d = uv - 0.5;
    float dist = length(d);
    vec2 lookup = dist > p ? uv : uv + d * sin(kAmplitude * dist - kSpeed * p);
    fragColor = mix(texture(iChannel[0], lookup), texture(iChannel[1], uv), p);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
