// Background fill kind 2, first pass: the centre quarter of the frame (input 0) blurred with a 23 x 23
// Gaussian kernel of sigma 7; opaque. The kernel is separable: the row pass blurs along x at every row
// of the frame, the main pass along y, reading the row pass linearly filtered between rows - exact, since
// the frame's own linear filtering is linear between rows too. Where the taps fall on texel centres (a
// frame whose sides divide by 8) each tap is one texel read instead of two.
#define W(x) exp(-0.5 * float(x) * float(x) / 49.0)
const float kWeight[23] = float[23](W(-11), W(-10), W(-9), W(-8), W(-7), W(-6), W(-5), W(-4), W(-3), W(-2), W(-1),
                                    W(0), W(1), W(2), W(3), W(4), W(5), W(6), W(7), W(8), W(9), W(10), W(11));
const float kTotal = W(-11) + W(-10) + W(-9) + W(-8) + W(-7) + W(-6) + W(-5) + W(-4) + W(-3) + W(-2) + W(-1) +
                     W(0) + W(1) + W(2) + W(3) + W(4) + W(5) + W(6) + W(7) + W(8) + W(9) + W(10) + W(11);

// The blur along `axis` of the centre quarter's point for output position `position` of `outSize`, the input
// `inSize` long along that axis.
vec3 blurAlong(ivec2 axis, float position, float outSize, float inSize, ivec2 at) {
    float q = position / outSize * (inSize / 4.0) + 3.0 * inSize / 8.0;
    vec3 sum = vec3(0.0);
    if (outSize * 4.0 == inSize && fract(3.0 * inSize / 8.0) == 0.0) {
        int first = int(q - 0.5) - 11;
        int limit = int(inSize) - 1;
        ivec2 keep = at * (ivec2(1) - axis);
        for (int i = 0; i < 23; ++i)
            sum += kWeight[i] * texelFetch(iChannel[0], keep + clamp(first + i, 0, limit) * axis, 0).rgb;
    } else {
        for (int i = 0; i < 23; ++i)
            sum += kWeight[i] * zqLinearAlong(iChannel[0], axis, q + float(i - 11), at).rgb;
    }
    return sum / kTotal;
}

#ifdef ZQ_ROW_PASS
// Output: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(blurAlong(ivec2(1, 0), fragCoord.x, iResolution.x, iChannelResolution[0].x, ivec2(fragCoord)), 1.0);
}
#else
// Input 0 is the row pass: the background's width by the frame's height.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = vec4(blurAlong(ivec2(0, 1), fragCoord.y, iResolution.y, iChannelResolution[0].y, ivec2(fragCoord)), 1.0);
}
#endif
