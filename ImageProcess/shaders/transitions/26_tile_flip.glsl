// Tile flip: a 4 x 4 grid. Over the first 0.1 black dividers fade in over input 0; then each tile flips
// about its vertical centre line after its own delay, input 0 before the half turn and input 1 after,
// black around; over the last 0.1 the dividers fade out over input 1.
const float kTiles = 4.0;
const float kPause = 0.1;
const float kDivider = 0.05;  // of a tile
const float kRandomness = 0.1;
const vec4 kBlack = vec4(0.0, 0.0, 0.0, 1.0);

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

bool onDivider(vec2 uv) {
    vec2 t = fract(uv * kTiles);
    vec2 edge = min(t, 1.0 - t);
    return min(edge.x, edge.y) < kDivider / 2.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    bool divider = onDivider(uv);
    if (p < kPause) {
        fragColor = mix(kBlack, texture(iChannel[0], uv), divider ? 1.0 - p / kPause : 1.0);
        return;
    }
    if (p > 1.0 - kPause) {
        fragColor = mix(kBlack, texture(iChannel[1], uv), divider ? (p - 1.0 + kPause) / kPause : 1.0);
        return;
    }
    if (divider) {
        fragColor = kBlack;
        return;
    }
    float t = (p - kPause) / (1.0 - 2.0 * kPause);
    vec2 tile = floor(uv * kTiles);
    float turn = smoothstep(0.0, 1.0 - (hash(tile) - kRandomness), t);
    float halfWidth = abs(turn - 0.5);  // of the tile's width: 0.5 flat, 0 edge-on
    float local = fract(uv.x * kTiles) - 0.5;
    if (abs(local) > halfWidth) {
        fragColor = kBlack;
        return;
    }
    vec2 lookup = vec2((tile.x + 0.5 + local * 0.5 / halfWidth) / kTiles, uv.y);
    fragColor = turn < 0.5 ? texture(iChannel[0], lookup) : texture(iChannel[1], lookup);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
