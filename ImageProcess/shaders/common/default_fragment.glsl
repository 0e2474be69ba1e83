// A copy of input 0.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = texture(iChannel[0], fragCoord / iResolution.xy);
}
