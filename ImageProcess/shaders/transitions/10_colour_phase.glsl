// Colour phase: each channel cross-fades in its own window: red over p 0 to 0.6, green 0.2 to 0.8, blue
// 0.4 to 1.0, alpha 0 to 1.
const vec4 kStart = vec4(0.0, 0.2, 0.4, 0.0);
const vec4 kEnd = vec4(0.6, 0.8, 1.0, 1.0);

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec4 weight = smoothstep(kStart, kEnd, vec4(iProgress));
    fragColor = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), weight);
}
