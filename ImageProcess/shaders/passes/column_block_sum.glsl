// Column sums, first step down: each texel is the sum of the 8 texels of input 0 from row 8 x its row
// down its column (rows past the end add nothing). The column is input 0's column under the texel's
// centre, as the effects read their input.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 size = textureSize(iChannel[0], 0);
    int x = int((floor(fragCoord.x) + 0.5) / iResolution.x * float(size.x));
    int first = 8 * int(fragCoord.y);
    vec4 sum = vec4(0.0);
    for (int k = 0; k < 8; ++k) {
        int r = first + k;
        sum += (r < size.y ? 1.0 : 0.0) * texelFetch(iChannel[0], ivec2(x, min(r, size.y - 1)), 0);
    }
    fragColor = sum;
}
