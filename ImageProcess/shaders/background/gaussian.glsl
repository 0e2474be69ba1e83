// Background fill kind 2, first pass: the centre quarter of the frame (input 0) blurred with a 23 x 23
// Gaussian kernel of sigma 7; opaque. The kernel is separable: the row pass blurs along x at every row
// of the frame, the main pass along y, reading the row pass linearly filtered between rows - exact, since
// the frame's own linear filtering is linear between rows too.
#define W(x) exp(-0.5 * float(x) * float(x) / 49.0)
const float kWeight[23] = float[23](W(-11), W(-10), W(-9), W(-8), W(-7), W(-6), W(-5), W(-4), W(-3), W(-2), W(-1),
                                    W(0), W(1), W(2), W(3), W(4), W(5), W(6), W(7), W(8), W(9), W(10), W(11));
const float kTotal = W(-11) + W(-10) + W(-9) + W(-8) + W(-7) + W(-6) + W(-5) + W(-4) + W(-3) + W(-2) + W(-1) +
                     W(0) + W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11);

#ifdef ZQ_ROW_PASS
// Output: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float inWidth = iChannelResolution[0].x;
    float qx = fragCoord.x / iResolution.x * (inWidth / 4.0) + 3.0 * inWidth / 8.0;
    ivec2 at = ivec2(fragCoord);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 23; ++i)
        sum += kWeight[i] * zqLinearAlong(iChannel[0], ivec2(1, 0), qx + float(i - 11), at).rgb;
    fragColor = vec4(sum / kTotal, 1.0);
}
#else
// Input 0 is the row pass: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float inHeight = iChannelResolution[0].y;
    float qy = fragCoord.y / iResolution.y * (inHeight / 4.0) + 3.0 * inHeight / 8.0;
    ivec2 at = ivec2(fragCoord);
    vec3 sum = vec3(0.0);
    for (int j = 0; j < 23; ++j)
        sum += kWeight[j] * zqLinearAlong(iChannel[0], ivec2(0, 1), qy + float(j - 11), at).rgb;
    fragColor = vec4(sum / kTotal, 1.0);
}
#endif
