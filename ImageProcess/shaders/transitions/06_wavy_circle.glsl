// Wavy circle: input 1 inside a circle that grows from the centre with a wave of 15 crests around its
// rim; just inside the rim a bright ring (2 x input 0 - input 1) and a dark ring (input 0 at a quarter).
const float kWaves = 15.0;
const float kSoftness = 0.03;
const float kBrightRing = 0.005;
const float kDarkRing = 0.01;

float easeInOutQuad(float t) {
    return t < 0.5 ? 2.0 * t * t : 1.0 - 2.0 * (1.0 - t) * (1.0 - t);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 d = uv - 0.5;
    float grow = smoothstep(0.0, 1.0, p);
    float amplitude = mix(0.02, 0.09, grow);
    float frequency = mix(40.0, 30.0, grow);
    float wave = 2.0 * easeInOutQuad(0.5 + 0.5 * sin(kWaves * atan(d.y, d.x))) - 1.0;
    float radius = p + amplitude * sin(frequency * p) * wave;
    float inside = radius - length(d);  // depth inside the rim

    vec4 from = texture(iChannel[0], uv);
    vec4 to = texture(iChannel[1], uv);
    if (inside < 0.0)
        fragColor = from;
    else if (inside <= kBrightRing)
        fragColor = 2.0 * from - to;
    else if (inside <= kDarkRing)
        fragColor = vec4(from.rgb * 0.25, from.a);
    else
        fragColor = mix(from, to, smoothstep(0.0, kSoftness, inside));
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
