// Growing squares wipe: a soft front 1.6 wide moves along (1, -0.5) over a 10 x 10 grid; in each square a
// centred square of input 1 grows as the front passes. Exactly input 0 at p = 0.
const vec2 kDirection = vec2(1.0, -0.5);
const float kSoftness = 1.6;
const vec2 kGrid = vec2(10.0);

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 v = kDirection / (abs(kDirection.x) + abs(kDirection.y));
    float along = dot(v, uv) - dot(v, vec2(0.5));
    // 1 before the front arrives, 0 once it has passed.
    float ahead = smoothstep(-kSoftness, 0.0, along - (-0.5 + p * (1.0 + kSoftness)));
    vec2 fromCentre = abs(fract(uv * kGrid) - 0.5);
    bool inSquare = p > 0.0 && max(fromCentre.x, fromCentre.y) <= (1.0 - ahead) / 2.0;
    fragColor = inSquare ? texture(iChannel[1], uv) : texture(iChannel[0], uv);
}
