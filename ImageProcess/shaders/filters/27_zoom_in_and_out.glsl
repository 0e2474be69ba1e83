// Zoom in and out: up to 2x toward the centre over the first second, back over the last second of the
// duration, steady between.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float e = smoothstep(0.0, 1.0, iTime) * (1.0 - smoothstep(iDuration - 1.0, iDuration, iTime));
    fragColor = texture(iChannel[0], 0.5 + (uv - 0.5) / (1.0 + e));
}
