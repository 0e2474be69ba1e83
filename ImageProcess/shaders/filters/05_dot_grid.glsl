// Dot grid: 40 square cells across; each shows a round dot of its centre's colour, radius 0.3 of a cell,
// fading to transparent black over a further 0.3 of a cell.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float cell = iResolution.x / 40.0;
    vec2 centre = (floor(fragCoord / cell) + 0.5) * cell;
    vec4 colour = texture(iChannel[0], centre / iResolution.xy);
    float d = distance(fragCoord, centre) / cell;
    fragColor = colour * (1.0 - smoothstep(0.3, 0.6, d));
}
