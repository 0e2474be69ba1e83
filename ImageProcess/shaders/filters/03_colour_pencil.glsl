// Colour pencil: lightens each channel by how much its 3 x 3 block (centred one pixel to the right)
// rises above the block's centre; opaque.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): a fragment draws four
// rows, whose blocks share the 3 x 6 texels they span (18 reads instead of 36).
vec4 pencil(vec3 c, vec3 e) {
    vec3 s = sqrt(255.0 * c) + 1.0;
    return vec4(c + (1.0 - c) * 1.4 * s / (2.0 * s + 255.0 * e), 1.0);
}

#if defined(ZQ_SAME_SIZE)
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    ivec2 first = ivec2(fragCoord);
    ivec2 last = ivec2(iResolution.xy) - 1;
    // texels[3 n + i]: the texel i columns right of the pixel and n - 1 rows below the first row.
    vec3 texels[18];
    for (int n = 0; n < 6; ++n) {
        int y = clamp(first.y + n - 1, 0, last.y);
        for (int i = 0; i < 3; ++i)
            texels[3 * n + i] = texelFetch(iChannel[0], ivec2(clamp(first.x + i, 0, last.x), y), 0).rgb;
    }
    for (int m = 0; m < 4; ++m) {
        vec3 c = texels[3 * m + 4];
        vec3 e = vec3(0.0);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (i != 1 || j != 1) e = max(e, texels[3 * (m + j) + i] - c);
        colors[m] = pencil(c, e);
    }
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 centre = fragCoord / iResolution.xy + vec2(px.x, 0.0);
    vec3 c = texture(iChannel[0], centre).rgb;
    vec3 e = vec3(0.0);
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            e = max(e, texture(iChannel[0], centre + vec2(i, j) * px).rgb - c);
        }
    }
    fragColor = pencil(c, e);
}
#endif
