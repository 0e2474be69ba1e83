// Frame glitch: the whole picture jumps by a pseudo-random offset that changes with p and dies down
// toward the end; red, green and blue are sampled at 0.2, 0.3 and 0.5 of the offset, and each channel
// cross-fades linearly. No offset at p = 0.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 offset = p > 0.0 ? (fract(floor(p * vec2(1200.0, 3500.0)) / 64.0) - 0.5) * 0.3 * (1.0 - p) : vec2(0.0);
    vec2 red = uv + offset * 0.2;
    vec2 green = uv + offset * 0.3;
    vec2 blue = uv + offset * 0.5;
    fragColor = vec4(mix(texture(iChannel[0], red), texture(iChannel[1], red), p).r,
                     mix(texture(iChannel[0], green), texture(iChannel[1], green), p).g,
                     mix(texture(iChannel[0], blue), texture(iChannel[1], blue), p).b,
                     mix(texture(iChannel[0], uv), texture(iChannel[1], uv), p).a);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
