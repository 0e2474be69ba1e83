// Jump glow: in a 2.3 s cycle short windows shift the picture in y (wrapping) and smear it along y;
// the result is the picture plus the smeared colour times its largest channel.
//
// The smear averages the shifted pixel and 122 linearly filtered samples spaced D = 4 x smear x height /
// 122 rows apart along the column. The samples are summed here as the integral of the linearly filtered
// column over the 122 intervals of length D around them, divided by D: the same sum wherever the picture
// changes little between neighbouring samples, and it costs a few reads per pixel instead of 122. The
// integral up to a point u of the way from row k to row k + 1 is the trapezoid sum of the rows up to k,
// that is the sum of the rows before k and half of row k, plus (u - u^2 / 2) row k + (u^2 / 2) row k + 1
// (at the seam where the column wraps, the clamped halves instead). The sum of the rows before k comes
// from the running sums at the ends of the column's blocks of 8 rows on unit 8
// (ZQ_COLUMN_SUMS_BESIDE_INPUTS): the nearer block end, plus or less the up to 4 rows between, read with
// rows k and k + 1 in one run of 5. The sums wrap as the shift does: each whole turn of the column adds
// its total.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): four rows a fragment,
// whose integrals share one run of eight rows and one block end each.
const int WINDOWS = 19;
const float kStart[19] = float[19](0.25, 0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.86, 0.917, 0.959,
                                   1.04, 1.083, 1.16, 1.367, 1.5, 1.91, 1.96, 2.076);
const float kEnd[19] = float[19](0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.584, 0.917, 0.959, 1.01,
                                 1.083, 1.125, 1.2, 1.417, 1.542, 1.96, 2.02, 2.126);
const float kShift[19] = float[19](0.5, 0.15, 0.0, 0.1, 0.8, 0.9, 0.15, 0.0, 0.05, 0.4, 0.0, 0.8, 0.0, 0.97,
                                   0.92, 0.04, 0.09, 0.0, 0.92);
const float kSmear[19] = float[19](0.07, 0.04, 0.1, 0.02, 0.03, 0.03, 0.04, 0.09, 0.01, 0.01, 0.05, 0.03,
                                   0.07, 0.05, 0.015, 0.005, 0.024, 0.024, 0.014);
// The input column under output column `column`: filters run at their input's size, where this is the
// pixel's own column; an input of another width is read at the texel under the pixel's centre.
int inputColumn(float column) {
    return int((column + 0.5) / iResolution.x * float(textureSize(iChannel[0], 0).x));
}

// The sum of the rows before `row` starts from the running sum at a block end on unit 8: the end of the block
// before, plus the rows since, in the first half of a block (fromStart); in the second, the end of its own
// block (row `last`, the column's last for a short block), less the rows from `row` on. `sum` holds that
// block end's sum and `turns` whole turns of the column.
struct BlockEnd {
    int block;
    bool fromStart;
    int last;
    vec4 sum;
};
BlockEnd blockEndOf(int column, int row, int turns, int height, vec4 total) {
    BlockEnd near;
    near.block = row / 8;
    near.fromStart = row - 8 * near.block < 4;
    near.last = min(8 * near.block + 7, height - 1);
    int end = near.fromStart ? near.block - 1 : near.block;
    near.sum = float(turns) * total + (end >= 0 ? 1.0 : 0.0) * texelFetch(iChannel[8], ivec2(column, max(end, 0)), 0);
    return near;
}

// The integral of the filtered column up to `at` rows (row centres at whole numbers), less half of row 0 -
// a constant that cancels in every difference. Between the last row and the first of the next turn the
// sampler clamps instead of filtering: half a row of each. `total` is the whole column's sum.
vec4 integralTo(int x, int column, float at, int height, vec4 total) {
    float k = floor(at);
    float u = at - k;
    int turns = int(floor(k / float(height)));
    int row = int(k) - height * turns;  // GLSL leaves % of negatives undefined
    bool seam = row == height - 1;
    float first = 0.5 + (seam ? min(u, 0.5) : u - 0.5 * u * u);
    float second = seam ? max(u - 0.5, 0.0) : 0.5 * u * u;  // of the next row, row 0 at the seam
    BlockEnd near = blockEndOf(column, row, turns, height, total);
    vec4 sum = near.sum;
    int start = near.fromStart ? 8 * near.block : row;
    for (int i = 0; i < 5; ++i) {
        int r = start + i;
        float weight = near.fromStart ? (r < row ? 1.0 : 0.0) : (r <= near.last ? -1.0 : 0.0);
        weight += r == row ? first : (r == row + 1 ? second : 0.0);
        sum += weight * texelFetch(iChannel[0], ivec2(x, min(r < height ? r : r - height, height - 1)), 0);
    }
    return sum;
}

