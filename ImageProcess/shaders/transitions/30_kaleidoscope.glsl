// Kaleidoscope: the coordinates are folded 7 times (turn by t, t grows by 1 a fold, mirror into the unit
// square) with t = p^1.5; the folded cross-fade weighs 1 - 2 |p - 0.5| against the plain one, so the
// pattern peaks at half time. Both cross-fades have weight p.
const int kFolds = 7;
const float kPower = 1.5;

vec2 fold(vec2 q, float t) {
    q -= 0.5;
    for (int i = 0; i < kFolds; ++i) {
        q = mat2(cos(t), sin(t), -sin(t), cos(t)) * q;
        t += 1.0;
        q = abs(mod(q, 2.0) - 1.0);
    }
    return q;
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float p = iProgress;
    vec2 folded = fold(uv, pow(p, kPower));
    vec4 plain = mix(texture(iChannel[0], uv), texture(iChannel[1], uv), p);
    vec4 pattern = mix(texture(iChannel[0], folded), texture(iChannel[1], folded), p);
    fragColor = mix(plain, pattern, 1.0 - 2.0 * abs(p - 0.5));
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
