// Jump glow: in a 2.3 s cycle short windows shift the picture in y (wrapping) and smear it along y;
// the result is the picture plus the smeared colour times its largest channel.
//
// The smear averages the shifted pixel and 122 linearly filtered samples spaced D = 4 x smear x height /
// 122 rows apart along the column. The samples are summed here as the integral of the linearly filtered
// column over the 122 intervals of length D around them, divided by D: the same sum wherever the picture
// changes little between neighbouring samples, and it costs a few reads per pixel instead of 122. The
// integral weighs whole rows by 1 and the two rows at each end of the interval by the part of their
// linear-filter footprint inside it. Long runs of whole rows come from the row pass (ZQ_ROW_PASS_BESIDE_INPUTS
// keeps the input on unit 0 and puts the row pass's picture on unit 8): the mean of kRun rows from each row
// down, wrapping as the shift does.
const int WINDOWS = 19;
const float kStart[19] = float[19](0.25, 0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.86, 0.917, 0.959,
                                   1.04, 1.083, 1.16, 1.367, 1.5, 1.91, 1.96, 2.076);
const float kEnd[19] = float[19](0.29, 0.336, 0.375, 0.417, 0.458, 0.5, 0.542, 0.584, 0.917, 0.959, 1.01,
                                 1.083, 1.125, 1.2, 1.417, 1.542, 1.96, 2.02, 2.126);
const float kShift[19] = float[19](0.5, 0.15, 0.0, 0.1, 0.8, 0.9, 0.15, 0.0, 0.05, 0.4, 0.0, 0.8, 0.0, 0.97,
                                   0.92, 0.04, 0.09, 0.0, 0.92);
const float kSmear[19] = float[19](0.07, 0.04, 0.1, 0.02, 0.03, 0.03, 0.04, 0.09, 0.01, 0.01, 0.05, 0.03,
                                   0.07, 0.05, 0.015, 0.005, 0.024, 0.024, 0.014);
const int kRun = 8;

// Row r of a column `height` rows long, wrapped into the picture (GLSL leaves % of negatives undefined).
int wrapRow(int r, int height) {
    return r - height * int(floor(float(r) / float(height)));
}

// Input 0 at output column `column` and input row `r`. Filters run at their input's size, where this is
// the texel under the pixel; an input of another width is read at the texel under the pixel's centre.
vec4 inputAt(float column, int r) {
    int x = int((column + 0.5) / iResolution.x * float(textureSize(iChannel[0], 0).x));
    return texelFetch(iChannel[0], ivec2(x, r), 0);
}

#ifdef ZQ_ROW_PASS
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    int height = textureSize(iChannel[0], 0).y;
    int y = int(fragCoord.y);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < kRun; ++j) sum += inputAt(floor(fragCoord.x), wrapRow(y + j, height));
    fragColor = sum / float(kRun);
}
#else
// The integral of the hat of a linear-filter footprint (1 at its row, 0 one row away) up to x rows from its row.
float hatIntegral(float x) {
    if (x <= -1.0) return 0.0;
    if (x <= 0.0) return 0.5 * (x + 1.0) * (x + 1.0);
    if (x <= 1.0) return 1.0 - 0.5 * (1.0 - x) * (1.0 - x);
    return 1.0;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float t = mod(iTime, 2.3);
    float shift = 0.0;
    float smear = 0.0;
    for (int i = 0; i < WINDOWS; ++i) {
        if (t >= kStart[i] && t < kEnd[i]) {
            shift = kShift[i];
            smear = kSmear[i];
        }
    }
    int height = textureSize(iChannel[0], 0).y;
    float x = floor(fragCoord.x);
    // The shifted position in rows (row centres at whole numbers); the pixel itself is clamped at the
    // picture's edges as the sampler clamps.
    float c = fract(fragCoord.y / iResolution.y + shift) * float(height) - 0.5;
    float below = floor(c);
    vec4 pixel = mix(inputAt(x, clamp(int(below), 0, height - 1)), inputAt(x, clamp(int(below) + 1, 0, height - 1)),
                     c - below);
    vec4 smeared = pixel;
    float spacing = smear * 4.0 * float(height) / 122.0;
    if (spacing > 0.0) {
        float from = c - 60.5 * spacing;
        float to = c + 61.5 * spacing;
        int first = int(floor(from));
        int last = int(ceil(to));
        // The two rows at each end, partly inside; on a window of under four rows the end rows meet and
        // each row counts once.
        float firstRow = float(first);
        vec4 sum = (hatIntegral(to - firstRow) - hatIntegral(from - firstRow)) * inputAt(x, wrapRow(first, height));
        sum += (hatIntegral(to - firstRow - 1.0) - hatIntegral(from - firstRow - 1.0)) *
               (last > first ? 1.0 : 0.0) * inputAt(x, wrapRow(first + 1, height));
        for (int r = last - 1; r <= last; ++r) {
            float inside = r >= first + 2 ? 1.0 : 0.0;
            sum += inside * (hatIntegral(to - float(r)) - hatIntegral(from - float(r))) * inputAt(x, wrapRow(r, height));
        }
        // The whole rows between: runs of kRun from the row pass, then up to kRun - 1 single rows.
        int r = first + 2;
        int whole = max(last - 2 - r + 1, 0);
        int runs = whole / kRun;
        vec4 runSum = vec4(0.0);
        for (int k = 0; k < runs; ++k, r += kRun) runSum += texelFetch(iChannel[8], ivec2(int(x), wrapRow(r, height)), 0);
        sum += runSum * float(kRun);
        int rest = whole - runs * kRun;
        for (int k = 0; k < kRun - 1; ++k) sum += (k < rest ? 1.0 : 0.0) * inputAt(x, wrapRow(r + k, height));
        smeared = (pixel + sum / spacing) / 123.0;
    }
    fragColor = pixel + smeared * max(max(smeared.r, smeared.g), smeared.b);
}
#endif
