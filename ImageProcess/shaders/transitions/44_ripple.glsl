// Ripple: input 0 waves outward from the centre (offset (point - centre) x (sin(100 p d - 50 p) + 0.5) / 30,
// d the distance) and fades to input 1 with smoothstep(0.2, 1, p).
const float kAmplitude = 100.0;
const float kSpeed = 50.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 d = uv - 0.5;
    vec2 offset = d * (sin(kAmplitude * p * length(d) - kSpeed * p) + 0.5) / 30.0;
    fragColor = mix(texture(iChannel[0], uv + offset), texture(iChannel[1], uv), smoothstep(0.2, 1.0, p));
}
