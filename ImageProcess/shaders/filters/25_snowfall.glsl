// Snowfall: five drifting layers of cellular noise give flakes, thinned toward the right.
vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

// 1 at a cell's jittered point, falling with the distance to the nearest point.
float cells(vec2 p, float jitter) {
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float best = 8.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 o = vec2(i, j);
            vec2 r = o + 0.5 + jitter * (hash2(cell + o) - 0.5) - f;
            best = min(best, dot(r, r));
        }
    }
    return 1.0 - sqrt(best);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 p = vec2(uv.x * iAspect, uv.y);
    float A = clamp(p.x - 0.3 * uv.y, 0.0, 1.0);
    const float kScale[5] = float[5](8.0, 6.0, 4.0, 3.0, 1.2);
    const float kThreshold[5] = float[5](0.998, 0.995, 0.99, 0.98, 0.98);
    const float kStrength[5] = float[5](1.0, 0.85, 0.65, 0.4, 0.25);
    const float kSpeed[5] = float[5](0.1, 0.2, 0.4, 0.6, 1.0);
    const float kThin[5] = float[5](1.0, 0.8, 0.6, 1.0, 1.0);
    float s = 0.0;
    for (int i = 0; i < 5; ++i) {
        vec2 q = p * kScale[i] + vec2(-1.8, 0.9) * iTime * kSpeed[i];
        float flake = smoothstep(kThreshold[i], 1.0, cells(q, 0.8));
        s += kStrength[i] * (1.0 - kThin[i] * A) * flake;
    }
    vec4 c = texture(iChannel[0], uv);
    vec4 snow = vec4(vec3(0.9, 1.0, 1.1) * (s + 0.55), 1.0);
    fragColor = mix(c, snow, clamp(s, 0.0, 1.0));
}
