// Pixelate: square cells 0.01 of the width wide, each showing the colour at its centre.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float cell = 0.01 * iResolution.x;
    vec2 centre = (floor(fragCoord / cell) + 0.5) * cell;
    fragColor = texture(iChannel[0], centre / iResolution.xy);
}
