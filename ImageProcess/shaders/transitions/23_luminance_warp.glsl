// Luminance warp: each input's colour displaces the lookup into the other. Input 0's colour (depth 0.7)
// warps input 1 with strength 1 - e1(p); input 1's colour (depth 0.5) warps input 0 with strength e2(p).
// Input 0 turns into twice the grey of the darker warped colour over p 0 to 0.5, input 1 comes from its
// warped colour over p 0.5 to 1, and the two mix with weight e1(p).
const float kDotDepth = 0.33;
const float kFromDepth = 0.7;
const float kToDepth = 0.5;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);

// Exponential in-out easing of steepness 10.
float easeInOutExpo(float t) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return t < 0.5 ? 0.5 * pow(2.0, 20.0 * t - 10.0) : 1.0 - 0.5 * pow(2.0, 10.0 - 20.0 * t);
}

float easeOutExpo(float t) {
    return t >= 1.0 ? 1.0 : 1.0 - pow(2.0, -10.0 * t);
}

vec2 warp(vec4 colour, float depth, float strength) {
    return vec2(dot(colour.rgb, vec3(kDotDepth)) * depth * strength);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    float e1 = easeInOutExpo(p);
    float e2 = easeOutExpo(p);
    vec4 from = texture(iChannel[0], uv);
    vec4 to = texture(iChannel[1], uv);
    vec4 warpedFrom = texture(iChannel[0], uv + warp(to, kToDepth, e2));
    vec4 warpedTo = texture(iChannel[1], uv + warp(from, kFromDepth, 1.0 - e1));

    vec4 darker = min(warpedFrom, warpedTo);
    vec4 grey = vec4(vec3(2.0 * dot(darker.rgb, kLuma)), darker.a);
    vec4 a = mix(warpedFrom, grey, smoothstep(0.0, 0.5, p));
    vec4 b = mix(warpedTo, to, smoothstep(0.5, 1.0, p));
    fragColor = mix(a, b, e1);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
