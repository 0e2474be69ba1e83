// Column sums, the coarsest step: each texel is the sum of input 0's texels from row 0 to its row down
// its column. Drawn only on a picture a few rows high, where the loop stays short.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    ivec2 size = textureSize(iChannel[0], 0);
    int x = int((floor(fragCoord.x) + 0.5) / iResolution.x * float(size.x));
    int y = min(int(fragCoord.y), size.y - 1);
    vec4 sum = vec4(0.0);
    for (int r = 0; r <= y; ++r) sum += texelFetch(iChannel[0], ivec2(x, r), 0);
    fragColor = sum;
}
