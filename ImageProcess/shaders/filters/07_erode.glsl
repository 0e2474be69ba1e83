// Erode: the smallest value per channel in the 5 x 5 neighbourhood.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): a fragment draws four
// rows. Each of the eight rows their neighbourhoods span is reduced over its five columns once, and each
// pixel takes the smallest of its five rows' results: 40 texel reads for four pixels instead of 100.
#if defined(ZQ_SAME_SIZE)
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    ivec2 first = ivec2(fragCoord);
    ivec2 last = ivec2(iResolution.xy) - 1;
    vec4 rows[8];
    for (int n = 0; n < 8; ++n) {
        int y = clamp(first.y + n - 2, 0, last.y);
        vec4 row = texelFetch(iChannel[0], ivec2(clamp(first.x - 2, 0, last.x), y), 0);
        for (int i = -1; i <= 2; ++i)
            row = min(row, texelFetch(iChannel[0], ivec2(clamp(first.x + i, 0, last.x), y), 0));
        rows[n] = row;
    }
    vec4 shared = min(rows[3], rows[4]);
    vec4 upper = min(shared, rows[2]);
    vec4 lower = min(shared, rows[5]);
    colors[0] = min(min(upper, rows[0]), rows[1]);
    colors[1] = min(min(upper, rows[1]), rows[5]);
    colors[2] = min(min(lower, rows[2]), rows[6]);
    colors[3] = min(min(lower, rows[6]), rows[7]);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec4 result = vec4(1.0);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) result = min(result, texture(iChannel[0], uv + vec2(i, j) * px));
    fragColor = result;
}
#endif
