// Warm mono: grey (0.299, 0.587, 0.114) times (1.2, 1.0, 0.8); opaque.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec3 c = texture(iChannel[0], fragCoord / iResolution.xy).rgb;
    fragColor = vec4(dot(c, vec3(0.299, 0.587, 0.114)) * vec3(1.2, 1.0, 0.8), 1.0);
}
