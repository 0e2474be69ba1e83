// Melting bars: the picture is cut into 30 vertical bars; each bar of input 0 slides toward y = 0 at its
// own speed 1 + 2 x pos(bar), uncovering input 1, which does not move. The middle bars run first.
const float kBars = 30.0;
const float kAmplitude = 2.0;
const float kNoise = 0.1;
const float kDrip = 0.5;

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

// A smooth wave over the bar numbers, in [0, 1].
float wave(float bar) {
    float f = bar * 1.5;
    return cos(f * 0.5) * cos(f * 0.13) * sin((f + 10.0) * 0.3) / 2.0 + 0.5;
}

float pos(float bar) {
    return mix(wave(bar), hash(vec2(bar, 0.0)), kNoise) + kDrip * sin(PI * bar / (kBars - 1.0));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float bar = min(floor(uv.x * kBars), kBars - 1.0);
    float shift = iProgress * (1.0 + kAmplitude * pos(bar));
    fragColor = uv.y + shift < 1.0 ? texture(iChannel[0], vec2(uv.x, uv.y + shift)) : texture(iChannel[1], uv);
}
