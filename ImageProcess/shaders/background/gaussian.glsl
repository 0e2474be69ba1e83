// Background fill kind 2, first pass: the centre quarter of the frame (input 0) blurred with a 23 x 23
// Gaussian kernel of sigma 7; opaque.
float weight(float j) {
    const float sigma = 7.0;
    return 0.39894 * exp(-0.5 * j * j / (sigma * sigma)) / sigma;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 inSize = iChannelResolution[0].xy;
    vec2 uv = fragCoord / iResolution.xy;
    vec2 q = uv * (inSize / 4.0) + 3.0 * inSize / 8.0;
    float z = 0.0;
    for (int j = -11; j <= 11; ++j) z += weight(float(j));
    vec3 sum = vec3(0.0);
    for (int j = -11; j <= 11; ++j) {
        float wj = weight(float(j));
        for (int i = -11; i <= 11; ++i)
            sum += wj * weight(float(i)) * texture(iChannel[0], (q + vec2(i, j)) / inSize).rgb;
    }
    fragColor = vec4(sum / (z * z), 1.0);
}
