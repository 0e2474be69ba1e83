// Frosted glass: the mean of 32 samples at pseudo-random offsets of up to 0.04 of the height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 spread = vec2(0.04 / iAspect, 0.04);
    float r = sin(dot(uv, vec2(1233.224, 1743.335)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        float x = (r - 0.5) * 2.0;
        r = fract(3712.65 * r + 0.61432);
        float y = (r - 0.5) * 2.0;
        sum += texture(iChannel[0], uv + spread * vec2(x, y));
    }
    fragColor = sum / 32.0;
}
