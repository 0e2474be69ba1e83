// Spiral shock: input 0 is torn by the offset (point - centre) x (sin(120 p d X), sin(120 p d Y)) / 0.1,
// d the distance from the centre and (X, Y) a hypocycloid of p (radii 4 and 1), and fades to input 1 with
// smoothstep(0.2, 1, p).
const float kBig = 4.0;
const float kSmall = 1.0;

vec2 hypocycloid(float t) {
    float k = (kBig - kSmall) / kSmall;
    return vec2((kBig - kSmall) * cos(t) + kSmall * cos(k * t), (kBig - kSmall) * sin(t) - kSmall * sin(k * t));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 d = uv - 0.5;
    vec2 torn = d * sin(120.0 * p * length(d) * hypocycloid(p)) / 0.1;
    fragColor = mix(texture(iChannel[0], uv + torn), texture(iChannel[1], uv), smoothstep(0.2, 1.0, p));
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
