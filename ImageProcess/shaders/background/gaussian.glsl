// Background fill kind 2, first pass: the centre quarter of the frame (input 0) blurred with a 23 x 23
// Gaussian kernel of sigma 7; opaque. The kernel is separable: the row pass blurs along x at every row
// of the frame, the main pass along y, reading the row pass with linear filtering between rows - exact,
// since the frame's own linear filtering is linear between rows too.
float weight(float j) {
    const float sigma = 7.0;
    return 0.39894 * exp(-0.5 * j * j / (sigma * sigma)) / sigma;
}

float weightSum() {
    float z = 0.0;
    for (int j = -11; j <= 11; ++j) z += weight(float(j));
    return z;
}

#ifdef ZQ_ROW_PASS
// Output: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 inSize = iChannelResolution[0].xy;
    float qx = fragCoord.x / iResolution.x * (inSize.x / 4.0) + 3.0 * inSize.x / 8.0;
    vec3 sum = vec3(0.0);
    for (int i = -11; i <= 11; ++i)
        sum += weight(float(i)) * texture(iChannel[0], vec2(qx + float(i), fragCoord.y) / inSize).rgb;
    fragColor = vec4(sum / weightSum(), 1.0);
}
#else
// Input 0 is the row pass: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float inHeight = iChannelResolution[0].y;
    vec2 uv = fragCoord / iResolution.xy;
    float qy = uv.y * (inHeight / 4.0) + 3.0 * inHeight / 8.0;
    vec3 sum = vec3(0.0);
    for (int j = -11; j <= 11; ++j)
        sum += weight(float(j)) * texture(iChannel[0], vec2(uv.x, (qy + float(j)) / inHeight)).rgb;
    fragColor = vec4(sum / weightSum(), 1.0);
}
#endif
