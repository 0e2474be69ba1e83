// Diagonal zoom wipe: a soft front 0.5 wide travels along (-1, 1); with the front's weight m, input 0 is
// magnified without bound (lookup scaled by 1 - m toward the centre) while input 1 comes down from a
// large magnification to normal (lookup scaled by m); mixed with weight m.
const vec2 kDirection = vec2(-1.0, 1.0);
const float kSoftness = 0.5;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    // The direction scaled so that the picture spans one unit along it, centred on 0.
    vec2 v = kDirection / (abs(kDirection.x) + abs(kDirection.y));
    float along = dot(v, uv) - dot(v, vec2(0.5));
    float m = 1.0 - smoothstep(-kSoftness, 0.0, along - (-0.5 + iProgress * (1.0 + kSoftness)));
    vec4 from = texture(iChannel[0], (uv - 0.5) * (1.0 - m) + 0.5);
    vec4 to = texture(iChannel[1], (uv - 0.5) * m + 0.5);
    fragColor = mix(from, to, m);
}
