// Mirror left half: the left half is mirrored onto the right half.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    if (uv.x > 0.5) uv.x = 1.0 - uv.x;
    fragColor = texture(iChannel[0], uv);
}
