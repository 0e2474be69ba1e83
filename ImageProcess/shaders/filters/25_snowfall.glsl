// Snowfall: five drifting layers of cellular noise give flakes, thinned toward the right.
//
// A layer's noise is 1 less the distance to the nearest of the cells' jittered points, and it makes a
// flake only above 0.98, within 0.02 of a point. A point lies at least 0.1 inside its own cell (jitter
// 0.8 of a cell about its centre), so only the point of the pixel's own cell can come that near: the
// noise is taken from that point alone, which gives the same flakes as the nearest of the 3 x 3 cells
// around it.
//
// Same-size form (ZQ_SAME_SIZE: an input of the output's size, read straight back): a fragment draws four
// rows.
const float kScale[5] = float[5](8.0, 6.0, 4.0, 3.0, 1.2);
const float kThreshold[5] = float[5](0.998, 0.995, 0.99, 0.98, 0.98);
const float kStrength[5] = float[5](1.0, 0.85, 0.65, 0.4, 0.25);
const float kSpeed[5] = float[5](0.1, 0.2, 0.4, 0.6, 1.0);
const float kThin[5] = float[5](1.0, 0.8, 0.6, 1.0, 1.0);
const float kJitter = 0.8;

vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

// 1 at the jittered point of the cell holding `p`, falling with the distance to it.
float ownCell(vec2 p) {
    vec2 r = 0.5 + kJitter * (hash2(floor(p)) - 0.5) - fract(p);
    return 1.0 - sqrt(dot(r, r));
}

vec4 snowfall(vec2 uv) {
    vec2 p = vec2(uv.x * iAspect, uv.y);
    float A = clamp(p.x - 0.3 * uv.y, 0.0, 1.0);
    float s = 0.0;
    for (int i = 0; i < 5; ++i) {
        vec2 q = p * kScale[i] + vec2(-1.8, 0.9) * iTime * kSpeed[i];
        float flake = smoothstep(kThreshold[i], 1.0, ownCell(q));
        s += kStrength[i] * (1.0 - kThin[i] * A) * flake;
    }
    vec4 c = texture(iChannel[0], uv);
    vec4 snow = vec4(vec3(0.9, 1.0, 1.1) * (s + 0.55), 1.0);
    return mix(c, snow, clamp(s, 0.0, 1.0));
}

#if defined(ZQ_SAME_SIZE)
void mainRows(out vec4 colors[4], in vec2 fragCoord) {
    for (int m = 0; m < 4; ++m) colors[m] = snowfall(vec2(fragCoord.x, fragCoord.y + float(m)) / iResolution.xy);
}
#else
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    fragColor = snowfall(fragCoord / iResolution.xy);
}
#endif
