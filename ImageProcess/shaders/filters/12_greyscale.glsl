// Greyscale: luma (0.299, 0.587, 0.114) in all three channels; opaque.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec3 c = texture(iChannel[0], fragCoord / iResolution.xy).rgb;
    fragColor = vec4(vec3(dot(c, vec3(0.299, 0.587, 0.114))), 1.0);
}
