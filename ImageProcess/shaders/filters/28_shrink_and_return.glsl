// Shrink and return: the picture shrinks toward the centre to half size over the first second and grows
// back over the last second of the duration, over black.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float e = smoothstep(0.0, 1.0, iTime) * (1.0 - smoothstep(iDuration - 1.0, iDuration, iTime));
    vec2 p = 0.5 + (uv - 0.5) / (1.0 - 0.5 * e);
    bool inside = all(greaterThanEqual(p, vec2(0.0))) && all(lessThanEqual(p, vec2(1.0)));
    fragColor = inside ? texture(iChannel[0], p) : vec4(0.0, 0.0, 0.0, 1.0);
}
