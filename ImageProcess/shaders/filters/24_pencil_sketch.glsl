// Pencil sketch: the pixel's grey divided by the brightest grey of the 3 x 3 block to its right, overlaid
// on the pixel's grey; opaque. Values on a 0 to 255 scale.
float greyAt(vec2 p) {
    vec3 c = texture(iChannel[0], p).rgb * 255.0;
    return (c.b + 2.0 * c.g + c.r) / 4.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    float g0 = greyAt(uv);
    float brightest = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) brightest = max(brightest, greyAt(uv + vec2(i, j) * px));
    float v = min(255.0, g0 * 256.0 / (brightest + 8.0));
    float o = v < 128.0 ? v * g0 / 128.0 : 255.0 - (255.0 - v) * (255.0 - g0) / 128.0;
    fragColor = vec4(vec3(o / 255.0), 1.0);
}
