// Gaussian blur: 11 x 11 kernel, sigma 7, one-pixel steps, normalised; opaque. The kernel is separable:
// the row pass blurs along x and the main pass along y. Each pair of neighbouring taps is read as one
// linear sample placed between them by their weights, so a pass reads 6 samples instead of 11.
float weight(float x) {
    const float sigma = 7.0;
    return 0.39894 * exp(-x * x / (2.0 * sigma * sigma)) / sigma;
}

#ifdef ZQ_ROW_PASS
const vec2 kAxis = vec2(1.0, 0.0);
#else
const vec2 kAxis = vec2(0.0, 1.0);
#endif

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 step = kAxis / iResolution.xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec3 sum = vec3(0.0);
    float total = 0.0;
    // Taps -5..4 in pairs (-5,-4) .. (3,4), then tap 5 alone.
    for (int i = -5; i <= 3; i += 2) {
        float w0 = weight(float(i));
        float w1 = weight(float(i + 1));
        float w = w0 + w1;
        sum += w * texture(iChannel[0], uv + (float(i) + w1 / w) * step).rgb;
        total += w;
    }
    float w5 = weight(5.0);
    sum += w5 * texture(iChannel[0], uv + 5.0 * step).rgb;
    total += w5;
    fragColor = vec4(sum / total, 1.0);
}
