// Noise dissolve: smooth value noise at scale 4; a threshold runs from -0.01 to 1.01 with p, and input 1
// shows where the noise lies below it, soft over 0.01.
const float kScale = 4.0;
const float kSoftness = 0.01;

float random(vec2 v) {
    return fract(sin(mod(dot(v, vec2(12.9898, 78.233)), 3.14)) * 43758.5453);
}

float valueNoise(vec2 v) {
    vec2 i = floor(v);
    vec2 f = fract(v);
    float a = random(i);
    float b = random(i + vec2(1.0, 0.0));
    float c = random(i + vec2(0.0, 1.0));
    float d = random(i + vec2(1.0, 1.0));
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(a, b, u.x) + (c - a) * u.y * (1.0 - u.x) + (d - b) * u.x * u.y;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float threshold = mix(-kSoftness, 1.0 + kSoftness, iProgress);
    float above = smoothstep(threshold - kSoftness / 2.0, threshold + kSoftness / 2.0, valueNoise(uv * kScale));
    fragColor = mix(texture(iChannel[1], uv), texture(iChannel[0], uv), above);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
