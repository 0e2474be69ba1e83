// Ragged wipe: a front sweeps from x = 0 to x = 1 with every row offset by a hash of its y times 0.2;
// input 1 behind it, soft over 0.2.
const float kSize = 0.2;

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float ahead = uv.x * (1.0 - kSize) + kSize * hash(vec2(0.0, uv.y)) - iProgress * (1.0 + kSize);
    float behind = 1.0 - smoothstep(-kSize, 0.0, ahead);
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), behind);
}
