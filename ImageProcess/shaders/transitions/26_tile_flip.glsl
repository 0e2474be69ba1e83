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

// Each input is read once, at the one point any stage shows it.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    bool divider = onDivider(uv);
    bool fadingIn = p < kPause;
    bool fadingOut = !fadingIn && p > 1.0 - kPause;
    float t = (p - kPause) / (1.0 - 2.0 * kPause);
    vec2 tile = floor(uv * kTiles);
    float turn = smoothstep(0.0, 1.0 - (hash(tile) - kRandomness), t);
    float halfWidth = abs(turn - 0.5);  // of the tile's width: 0.5 flat, 0 edge-on
    float local = fract(uv.x * kTiles) - 0.5;
    vec2 lookup = vec2((tile.x + 0.5 + local * 0.5 / halfWidth) / kTiles, uv.y);
    vec2 at = fadingIn || fadingOut ? uv : lookup;
    vec4 from = texture(iChannel[0], at);
    vec4 to = texture(iChannel[1], at);
    if (fadingIn)
        fragColor = mix(kBlack, from, divider ? 1.0 - p / kPause : 1.0);
    else if (fadingOut)
        fragColor = mix(kBlack, to, divider ? (p - 1.0 + kPause) / kPause : 1.0);
    else if (divider || abs(local) > halfWidth)
        fragColor = kBlack;
    else
        fragColor = turn < 0.5 ? from : to;
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
