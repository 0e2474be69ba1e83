// Tile flight: the view flies over an endless floor of tiles from tile (0, 0) to tile (2, -1) along a
// squared cosine ease, zooming out to 3 tiles at half time and back to 1. Each tile shows input 0 or
// input 1 (hash > 0.5) turned by a hashed multiple of 90 degrees; the final tile shows input 1 upright.
// The hash of tile (0, 0) is 0, so the flight starts on input 0 upright.
const vec2 kEndTile = vec2(2.0, -1.0);

float hash(vec2 v) {
    return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float s = 2.0 * p - 1.0;
    float zoom = 3.0 - 2.0 * s * s;
    float ease = 0.5 - 0.5 * cos(PI * p);
    vec2 floorPoint = (uv - 0.5) * zoom + mix(vec2(0.5), kEndTile + 0.5, ease * ease);
    vec2 tile = floor(floorPoint);
    vec2 local = fract(floorPoint);
    bool last = tile == kEndTile;
    float h = hash(tile);
    float a = floor(h * 4.0) * 0.5 * PI;
    vec2 turned = mat2(cos(a), sin(a), -sin(a), cos(a)) * (local - 0.5) + 0.5;
    // Each input is read once, at the point the tile shows.
    vec2 at = last ? local : turned;
    vec4 from = texture(iChannel[0], at);
    vec4 to = texture(iChannel[1], at);
    fragColor = last || h > 0.5 ? to : from;
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
