// Gaussian blur: 11 x 11 kernel, sigma 7, one-pixel steps, normalised; opaque.
float weight(float x) {
    const float sigma = 7.0;
    return 0.39894 * exp(-x * x / (2.0 * sigma * sigma)) / sigma;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 px = 1.0 / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int j = -5; j <= 5; ++j) {
        for (int i = -5; i <= 5; ++i) {
            float w = weight(float(i)) * weight(float(j));
            sum += w * texture(iChannel[0], uv + vec2(i, j) * px).rgb;
            total += w;
        }
    }
    fragColor = vec4(sum / total, 1.0);
}
