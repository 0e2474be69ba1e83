// Random crosshatch: every row and every column has a pseudo-random threshold; a pixel switches to input 1
// when p minus the smaller of its two thresholds exceeds its distance from the centre / 3. The switching
// fades in over p 0 to 0.1 and everything turns to input 1 over p 0.9 to 1.
const float kSpread = 3.0;
const float kFade = 0.1;

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float threshold = min(hash(vec2(uv.y, 0.0)), hash(vec2(0.0, uv.x)));
    float switched = step(distance(uv, vec2(0.5)) / kSpread, p - threshold);
    float weight = smoothstep(0.0, kFade, p) * mix(switched, 1.0, smoothstep(1.0 - kFade, 1.0, p));
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), weight);
}
