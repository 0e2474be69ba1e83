// Background fill kind 2, first pass: the centre quarter of the frame (input 0) blurred with a 23 x 23
// Gaussian kernel of sigma 7; opaque. The kernel is separable: the row pass blurs along x at every row
// of the frame, the main pass along y, reading the row pass linearly filtered between rows - exact, since
// the frame's own linear filtering is linear between rows too.
#define W(x) exp(-0.5 * float(x) * float(x) / 49.0)
const float kWeight[23] = float[23](W(-11), W(-10), W(-9), W(-8), W(-7), W(-6), W(-5), W(-4), W(-3), W(-2), W(-1),
                                    W(0), W(1), W(2), W(3), W(4), W(5), W(6), W(7), W(8), W(9), W(10), W(11));
const float kTotal = W(-11) + W(-10) + W(-9) + W(-8) + W(-7) + W(-6) + W(-5) + W(-4) + W(-3) + W(-2) + W(-1) +
                     W(0) + W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11);

// The 23 taps at t - 11 to t + 11 (texel centres at n + 0.5) along `axis`, linearly filtered along it:
// taps one texel apart fall at one fraction between texels, so they share 24 texel reads.
vec3 taps(ivec2 axis, float t, ivec2 at) {
    ivec2 size = textureSize(iChannel[0], 0);
    int limit = (axis.x == 1 ? size.x : size.y) - 1;
    ivec2 keep = at * (ivec2(1) - axis);
    float start = t - 11.0 - 0.5;
    float below = floor(start);
    float f = start - below;
    int first = int(below);
    vec3 sum = vec3(0.0);
    vec3 a = texelFetch(iChannel[0], keep + clamp(first, 0, limit) * axis, 0).rgb;
    for (int i = 0; i < 23; ++i) {
        vec3 b = texelFetch(iChannel[0], keep + clamp(first + i + 1, 0, limit) * axis, 0).rgb;
        sum += kWeight[i] * mix(a, b, f);
        a = b;
    }
    return sum;
}

#ifdef ZQ_ROW_PASS
// Output: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float inWidth = iChannelResolution[0].x;
    float qx = fragCoord.x / iResolution.x * (inWidth / 4.0) + 3.0 * inWidth / 8.0;
    fragColor = vec4(taps(ivec2(1, 0), qx, ivec2(fragCoord)) / kTotal, 1.0);
}
#else
// Input 0 is the row pass: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float inHeight = iChannelResolution[0].y;
    float qy = fragCoord.y / iResolution.y * (inHeight / 4.0) + 3.0 * inHeight / 8.0;
    fragColor = vec4(taps(ivec2(0, 1), qy, ivec2(fragCoord)) / kTotal, 1.0);
}
#endif
