// Column sums at block ends, read straight down: each texel is the sum of input 0's texels from row 0 to
// the last row of block k (row 8k + 7, or the column's last), k its row, down its column. Drawn only over
// inputs a few blocks high, where the loop stays short. The column is input 0's column under the texel's
// centre.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 size = textureSize(iChannel[0], 0);
    int x = int((floor(fragCoord.x) + 0.5) / iResolution.x * float(size.x));
    int last = min(8 * int(fragCoord.y) + 7, size.y - 1);
    vec4 sum = vec4(0.0);
    for (int r = 0; r <= last; ++r) sum += texelFetch(iChannel[0], ivec2(x, r), 0);
    fragColor = sum;
}
