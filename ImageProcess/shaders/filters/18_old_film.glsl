// Old film: 25 hashed states a second; the picture jitters, turns grey, darkens under a flickering
// vignette, and shows faint lines, dark blotches and grain. Alpha from the input.
float hash(vec2 v) { return fract(sin(dot(v, vec2(12.9898, 78.233))) * 43758.5453); }

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float t = floor(25.0 * iTime);
    vec2 jitter = (vec2(hash(vec2(t, 1.0)), hash(vec2(t, 2.0))) - 0.5) * 0.004;
    vec4 src = texture(iChannel[0], uv + jitter);
    float grey = dot(src.rgb, vec3(0.2126, 0.7152, 0.0722)) * 0.7;

    float vignette = 16.0 * uv.x * (1.0 - uv.x) * uv.y * (1.0 - uv.y);
    float flicker = mix(0.7, 1.0, hash(vec2(t, 3.0)));
    grey *= pow(vignette * flicker, 0.4) * (1.0 + 0.4 * (hash(vec2(t, 4.0)) - 0.5));

    for (int i = 0; i < 7; ++i) {
        float fi = float(i);
        if (hash(vec2(t, 10.0 + fi)) < 0.5) continue;
        float x = hash(vec2(t, 20.0 + fi));
        grey *= 1.0 - 0.1 * (1.0 - smoothstep(0.0, 0.002, abs(uv.x - x)));
    }
    for (int i = 0; i < 5; ++i) {
        float fi = float(i);
        if (hash(vec2(t, 30.0 + fi)) < 0.6) continue;
        vec2 centre = vec2(hash(vec2(t, 40.0 + fi)), hash(vec2(t, 50.0 + fi)));
        float radius = mix(0.01, 0.03, hash(vec2(t, 60.0 + fi)));
        vec2 d = (uv - centre) * vec2(iAspect, 1.0);
        grey *= smoothstep(0.5 * radius, radius, length(d));
    }
    grey *= 1.0 + 0.15 * (hash(uv + vec2(t * 0.013, t * 0.029)) - 0.2);
    fragColor = vec4(vec3(grey), src.a);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
