// Dilate: the largest value per channel in the 5 x 5 neighbourhood.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec4 result = vec4(0.0);
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) result = max(result, texture(iChannel[0], uv + vec2(i, j) * px));
    fragColor = result;
}
