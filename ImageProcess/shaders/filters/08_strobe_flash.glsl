// Strobe flash: in every 0.6 s cycle a colour is added during the first 0.3 s (violet in the middle of
// that window, pale blue around it); the second 0.3 s pass the picture unchanged.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 c = texture(iChannel[0], fragCoord / iResolution.xy);
    float phase = mod(iTime, 0.6);
    if (phase < 0.3) {
        float u = phase / 0.3;
        c.rgb += (u >= 0.4 && u <= 0.7) ? vec3(0.5, 0.44, 0.84) : vec3(0.74, 0.8, 0.84);
    }
    fragColor = c;
}
