// Swirl: points within radius 1 of the centre are turned by (1 - d)^2 x A x 8 x 3.14159, d the distance,
// A rising from 0 to 1 over the first half and falling back over the second; linear cross-fade.
const float kRadius = 1.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 d = uv - 0.5;
    float dist = length(d);
    if (dist < kRadius) {
        float share = (kRadius - dist) / kRadius;
        float a = p <= 0.5 ? p / 0.5 : (1.0 - p) / 0.5;
        float theta = share * share * a * 8.0 * 3.14159;
        d = vec2(dot(d, vec2(cos(theta), -sin(theta))), dot(d, vec2(sin(theta), cos(theta))));
    }
    vec2 lookup = d + 0.5;
    fragColor = mix(texture(iChannel[0], lookup), texture(iChannel[1], lookup), p);
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
