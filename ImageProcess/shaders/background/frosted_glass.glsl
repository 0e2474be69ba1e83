// Background fill kind 1, first pass: the centre quarter of the frame (input 0) enlarged over the
// target and frosted with 32 pseudo-random samples.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 inSize = iChannelResolution[0].xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec2 q = uv * (inSize / 4.0) + 3.0 * inSize / 8.0;
    vec2 c = q / inSize;
    vec2 spread = vec2(0.04 * iResolution.y / iResolution.x, 0.04);
    float r = sin(dot(c, vec2(1233.224, 1743.335)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        r = fract(3712.65 * r + 0.61432);
        float x = (r - 0.5) * 2.0;
        r = fract(3712.65 * r + 0.61432);
        float y = (r - 0.5) * 2.0;
        sum += texture(iChannel[0], c + spread * vec2(x, y)) / 32.0;
    }
    fragColor = sum;
}
