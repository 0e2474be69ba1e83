// Sweeping zoom: a soft front sweeps from x = 0 to x = 1; with the front's weight w, input 0 grows from
// the centre by 1 / (1 - w) while input 1 shrinks from a large zoom to normal, mixed with weight w.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float w = smoothstep(0.0, 1.0, 2.0 * iProgress + uv.x - 1.0);
    vec4 from = texture(iChannel[0], (uv - 0.5) * (1.0 - w) + 0.5);
    vec4 to = texture(iChannel[1], (uv - 0.5) * w + 0.5);
    fragColor = mix(from, to, w);
}
