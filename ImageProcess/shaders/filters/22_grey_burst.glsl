// Grey burst: in every 1 s cycle, during the first 0.5 s a triangle phase u (0 -> 1 -> 0) pulls the
// colour toward its grey and scales it by 20 u; the second 0.5 s pass the picture unchanged.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 c = texture(iChannel[0], fragCoord / iResolution.xy);
    float phase = fract(iTime);
    if (phase < 0.5) {
        float u = 1.0 - abs(phase * 4.0 - 1.0);
        float k = u <= 0.2 ? 0.9 * u / 0.2 : 0.9 + 0.1 * (u - 0.2) / 0.8;
        float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = mix(c.rgb, vec3(grey), k) * (20.0 * u);
    }
    fragColor = c;
}
