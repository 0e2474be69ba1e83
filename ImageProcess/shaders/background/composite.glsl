// Background fill kinds 1 and 2, second pass: the frame (input 0) fitted over the blurred background
// (input 1, stretched over the output). Only the frame's edges toward the bars blend.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 res = iResolution.xy;
    vec2 uv = fragCoord / res;
    float ao = res.x / res.y;
    float ai = iChannelResolution[0].x / iChannelResolution[0].y;
    vec2 size = ao > ai ? vec2(ai / ao, 1.0) : vec2(1.0, ao / ai);
    vec2 origin = 0.5 - 0.5 * size;
    vec4 frame = texture(iChannel[0], (uv - origin) / size);
    if (size.x == 1.0 && size.y == 1.0) {
        fragColor = frame;
        return;
    }
    vec4 background = texture(iChannel[1], uv);
    vec2 lt = floor(res * origin);
    vec2 rb = ceil(res * (origin + size));
    vec2 s = size.x == 1.0 ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
    vec2 ltIn = lt + s;
    vec2 rbIn = rb - s;
    float m;
    if (all(greaterThanEqual(fragCoord, ltIn)) && all(lessThanEqual(fragCoord, rbIn))) {
        m = 1.0;
    } else if (any(lessThan(fragCoord, lt)) || any(greaterThan(fragCoord, rb))) {
        m = 0.0;
    } else {
        vec2 centre = 0.5 * (ltIn + rbIn);
        vec2 d = mix(fragCoord - rbIn, ltIn - fragCoord, vec2(lessThan(fragCoord, centre)));
        d = clamp(d, 0.0, 1.0);
        m = (1.0 - d.x) * (1.0 - d.y);
    }
    fragColor = frame * m + background * (1.0 - m);
}
