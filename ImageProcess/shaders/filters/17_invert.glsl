// Invert: red, green and blue become 1 minus themselves; alpha kept.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec4 c = texture(iChannel[0], fragCoord / iResolution.xy);
    fragColor = vec4(1.0 - c.rgb, c.a);
}
