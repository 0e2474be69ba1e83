// Bulge: inside a centred circle of radius 0.8 x the smaller side each point is pulled toward the centre
// by d x (1 - d / radius)^(1 / 1.125), magnifying the middle; opaque.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 centre = iResolution.xy * 0.5;
    float radius = 0.8 * min(iResolution.x, iResolution.y);
    vec2 d = fragCoord - centre;
    float dist = length(d);
    vec2 p = fragCoord;
    if (dist < radius) p -= d * pow(1.0 - dist / radius, 1.0 / 1.125);
    fragColor = vec4(texture(iChannel[0], p / iResolution.xy).rgb, 1.0);
}