// The shift and smear of the window the cycle is in now; none between the windows.
void windowNow(out float shift, out float smear) {
    float t = mod(iTime, 2.3);
    shift = 0.0;
    smear = 0.0;
    for (int i = 0; i < WINDOWS; ++i) {
        if (t >= kStart[i] && t < kEnd[i]) {
            shift = kShift[i];
            smear = kSmear[i];
        }
    }
}

// The pixel at fragCoord.
vec4 glowAt(vec2 fragCoord) {
    float shift;
    float smear;
    windowNow(shift, smear);
    int height = textureSize(iChannel[0], 0).y;
    int x = inputColumn(floor(fragCoord.x));
    // The shifted position in rows (row centres at whole numbers); the pixel itself is clamped at the
    // picture's edges as the sampler clamps.
    float c = fract(fragCoord.y / iResolution.y + shift) * float(height) - 0.5;
    float below = floor(c);
    int row = int(below);
    vec4 pixel = mix(texelFetch(iChannel[0], ivec2(x, clamp(row, 0, height - 1)), 0),
                     texelFetch(iChannel[0], ivec2(x, clamp(row + 1, 0, height - 1)), 0), c - below);
    float spacing = smear * 4.0 * float(height) / 122.0;
    int column = int(fragCoord.x);
    vec4 total = texelFetch(iChannel[8], ivec2(column, textureSize(iChannel[8], 0).y - 1), 0);
    vec4 sum = integralTo(x, column, c + 61.5 * spacing, height, total) -
               integralTo(x, column, c - 60.5 * spacing, height, total);
    // No smear between the windows: the pixel alone.
    vec4 smeared = spacing > 0.0 ? (pixel + sum / max(spacing, 1e-6)) / 123.0 : pixel;
    return pixel + smeared * max(max(smeared.r, smeared.g), smeared.b);
}

#if defined(ZQ_SAME_SIZE)
// The four integrals at at + m, m = 0 to 3, as integralTo gives them, from the nearer block end and one run
// of eight rows: the up to 3 rows before row floor(at) and the 5 from it, which serve both the block end's
// rows and the four integrals' pairs (each integral is the one before plus its first row).
void integralsFrom(int x, int column, float at, int height, vec4 total, out vec4 sums[4]) {
    float k = floor(at);
    float u = at - k;
    int turns = int(floor(k / float(height)));
    int row = int(k) - height * turns;
    BlockEnd near = blockEndOf(column, row, turns, height, total);
    vec4 before = near.sum;
    vec4 rows[5];
    for (int i = 0; i < 8; ++i) {
        int r = row - 3 + i;
        vec4 texel = texelFetch(iChannel[0], ivec2(x, min(r < 0 ? 0 : (r < height ? r : r - height), height - 1)), 0);
        before += (near.fromStart ? (r >= 8 * near.block && r < row ? 1.0 : 0.0)
                                  : (r >= row && r <= near.last ? -1.0 : 0.0)) *
                  texel;
        if (i >= 3) rows[i - 3] = texel;
    }
    for (int m = 0; m < 4; ++m) {
        bool seam = (row + m) % height == height - 1;
        float first = 0.5 + (seam ? min(u, 0.5) : u - 0.5 * u * u);
        float second = seam ? max(u - 0.5, 0.0) : 0.5 * u * u;
        sums[m] = before + first * rows[m] + second * rows[m + 1];
        before += rows[m];
    }
}

// Four rows of one column. The input has the output's size, so the rows' shifted positions are c + m (less
// a turn of the column where they pass its end), and the integrals' positions are too: a whole turn adds
// the same total to both integrals of a pixel.
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    float shift;
    float smear;
    windowNow(shift, smear);
    int height = textureSize(iChannel[0], 0).y;
    int x = int(fragCoord.x);
    float c = fract(fragCoord.y / iResolution.y + shift) * float(height) - 0.5;
    float spacing = smear * 4.0 * float(height) / 122.0;
    vec4 total = texelFetch(iChannel[8], ivec2(x, textureSize(iChannel[8], 0).y - 1), 0);
    vec4 ahead[4];
    vec4 behind[4];
    integralsFrom(x, x, c + 61.5 * spacing, height, total, ahead);
    integralsFrom(x, x, c - 60.5 * spacing, height, total, behind);
    for (int m = 0; m < 4; ++m) {
        float at = c + float(m);
        at -= at >= float(height) - 0.5 ? float(height) : 0.0;
        float below = floor(at);
        int row = int(below);
        vec4 pixel = mix(texelFetch(iChannel[0], ivec2(x, clamp(row, 0, height - 1)), 0),
                         texelFetch(iChannel[0], ivec2(x, clamp(row + 1, 0, height - 1)), 0), at - below);
        vec4 smeared = spacing > 0.0 ? (pixel + (ahead[m] - behind[m]) / max(spacing, 1e-6)) / 123.0 : pixel;
        colors[m] = pixel + smeared * max(max(smeared.r, smeared.g), smeared.b);
    }
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = glowAt(fragCoord);
}
#endif
