// Squeeze: input 0 is squeezed in y toward the middle line (scale 1 - p), its red and blue split in y by
// 0.04 x p; input 1 shows on both sides.
const float kSeparation = 0.04;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    if (abs(uv.y - 0.5) >= 0.5 * (1.0 - p)) {
        fragColor = texture(iChannel[1], uv);
        return;
    }
    vec2 lookup = vec2(uv.x, 0.5 + (uv.y - 0.5) / (1.0 - p));
    vec2 split = vec2(0.0, kSeparation * p);
    vec4 c = texture(iChannel[0], lookup);
    fragColor = vec4(texture(iChannel[0], lookup - split).r, c.g, texture(iChannel[0], lookup + split).b, c.a);
}
