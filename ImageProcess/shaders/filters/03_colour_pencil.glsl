// Colour pencil: lightens each channel by how much its 3 x 3 block (centred one pixel to the right)
// rises above the block's centre; opaque.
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
    vec3 s = sqrt(255.0 * c) + 1.0;
    fragColor = vec4(c + (1.0 - c) * 1.4 * s / (2.0 * s + 255.0 * e), 1.0);
}
