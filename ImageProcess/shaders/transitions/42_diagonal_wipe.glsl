// Diagonal wipe: a soft straight front 0.5 wide moves along (1, -1); input 1 behind it. Exactly input 0
// at p = 0.
const vec2 kDirection = vec2(1.0, -1.0);
const float kSoftness = 0.5;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 v = kDirection / (abs(kDirection.x) + abs(kDirection.y));
    float along = dot(v, uv) - dot(v, vec2(0.5));
    float behind = p > 0.0 ? 1.0 - smoothstep(-kSoftness, 0.0, along - (-0.5 + p * (1.0 + kSoftness))) : 0.0;
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), behind);
}
