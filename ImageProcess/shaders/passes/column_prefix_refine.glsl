// Column sums, one step back up: each texel is the sum of input 0's texels from row 0 to its row down its
// column. Input 1 holds those sums at the end of every block of 8 rows (its row k: rows 0 to 8k + 7), at
// the output's width; the texel takes the nearer block end and adds or takes away the up to 4 rows of
// input 0 between. The column of input 0 is the one under the texel's centre.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 size = textureSize(iChannel[0], 0);
    int x = int((floor(fragCoord.x) + 0.5) / iResolution.x * float(size.x));
    int y = min(int(fragCoord.y), size.y - 1);
    int block = y / 8;
    int within = y - 8 * block;
    // Rows 0 to 3 of a block count on from the block before (none before block 0); rows 4 to 7 count back
    // from their own block's end, which the last block, when short, may not reach.
    bool up = within < 4;
    int end = up ? block - 1 : block;
    vec4 sum = (end >= 0 ? 1.0 : 0.0) * texelFetch(iChannel[1], ivec2(int(fragCoord.x), max(end, 0)), 0);
    int from = up ? 8 * block : y + 1;
    int count = up ? within + 1 : 7 - within;
    float sign = up ? 1.0 : -1.0;
    for (int k = 0; k < 4; ++k) {
        int r = from + k;
        float inside = k < count && r < size.y ? sign : 0.0;
        sum += inside * texelFetch(iChannel[0], ivec2(x, min(r, size.y - 1)), 0);
    }
    fragColor = sum;
}
